#pragma once

#include "mapping/Mapping.h"

// Walks the grid row by row or column by column ("Linear"), or in L-shaped shells
// max(x, y) = i growing from the corner (0, 0) ("Square"), optionally reversing every
// other line or shell. Keeps the grid the base chooses and never hides a parameter.
class MapScanning final : public Mapping {
public:
    explicit MapScanning(int mode);

    void generatePath(int nx, int ny) override;
    void adjustSize(int& nx, int& ny) override;

    void scanLinear(int nx, int ny);
    // The shells of the min(nx, ny) square, then the band of remaining columns or rows.
    void scanSquare(int nx, int ny);

private:
    // Read from the parameters at the start of every walk.
    bool vertical = false;
    bool alternate = false;
    bool square = false;
};
