#pragma once

#include <string>

#include "signal/Object.h"

// An nx by ny grid of grey float pixels, row by row (pixel (x, y) is float x + y * nx).
// count = nx * ny + nx: one spare zero row follows the last row, then the four spare
// zero floats, so the bilinear read never leaves the array.
class Img final : public Object {
public:
    Img();
    Img(int nx, int ny);
    explicit Img(const std::string& path);  // loads a dump file
    Img(const Img& o);
    ~Img() {}

    Img& operator=(const Img&) = delete;

    // A ny of 0 makes the image square.
    void setSize(int nx, int ny);
    float get(int x, int y) const {
        if (x < 0 || y < 0 || x >= nx || y >= ny) return 0.0f;
        return data[x + y * nx];
    }
    void set(int x, int y, float v) {
        if (x < 0 || y < 0 || x >= nx || y >= ny) return;
        data[x + y * nx] = v;
    }
    int getNx() const { return nx; }
    int getNy() const { return ny; }

    // Bilinear read at wrapped coordinates; the neighbours are taken by storage position.
    float getInterpolated(float x, float y) const;

    // Decodes any image the reader knows into grey pixels (byte - 128) / 128, padded with
    // zeros to minNx by minNy. False, and an empty image, when the file cannot be decoded.
    bool importImage(const std::string& path, int a, int b, int minNx, int minNy);
    // Writes an 8-bit binary PGM, normalised to the largest magnitude; nothing is written
    // when the file cannot be created.
    void exportImage(const std::string& path, bool logScale) const;
    void debugPrint() const;

    void writeHeader(FILE* f) const override;
    bool readHeader(FILE* f) override;

protected:
    long long expectedCount() const override {
        return static_cast<long long>(nx) * ny + nx;
    }
    void clearSizes() override { nx = ny = 0; }

private:
    int nx;
    int ny;
};
