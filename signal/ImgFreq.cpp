/*
 * Stores the half-plane spectrum of an image as interleaved real and imaginary floats, and reads
 * it bin by bin or between bins. setSize() fixes the layout that get(), set() and
 * getInterpolated() all index. The scans in getMaxAmplitude() and debugPrint() cover the same bins
 * that inRange() accepts.
 */
#include "signal/ImgFreq.h"

#include <cmath>
#include <cstdio>

ImgFreq::ImgFreq() : nx(0), ny(0) {
    type = OBJ_IMGFREQ;
    setSize(0, 0);
}

ImgFreq::ImgFreq(int w, int h) : nx(0), ny(0) {
    type = OBJ_IMGFREQ;
    setSize(w, h);
}

ImgFreq::ImgFreq(const std::string& path) : nx(0), ny(0) {
    type = OBJ_IMGFREQ;
    if (!load(path)) makeEmpty();
}

ImgFreq::ImgFreq(const ImgFreq& o) : Object(), nx(o.nx), ny(o.ny) {
    copyFrom(o);
}

// Unlike an Img, a height of 0 stays 0 here and does not make a square.
void ImgFreq::setSize(int w, int h) {
    nx = w;
    ny = h;
    allocate((ny + 4) * nx + 4);
}

float ImgFreq::getMaxAmplitude() const {
    float m = 0.0f;
    for (int y = 0; y <= ny / 2; y++) {
        // For nx = 5 the columns run from -3 to 1. Column -3 of row 0 has slot -1, which the
        // offset of 2 puts at floats 0 and 1.
        for (int x = -((nx + 1) / 2); x < nx / 2; x++) {
            float re, im;
            get(x, y, re, im);
            // Squaring in double keeps large float parts from overflowing before the root.
            const float mag = static_cast<float>(
                std::sqrt(static_cast<double>(im) * im + static_cast<double>(re) * re));
            if (mag > m) m = mag;
        }
    }
    if (static_cast<double>(m) < 1e-8) m = static_cast<float>(1e-8);
    return m;
}

// The upper bounds leave room for the right and lower neighbours: with nx = 8, x stays below 3, so
// ix + 1 is at most 3, the last column. Likewise iy + 1 is at most ny / 2, the last row.
void ImgFreq::getInterpolated(float x, float y, float& re, float& im) const {
    // Written as a positive test so that a NaN coordinate also reads (0, 0).
    if (!(x >= -(nx / 2) && y >= 0 && x < nx / 2 - 1 && y < ny / 2)) {
        re = 0.0f;
        im = 0.0f;
        return;
    }
    const double flx = std::floor(static_cast<double>(x));
    const double fly = std::floor(static_cast<double>(y));
    const int ix = static_cast<int>(flx);
    const int iy = static_cast<int>(fly);
    const double fx = static_cast<float>(static_cast<double>(x) - flx);
    const double fy = static_cast<float>(static_cast<double>(y) - fly);
    // With nx = 8, x = -1.5 and y = 0, ix is -2 and k00 is 2, so the bins at floats 6, 7 and 8, 9
    // are averaged.
    const int k00 = ix + nx / 2 + iy * nx;
    const int k01 = k00 + nx;
    const double r00 = data[2 * k00 + 2], i00 = data[2 * k00 + 3];
    const double r10 = data[2 * k00 + 4], i10 = data[2 * k00 + 5];
    const double r01 = data[2 * k01 + 2], i01 = data[2 * k01 + 3];
    const double r11 = data[2 * k01 + 4], i11 = data[2 * k01 + 5];
    re = static_cast<float>((r00 * (1 - fx) + r10 * fx) * (1 - fy) + ((1 - fx) * r01 + fx * r11) * fy);
    im = static_cast<float>((i00 * (1 - fx) + i10 * fx) * (1 - fy) + ((1 - fx) * i01 + fx * i11) * fy);
}

void ImgFreq::debugPrint() const {
    if (nx > 500 || ny > 500) {
        printf("ImgFreq: DEBUG ERROR: nx=%d  ny=%d too big for debug\n", nx, ny);
        return;
    }
    printf("ImgFreq: DEBUG nx=%d  ny=%d\n", nx, ny);
    for (int y = 0; y <= ny / 2; y++) {
        for (int x = -((nx + 1) / 2); x < nx / 2; x++) {
            float re, im;
            get(x, y, re, im);
            printf("(%3.2g %3.2g)\t", std::fabs(re) < 0.001 ? 0.0 : static_cast<double>(re),
                   std::fabs(im) < 0.001 ? 0.0 : static_cast<double>(im));
        }
        printf("\n\n");
    }
}

void ImgFreq::writeHeader(FILE* f) const {
    writeTag(f, "ImgF");
    writeInt(f, nx);
    writeInt(f, ny);
}

// A refused negative size has already been stored in nx or ny, so the object needs resetting after
// a failure, as the path constructor does with makeEmpty().
bool ImgFreq::readHeader(FILE* f) {
    // Negative sizes could match the expected count and give bin ranges that no longer fit it.
    return readTag(f, "ImgF") && readInt(f, nx) && readInt(f, ny) && nx >= 0 && ny >= 0;
}
