#pragma once

#include <string>

#include "mapping/Mapping.h"

// Walks a square grid along a space-filling curve: Hilbert (recursive 2 by 2 quadrants)
// or Peano (recursive 3 by 3 sub-squares). The grid is first rounded to the square whose
// side is the nearest power of 2 or 3 to max(nx, ny). The nine bits of "PEANOMAPPING"
// pick, per sub-square position, which of the two serpentine orders the sub-square uses;
// every step goes to a neighbouring point whatever the bits.
//
// In the spectrum modes the path side is half the rounded side: for Peano that is no
// power of 3, the thirds truncate, and only 9^(k-1) points of a side 3^k are visited.
class MapFractal final : public Mapping {
public:
    explicit MapFractal(int mode);

    // "PEANOMAPPING" is shown only for the Peano curve; true for "MODE".
    bool parameterChanged(const std::string& key) override;
    void generatePath(int nx, int ny) override;
    // Both sides become the nearest power (geometrically) of 2 (Hilbert) or 3 (Peano) to
    // the larger side; 0 stays 0.
    void adjustSize(int& nx, int& ny) override;

    // The square with corner (x0, y0) spanned by (xi, xj) and (yi, yj), n points a side.
    void hilbert(int x0, int y0, int xi, int xj, int yi, int yj, int n);
    // The size by size square with corner (x, y); flipX, flipY (0 or 1) mirror the axes
    // and flag picks the serpentine order of the nine sub-squares.
    void peano(int x, int y, int flipX, int flipY, int size, bool flag);

private:
    bool vertical = false;
    int curve = 0;  // 0 Hilbert, 1 Peano
    bool peanoFlip[9] = {false, false, false, false, false, false, false, false, false};
};
