#pragma once

// Small sound spectra with known bins for the sound-effect kernel tests.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <vector>

#include "signal/SndFreq.h"

namespace sndfix {

using Bin = std::complex<float>;

// A spectrum of nx samples at the rate whose bins 0 .. nx/2 are bin(k); bin 0 keeps an
// imaginary part of 0 as the container stores it.
inline void fill(SndFreq& s, int nx, int rate, const std::function<Bin(int)>& bin) {
    s.setNx(nx);
    s.setSampleRate(rate);
    for (int k = 0; k <= nx / 2; k++) s.set(k, bin(k).real(), bin(k).imag());
}

// Distinct, easily traced values: bin k = (k + 1, 100 + k).
inline Bin traced(int k) {
    return Bin(static_cast<float>(k + 1), static_cast<float>(100 + k));
}

// Every held bin, 0 .. nx/2.
inline std::vector<Bin> bins(const SndFreq& s) {
    std::vector<Bin> v;
    for (int k = 0; k <= s.getNx() / 2; k++) {
        float re, im;
        s.get(k, re, im);
        v.emplace_back(re, im);
    }
    return v;
}

inline Bin bin(const SndFreq& s, int k) {
    float re, im;
    s.get(k, re, im);
    return Bin(re, im);
}

// Bit-for-bit equality, so that the sign of a zero counts.
inline bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

inline ::testing::AssertionResult sameBin(Bin got, Bin want) {
    if (sameBits(got.real(), want.real()) && sameBits(got.imag(), want.imag()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.real() << ", " << got.imag()
                                         << "), want (" << want.real() << ", " << want.imag()
                                         << ")";
}

inline ::testing::AssertionResult nearBin(Bin got, Bin want, double tol) {
    if (std::abs(std::complex<double>(got) - std::complex<double>(want)) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.real() << ", " << got.imag()
                                         << "), want (" << want.real() << ", " << want.imag()
                                         << ")";
}

}  // namespace sndfix
