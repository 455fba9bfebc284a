#include "mapping/MapScanning.h"

#include "process/Numeric.h"

MapScanning::MapScanning(int mode) : Mapping("MAP_SCANNING", "Scan Mapping", mode) {
    addChoice("DIRECTION", "Direction", "Horizontal|Vertical", "Horizontal");
    addChoice("ALTERNATIVE", "Alternative mode", "No|Yes", "Yes");
    addChoice("MODE", "Mode", "Linear|Square", "Square");
}

void MapScanning::generatePath(int nx, int ny) {
    // Any text other than the second option counts as the first.
    vertical = getString("DIRECTION") == "Vertical";
    alternate = getString("ALTERNATIVE") == "Yes";
    square = getString("MODE") == "Square";
    if (square)
        scanSquare(nx, ny);
    else
        scanLinear(nx, ny);
}

void MapScanning::adjustSize(int&, int&) {}

void MapScanning::scanLinear(int nx, int ny) {
    bool flip = false;
    if (!vertical) {
        for (int y = 0; y < ny; y++) {
            for (int k = 0; k < nx; k++) visitPixel(flip ? nx - 1 - k : k, y);
            if (alternate) flip = !flip;
        }
    } else {
        for (int x = 0; x < nx; x++) {
            for (int k = 0; k < ny; k++) visitPixel(x, flip ? ny - 1 - k : k);
            if (alternate) flip = !flip;
        }
    }
}

void MapScanning::scanSquare(int nx, int ny) {
    // "Vertical" only decides the sense of the first shell.
    bool flip = vertical;
    const int m = imin(nx, ny);
    for (int i = 0; i < m; i++) {
        // flip false: down column i to the corner, then back along row i;
        // flip true: along row i to the corner, then back up column i.
        for (int j = 0; j < i; j++) {
            if (flip)
                visitPixel(j, i);
            else
                visitPixel(i, j);
        }
        visitPixel(i, i);
        for (int j = 0; j < i; j++) {
            if (flip)
                visitPixel(i, i - 1 - j);
            else
                visitPixel(i - 1 - j, i);
        }
        if (alternate) flip = !flip;
    }
    // The band beyond the square carries the flag on from the last shell.
    if (nx > ny) {
        for (int j = 0; j < nx - ny; j++) {
            const int x = ny + j;
            for (int k = 0; k < ny; k++) visitPixel(x, flip ? ny - 1 - k : k);
            if (alternate) flip = !flip;
        }
    }
    if (ny > nx) {
        for (int j = 0; j < ny - nx; j++) {
            const int y = nx + j;
            for (int k = 0; k < nx; k++) visitPixel(flip ? k : nx - 1 - k, y);
            if (alternate) flip = !flip;
        }
    }
}
