#include "mapping/MapZigzag.h"

#include <cmath>

#include "process/Numeric.h"

MapZigzag::MapZigzag(int mode) : Mapping("MAP_ZIGZAG", "Zigzag", mode) {
    addChoice("DIRECTION", "Direction", "Normal|Inverse", "Normal");
    addChoice("ALTERNATIVE", "Alternative mode", "No|Yes", "Yes");
    addChoice("MODE", "Mode", "Normal|Arbitrary angle", "Normal");
    addReal("ANGLE", "Angle", 0.0f, 90.0f, 30.0f, 0, 0.0f);
    parameterChanged("");
}

bool MapZigzag::parameterChanged(const std::string& key) {
    setEnabled("ANGLE", getString("MODE") != "Normal");
    return key == "MODE";
}

void MapZigzag::generatePath(int nx, int ny) {
    alternate = getString("ALTERNATIVE") == "Yes";
    angleMode = getString("MODE") != "Normal";
    inverse = getString("DIRECTION") != "Normal";
    angle = getReal("ANGLE");
    if (angleMode)
        zigzagAngle(nx, ny);
    else
        zigzagDiagonal(nx, ny);
}

void MapZigzag::adjustSize(int&, int&) {}

void MapZigzag::zigzagDiagonal(int nx, int ny) {
    // flip true walks a diagonal with x increasing, false with x decreasing.
    bool flip = inverse;
    const int m = imin(nx, ny);
    // The growing diagonals x + y = i - 1. Iteration 0 visits nothing but still flips,
    // so with alternation the two-point diagonal already runs from (1, 0) to (0, 1).
    for (int i = 0; i <= m; i++) {
        for (int j = 0; j < i; j++) {
            if (flip)
                visitPixel(j, i - 1 - j);
            else
                visitPixel(i - 1 - j, j);
        }
        if (alternate) flip = !flip;
    }
    // The full-height diagonals x + y = ny + j of a wide grid.
    if (nx > ny) {
        for (int j = 0; j < nx - ny; j++) {
            for (int k = 0; k < ny; k++) {
                if (flip)
                    visitPixel(j + 1 + k, ny - 1 - k);
                else
                    visitPixel(j + ny - k, k);
            }
            if (alternate) flip = !flip;
        }
    }
    // The full-width diagonals x + y = nx + j of a tall grid.
    if (ny > nx) {
        for (int j = 0; j < ny - nx; j++) {
            for (int c = nx; c >= 1; c--) {
                if (flip)
                    visitPixel(nx - c, c + j);
                else
                    visitPixel(c - 1, j + nx - c + 1);
            }
            if (alternate) flip = !flip;
        }
    }
    // The shrinking diagonals x + y = nx + ny - 1 - L, of L points each.
    for (int L = m - 1; L >= 1; L--) {
        for (int k = 0; k < L; k++) {
            if (flip)
                visitPixel(k + nx - L, ny - 1 - k);
            else
                visitPixel(nx - 1 - k, k + ny - L);
        }
        if (alternate) flip = !flip;
    }
}

void MapZigzag::zigzagAngle(int nx, int ny) {
    const float minAngle = 0.001f;
    // The tangent must stay finite and non-zero; a NaN angle (only a hand-edited value can
    // be one) is walked as the smallest angle rather than giving undefined line counts.
    if (!(angle >= minAngle))
        angle = minAngle;
    else if (angle > 90.0 - static_cast<double>(minAngle))
        angle = static_cast<float>(90.0 - static_cast<double>(minAngle));

    const double t = std::tan(angle * 0.0174532925199433);
    float d = static_cast<float>(1.0 / t);
    // s: lines run along the second coordinate j, stepping back in the first one every
    // d steps (angles up to 45 degrees); steep angles swap the roles of the axes.
    bool s = true;
    if (d < 1.0f) {
        d = static_cast<float>(1.0 / d);
        s = false;
    }
    const int A = s ? nx : ny;
    const int B = s ? ny : nx;
    bool flip = inverse;

    const int lines = static_cast<int>(A + B / static_cast<double>(d));
    for (int i = 0; i < lines; i++) {
        for (int n = 0; n < B; n++) {
            const int j = flip ? B - 1 - n : n;
            const int f = i - static_cast<int>(j / static_cast<double>(d));
            if (f >= 0 && f < A) {
                if (s)
                    visitPixel(f, j);
                else
                    visitPixel(j, f);
            }
        }
        if (alternate) flip = !flip;
    }
}
