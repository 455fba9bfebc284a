/*
 * Times one pass of double-precision mathematics over interleaved (re, im) noise, with the kind
 * choosing the functions called per bin. Each public method runs the same loop on identical noise,
 * so differences between their times come from the functions.
 */
#include "bench/MathFloor.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "bench/Stopwatch.h"

namespace {

std::vector<float> noise(size_t n) {
    std::vector<float> v(n);
    unsigned seed = 4242u;
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of a 32-bit seed map to [-1, 1): 0 gives -1 and 8388608 gives 0.
        v[i] = static_cast<float>((seed >> 8) / 8388608.0 - 1.0);
    }
    return v;
}

enum Kind { POLAR, POLAR_POW, COS_TWO_POW };

double pass(int nbins, Kind kind) {
    if (nbins < 1) return 0;
    // Built before the clock starts, so generating the noise is not timed.
    std::vector<float> d = noise(2 * static_cast<size_t>(nbins));
    Stopwatch clock;
    for (int k = 0; k < nbins; k++) {
        const double re = d[2 * k];
        const double im = d[2 * k + 1];
        if (kind == COS_TWO_POW) {
            const double a = std::pow(std::fabs(re) * 10.0, 0.75);
            const double c = std::cos(a * 0.01 + im);
            d[2 * k] = static_cast<float>(re * std::pow(std::fabs(c), 1.5));
            continue;
        }
        const double amp = std::sqrt(re * re + im * im);
        double phase = std::atan2(im, re) + 0.5;
        // The power feeds the phase so that its result is used; the amplitude stays as it was.
        if (kind == POLAR_POW) phase = std::pow(amp, 1.5) + phase;
        d[2 * k] = static_cast<float>(amp * std::cos(phase));
        d[2 * k + 1] = static_cast<float>(amp * std::sin(phase));
    }
    const double seconds = clock.seconds();
    // Keep the results alive so the pass cannot be dropped.
    double sum = 0;
    for (size_t i = 0; i < d.size(); i += 4096) sum += d[i];
    if (sum == 12345.678) std::printf(" ");
    return seconds;
}

}  // namespace

double MathFloor::polarRoundTrip(int nbins) {
    return pass(nbins, POLAR);
}

double MathFloor::polarRoundTripWithPow(int nbins) {
    return pass(nbins, POLAR_POW);
}

double MathFloor::cosineAndTwoPowers(int nbins) {
    return pass(nbins, COS_TWO_POW);
}
