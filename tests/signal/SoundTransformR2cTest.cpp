#include <gtest/gtest.h>

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "signal/Snd.h"
#include "signal/SndFreq.h"
#include "signal/SpectrumTransform.h"

// The sound transform may be carried on any FFTW plan kind, but its bins must stay those of
// the halfcomplex r2r transform: bin k = (2/n) * (p[k], -p[n - k]) of FFTW_R2HC's output,
// bin 0 and the Nyquist bin of an even length real, and the inverse fed by FFTW_HC2R from
// half of every real part and minus half of every imaginary part. The references below are
// those r2r transforms run here, in the same single precision; the two may differ only by
// the rounding of different FFT algorithms.

namespace {

std::vector<float> noise(int n, unsigned seed) {
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        x[i] = static_cast<float>((seed >> 8) / 8388608.0 - 1.0);
    }
    return x;
}

void runR2r(std::vector<float>& p, fftwf_r2r_kind kind) {
    const int n = static_cast<int>(p.size());
    fftwf_plan plan = fftwf_plan_r2r_1d(n, p.data(), p.data(), kind, FFTW_ESTIMATE);
    ASSERT_NE(plan, nullptr);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
}

// Bins (re, im) for k = 0..n/2 from the halfcomplex forward transform.
std::vector<float> halfcomplexBins(const std::vector<float>& x) {
    const int n = static_cast<int>(x.size());
    std::vector<float> p = x;
    runR2r(p, FFTW_R2HC);
    std::vector<float> bins(2 * static_cast<size_t>(n / 2 + 1), 0.0f);
    const float s = static_cast<float>(2.0 / n);
    bins[0] = s * p[0];
    for (int k = 1; k <= (n - 1) / 2; k++) {
        bins[2 * k] = s * p[k];
        bins[2 * k + 1] = -s * p[n - k];
    }
    if (n % 2 == 0) bins[n] = s * p[n / 2];
    return bins;
}

// Samples from bins through the halfcomplex inverse.
std::vector<float> halfcomplexSamples(const std::vector<float>& bins, int n) {
    std::vector<float> p(static_cast<size_t>(n));
    p[0] = 0.5f * bins[0];
    for (int k = 1; k <= (n - 1) / 2; k++) {
        p[k] = 0.5f * bins[2 * k];
        p[n - k] = -0.5f * bins[2 * k + 1];
    }
    if (n % 2 == 0) p[n / 2] = 0.5f * bins[n];
    runR2r(p, FFTW_HC2R);
    return p;
}

double rms(const std::vector<float>& v) {
    double sum = 0;
    for (float f : v) sum += static_cast<double>(f) * f;
    return v.empty() ? 0.0 : std::sqrt(sum / v.size());
}

// What two single-precision FFTs of length n may differ by in any one value, relative to
// the root mean square of the values: a few units of rounding per stage.
double fftTolerance(int n, double rmsValue) {
    const double eps = std::numeric_limits<float>::epsilon();
    return 8.0 * eps * std::log2(n + 1.0) * rmsValue;
}

}  // namespace

TEST(SoundTransformR2c, BinsAndSamplesMatchTheHalfcomplexTransform) {
    // Odd, even and prime lengths, small and large: the FFT algorithms change with the
    // factors of n, and with them the rounding.
    const int sizes[] = {1, 2, 3, 4, 5, 8, 9, 15, 16, 97, 1000, 1001, 4096, 4099, 44100,
                         65537, 100003, 264600};
    SpectrumTransform t;
    for (int n : sizes) {
        const std::vector<float> x = noise(n, static_cast<unsigned>(n) * 7919u);
        Snd s(n);
        for (int i = 0; i < n; i++) s.set(i, x[i]);

        SndFreq f;
        t.sndToFreq(s, f, false);
        ASSERT_EQ(f.getNx(), n);
        const std::vector<float> ref = halfcomplexBins(x);
        const double binTol = fftTolerance(n, rms(ref));
        double worstBin = 0;
        for (int k = 0; k <= n / 2; k++) {
            float re, im;
            f.get(k, re, im);
            worstBin = std::max(worstBin, std::fabs(static_cast<double>(re) - ref[2 * k]));
            worstBin = std::max(worstBin, std::fabs(static_cast<double>(im) - ref[2 * k + 1]));
            if (k == 0 || (n % 2 == 0 && k == n / 2)) {
                ASSERT_EQ(im, 0.0f) << "n " << n << " bin " << k;
            }
        }
        EXPECT_LE(worstBin, binTol) << "n " << n;

        // The inverse from the same bins, with an imaginary part in the Nyquist bin that
        // neither transform may use.
        if (n % 2 == 0) {
            float re, im;
            f.get(n / 2, re, im);
            f.set(n / 2, re, 0.375f);
        }
        std::vector<float> bins(2 * static_cast<size_t>(n / 2 + 1));
        for (int k = 0; k <= n / 2; k++) f.get(k, bins[2 * k], bins[2 * k + 1]);
        const std::vector<float> refSamples = halfcomplexSamples(bins, n);
        Snd back;
        t.freqToSnd(f, back, false);
        ASSERT_EQ(back.getNx(), n);
        const double sampleTol = fftTolerance(n, rms(refSamples));
        double worstSample = 0;
        for (int i = 0; i < n; i++)
            worstSample =
                std::max(worstSample, std::fabs(static_cast<double>(back.get(i)) - refSamples[i]));
        EXPECT_LE(worstSample, sampleTol) << "n " << n;
    }
}
