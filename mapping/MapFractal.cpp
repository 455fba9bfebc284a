#include "mapping/MapFractal.h"

#include <cmath>

#include "process/Numeric.h"

MapFractal::MapFractal(int mode) : Mapping("MAP_FRACTAL", "Fractal Mapping", mode) {
    addChoice("DIRECTION", "Direction", "Horizontal|Vertical", "Horizontal");
    addChoice("MODE", "Mode", "Hilbert|Peano", "Hilbert");
    addInt("PEANOMAPPING", "Peano Mapping No.", 0, 511, 0, 0.0f);
    // No parameterChanged here: the dialog's first refresh hides "PEANOMAPPING".
}

bool MapFractal::parameterChanged(const std::string& key) {
    setEnabled("PEANOMAPPING", getString("MODE") == "Peano");
    return key == "MODE";
}

void MapFractal::adjustSize(int& nx, int& ny) {
    // Round for the curve this pass will walk, also on the first pass.
    curve = getString("MODE") == "Hilbert" ? 0 : 1;
    const int m = imax(nx, ny);
    const double b = curve == 0 ? 2.0 : 3.0;
    int n = 0;
    if (m > 0) {
        // Nearest in the geometric sense: the boundaries b^k * sqrt(b) are never integers.
        const int e = static_cast<int>(std::log(static_cast<double>(m)) / std::log(b) + 0.5);
        n = static_cast<int>(std::pow(b, e));
    }
    nx = n;
    ny = n;
}

void MapFractal::generatePath(int nx, int) {
    vertical = getString("DIRECTION") == "Vertical";
    curve = getString("MODE") == "Hilbert" ? 0 : 1;
    const int bits = getInt("PEANOMAPPING");
    // The grid is square after adjustSize; only nx sizes the walk.
    if (curve == 0) {
        hilbert(0, 0, nx, 0, 0, nx, nx);
    } else {
        for (int k = 0; k < 9; k++) peanoFlip[k] = ((bits >> k) & 1) != 0;
        peano(0, 0, 0, 0, nx, false);
    }
}

void MapFractal::hilbert(int x0, int y0, int xi, int xj, int yi, int yj, int n) {
    // Integer divisions truncate toward zero: -3/2 is -1 and -1/2 is 0.
    if (n <= 1) {
        const int X = x0 + (xi + yi - 1) / 2;
        const int Y = y0 + (xj + yj - 1) / 2;
        if (vertical)
            visitPixel(Y, X);
        else
            visitPixel(X, Y);
        return;
    }
    n /= 2;
    xi /= 2;
    xj /= 2;
    yi /= 2;
    yj /= 2;
    hilbert(x0, y0, yi, yj, xi, xj, n);
    hilbert(x0 + xi, y0 + xj, xi, xj, yi, yj, n);
    hilbert(x0 + xi + yi, y0 + xj + yj, xi, xj, yi, yj, n);
    hilbert(x0 + xi + 2 * yi, y0 + xj + 2 * yj, -yi, -yj, -xi, -xj, n);
}

void MapFractal::peano(int x, int y, int flipX, int flipY, int size, bool flag) {
    // Unlike the Hilbert walk, the Peano walk exchanges the coordinates for "Horizontal".
    if (size <= 1) {
        if (vertical)
            visitPixel(x, y);
        else
            visitPixel(y, x);
        return;
    }
    const int t = size / 3;
    const int a0 = x + 2 * flipX * t;
    const int a1 = x + t;
    const int a2 = x + 2 * (1 - flipX) * t;
    const int b0 = y + 2 * flipY * t;
    const int b1 = y + t;
    const int b2 = y + 2 * (1 - flipY) * t;
    const int fx = flipX;
    const int fy = flipY;
    // Sub-square k gets the flag flipped by bit k, at every level alike.
    const auto sub = [&](int k, int sx, int sy, int sfx, int sfy) {
        peano(sx, sy, sfx, sfy, t, flag != peanoFlip[k]);
    };
    if (flag) {
        sub(0, a0, b0, fx, fy);
        sub(1, a0, b1, 1 - fx, fy);
        sub(2, a0, b2, fx, fy);
        sub(3, a1, b2, fx, 1 - fy);
        sub(4, a1, b1, 1 - fx, 1 - fy);
        sub(5, a1, b0, fx, 1 - fy);
        sub(6, a2, b0, fx, fy);
        sub(7, a2, b1, 1 - fx, fy);
        sub(8, a2, b2, fx, fy);
    } else {
        sub(0, a0, b0, fx, fy);
        sub(1, a1, b0, fx, 1 - fy);
        sub(2, a2, b0, fx, fy);
        sub(3, a2, b1, 1 - fx, fy);
        sub(4, a1, b1, 1 - fx, 1 - fy);
        sub(5, a0, b1, 1 - fx, fy);
        sub(6, a0, b2, fx, fy);
        sub(7, a1, b2, fx, 1 - fy);
        sub(8, a2, b2, fx, fy);
    }
}
