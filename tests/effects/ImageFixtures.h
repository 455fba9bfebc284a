#pragma once

// Small image and image-spectrum fixtures for the image effect tests: seeded random
// contents, a walk over every stored bin, and the trip through the image transform.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "process/Random.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/SpectrumTransform.h"

namespace imgfix {

// Calls f(x, y) for every stored bin: columns -((nx + 1)/2) .. nx/2 - 1, rows 0 .. ny/2.
inline void forEachBin(const ImgFreq& s, const std::function<void(int, int)>& f) {
    for (int y = 0; y <= s.getNy() / 2; y++)
        for (int x = -((s.getNx() + 1) / 2); x < s.getNx() / 2; x++) f(x, y);
}

// Every stored bin gets parts in -1..1 from a seeded generator.
inline void fillRandom(ImgFreq& s, int nx, int ny, uint32_t seed) {
    s.setSize(nx, ny);
    Random r(seed);
    forEachBin(s, [&](int x, int y) { s.set(x, y, r.uniformSigned(), r.uniformSigned()); });
}

inline void fillRandom(Img& img, int nx, int ny, uint32_t seed) {
    img.setSize(nx, ny);
    Random r(seed);
    for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++) img.set(x, y, r.uniformSigned());
}

inline void expectSameBins(const ImgFreq& a, const ImgFreq& b) {
    ASSERT_EQ(a.getNx(), b.getNx());
    ASSERT_EQ(a.getNy(), b.getNy());
    forEachBin(a, [&](int x, int y) {
        float ra, ia, rb, ib;
        a.get(x, y, ra, ia);
        b.get(x, y, rb, ib);
        EXPECT_EQ(ra, rb) << "re at (" << x << ", " << y << ")";
        EXPECT_EQ(ia, ib) << "im at (" << x << ", " << y << ")";
    });
}

inline void toSpectrum(const Img& img, ImgFreq& out) {
    Img copy(img);
    SpectrumTransform().imgToFreq(copy, out, true);
}

inline void toImage(const ImgFreq& s, Img& out) {
    ImgFreq copy(s);
    SpectrumTransform().freqToImg(copy, out, true);
}

inline int wrap(int a, int n) {
    return ((a % n) + n) % n;
}

}  // namespace imgfix
