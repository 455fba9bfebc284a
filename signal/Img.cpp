#include "signal/Img.h"

#include <cmath>
#include <cstdio>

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
    load(path);
}

Img::Img(const Img& o) : Object(), nx(o.nx), ny(o.ny) {
    copyFrom(o);
}

void Img::setSize(int w, int h) {
    nx = w;
    if (h == 0) h = w;
    ny = h;
    allocate(nx * ny + nx);
}

namespace {

// The floor modulo of a whole number held in a double, so that coordinates far outside
// the int range still wrap instead of overflowing the conversion.
int floorMod(double a, int n) {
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
    const int base = ix + iy * nx;
    const double p00 = data[base];
    const double p10 = data[base + 1];
    const double p01 = data[base + nx];
    const double p11 = data[base + nx + 1];
    return static_cast<float>((p00 * (1 - fx) + p10 * fx) * (1 - fy) + ((1 - fx) * p01 + fx * p11) * fy);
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

void Img::writeHeader(FILE* f) const {
    writeTag(f, "Img");
    writeInt(f, nx);
    writeInt(f, ny);
}

bool Img::readHeader(FILE* f) {
    return readTag(f, "Img") && readInt(f, nx) && readInt(f, ny);
}
