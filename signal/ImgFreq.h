#pragma once

#include <string>

#include "signal/Object.h"

// The half-plane spectrum of an nx by ny image: signed columns -((nx + 1)/2) <= x < nx/2
// and rows 0 <= y <= ny/2. Bin (x, y) has slot k = x + nx/2 + y * nx, its real part at
// float 2k + 2 and its imaginary part at float 2k + 3. count = (ny + 4) * nx + 4.
class ImgFreq final : public Object {
public:
    ImgFreq();
    ImgFreq(int nx, int ny);
    explicit ImgFreq(const std::string& path);  // loads a dump file
    ImgFreq(const ImgFreq& o);
    ~ImgFreq() {}

    ImgFreq& operator=(const ImgFreq&) = delete;

    void setSize(int nx, int ny);
    bool inRange(int x, int y) const {
        return x >= -((nx + 1) / 2) && x < nx / 2 && y >= 0 && y <= ny / 2;
    }
    void get(int x, int y, float& re, float& im) const {
        if (!inRange(x, y)) {
            re = 0.0f;
            im = 0.0f;
            return;
        }
        const int k = x + nx / 2 + y * nx;
        re = data[2 * k + 2];
        im = data[2 * k + 3];
    }
    void set(int x, int y, float re, float im) {
        if (!inRange(x, y)) return;
        const int k = x + nx / 2 + y * nx;
        data[2 * k + 2] = re;
        data[2 * k + 3] = im;
    }
    int getNx() const { return nx; }
    int getNy() const { return ny; }

    // Largest magnitude over every stored bin, at least 1e-8.
    float getMaxAmplitude() const;
    // Bilinear read of the complex spectrum; (0, 0) outside -(nx/2) <= x < nx/2 - 1,
    // 0 <= y < ny/2.
    void getInterpolated(float x, float y, float& re, float& im) const;
    void debugPrint() const;

    void writeHeader(FILE* f) const override;
    bool readHeader(FILE* f) override;

protected:
    long long expectedCount() const override {
        return (static_cast<long long>(ny) + 4) * nx + 4;
    }
    void clearSizes() override { nx = ny = 0; }

private:
    int nx;
    int ny;
};
