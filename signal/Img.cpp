/*
 * Holds a grid of grey float pixels and moves it between memory, picture files, PGM output, dump
 * files and the console. The sizes nx and ny live here while the floats sit in the Object base, so
 * setSize() changes both together. importImage() and exportImage() both put zero at byte 128.
 * getInterpolated() relies on the spare floats that setSize() asks for past the last row.
 */
#include "signal/Img.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "signal/ImgReader.h"
#include "signal/PgmWriter.h"

Img::Img() : nx(0), ny(0) {
    type = OBJ_IMG;
    setSize(0, 0);
}

Img::Img(int w, int h) : nx(0), ny(0) {
    type = OBJ_IMG;
    setSize(w, h);
}

Img::Img(const std::string& path) : nx(0), ny(0) {
    type = OBJ_IMG;
    // A constructor cannot return the failure, so a dump that does not load ends in makeEmpty().
    if (!load(path)) makeEmpty();
}

Img::Img(const Img& o) : Object(), nx(o.nx), ny(o.ny) {
    copyFrom(o);
}

void Img::setSize(int w, int h) {
    nx = w;
    if (h == 0) h = w;
    ny = h;
    // The extra nx floats are the row below the last one, which the bilinear read reaches. A 4 by
    // 3 image asks for 12 + 4 = 16.
    allocate(nx * ny + nx);
}

namespace {

// The floor modulo of a whole number held in a double, so that coordinates far outside
// the int range still wrap instead of overflowing the conversion.
int floorMod(double a, int n) {
    // fmod keeps the sign of a: -1 with n = 4 gives -1, which becomes 3. The result is then within
    // 0..n-1.
    double r = std::fmod(a, static_cast<double>(n));
    if (r < 0) r += n;
    return static_cast<int>(r);
}

}  // namespace

float Img::getInterpolated(float x, float y) const {
    if (nx == 0 || ny == 0 || !std::isfinite(x) || !std::isfinite(y)) return 0.0f;
    const double flx = std::floor(static_cast<double>(x));
    const double fly = std::floor(static_cast<double>(y));
    const int ix = floorMod(flx, nx);
    const int iy = floorMod(fly, ny);
    const double fx = static_cast<float>(static_cast<double>(x) - flx);
    const double fy = static_cast<float>(static_cast<double>(y) - fly);
    // Only the base pixel is wrapped. In the last column base + 1 is the first pixel of the next
    // row, and in the last row base + nx lies in the spare row. For 4 by 3 the furthest index is
    // 11 + 4 + 1 = 16, the first float after that row.
    const int base = ix + iy * nx;
    const double p00 = data[base];
    const double p10 = data[base + 1];
    const double p01 = data[base + nx];
    const double p11 = data[base + nx + 1];
    return static_cast<float>((p00 * (1 - fx) + p10 * fx) * (1 - fy) + ((1 - fx) * p01 + fx * p11) * fy);
}

bool Img::importImage(const std::string& path, int a, int b, int minNx, int minNy) {
    ImgReader reader;
    if (!reader.open(path)) {
        setSize(0, 0);
        return false;
    }
    const int w = reader.width;
    const int h = reader.height;
    const int newNx = std::max(w, minNx);
    const int requestedNy = std::max(h, minNy);
    // The padding may ask for more than the reader's own size check allowed: the image and
    // its spectrum must still count their floats in 32 bits.
    const long long fullNy = requestedNy == 0 ? newNx : requestedNy;
    // Summed in 64 bits before setSize() works out the same count in int, where it could overflow.
    if (static_cast<long long>(newNx) * fullNy + newNx > 2147483647LL ||
        (fullNy + 4) * newNx + 4 > 2147483647LL) {
        setSize(0, 0);
        return false;
    }
    setSize(newNx, requestedNy);

    std::unique_ptr<unsigned char[]> row(new unsigned char[static_cast<size_t>(w)]);
    for (int y = 0; y < h; y++) {
        if (!reader.readRow(a, b, y, row.get())) {
            setSize(0, 0);
            return false;
        }
        // Byte 0 becomes -1, 128 becomes 0 and 255 becomes 0.9921875.
        for (int x = 0; x < w; x++) set(x, y, static_cast<float>((row[x] - 128) * 0.0078125));
    }
    return true;
}

void Img::exportImage(const std::string& path, bool logScale) const {
    float m = 0.0f;
    for (int y = 0; y < ny; y++) {
        for (int x = 0; x < nx; x++) {
            const float a = std::fabs(get(x, y));
            // A NaN fails this comparison, so it cannot become the maximum.
            if (a > m) m = a;
        }
    }
    // Keeps the division below finite for an all-zero image, which then exports as a uniform 128.
    if (static_cast<double>(m) < 1e-8) m = static_cast<float>(1e-8);
    const float inv = 1.0f / m;

    PgmWriter writer(nx, ny);
    if (!writer.open(path)) return;
    const float t = static_cast<float>(1e-5);
    const float L = static_cast<float>(std::log(static_cast<double>(t)));
    std::vector<unsigned char> row(static_cast<size_t>(nx));
    for (int y = 0; y < ny; y++) {
        for (int x = 0; x < nx; x++) {
            float v = get(x, y) * inv;
            // A NaN or infinite pixel has no level against the others; it is written as 0.
            if (!std::isfinite(v)) v = 0.0f;
            if (logScale) {
                const bool negative = v < 0;
                float mag = std::fabs(v);
                // Maps magnitudes from t to 1 onto 0 to 1 by their logarithm, and smaller ones to
                // 0. With L about -11.51, a magnitude of 0.01 gives (-11.51 + 4.61) / -11.51,
                // about 0.6, and is written as 128 + 76 = 204 if positive.
                if (mag > t)
                    mag = static_cast<float>((static_cast<double>(L) - std::log(static_cast<double>(mag))) / L);
                else
                    mag = 0.0f;
                v = negative ? -mag : mag;
            }
            // The cast truncates towards zero, so -1..1 lands on 1..255 and byte 0 does not occur.
            row[static_cast<size_t>(x)] = static_cast<unsigned char>(128 + static_cast<int>(v * 127.0));
        }
        writer.writeRow(row.data());
    }
    writer.close();
}

void Img::debugPrint() const {
    if (nx > 5000 || ny > 5000) {
        printf("Img: DEBUG ERROR: nx=%d  ny=%d too big for debug\n", nx, ny);
        return;
    }
    printf("Img: DEBUG nx=%d  ny=%d\n", nx, ny);
    for (int y = 0; y < ny; y++) {
        for (int x = 0; x < nx; x++) {
            const float v = get(x, y);
            printf("%.4g\t", std::fabs(v) < 1e-5 ? 0.0 : static_cast<double>(v));
        }
        printf("\n");
    }
}

// readHeader() takes the tag, nx and ny in this same order, so the two must change together.
void Img::writeHeader(FILE* f) const {
    writeTag(f, "Img");
    writeInt(f, nx);
    writeInt(f, ny);
}

bool Img::readHeader(FILE* f) {
    // Negative sizes would pass the count check (-1 by -1 expects 0 floats) and let the
    // bilinear read index an empty array.
    return readTag(f, "Img") && readInt(f, nx) && readInt(f, ny) && nx >= 0 && ny >= 0;
}
