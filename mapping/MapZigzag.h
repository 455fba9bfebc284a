#pragma once

#include <string>

#include "mapping/Mapping.h"

// Walks the grid along parallel straight lines: the anti-diagonals x + y = s from the
// corner (0, 0) ("Normal"), or lines slanted at "ANGLE" degrees, from the columns (0) to
// the rows (90) ("Arbitrary angle"). "DIRECTION" sets the sense of the first line and
// "ALTERNATIVE" reverses every other one. Every grid point is visited once. Keeps the
// grid the base chooses.
class MapZigzag final : public Mapping {
public:
    explicit MapZigzag(int mode);

    // "ANGLE" is shown only in the angle walk; true for "MODE".
    bool parameterChanged(const std::string& key) override;
    void generatePath(int nx, int ny) override;
    void adjustSize(int& nx, int& ny) override;

    void zigzagDiagonal(int nx, int ny);
    // Clamps angle into 0.001..89.999 (and keeps the clamped value) before walking.
    void zigzagAngle(int nx, int ny);

    float getAngle() const { return angle; }

private:
    // Read from the parameters at the start of every walk.
    bool angleMode = false;
    bool inverse = false;
    bool alternate = false;
    float angle = 0.0f;  // degrees
};
