/*
 * Checks the forward and inverse transforms between sampled sound and its half spectrum, plus the
 * real cosine transforms, against hand-worked values and a slow direct sum. Samples pass from a
 * double vector into a Snd through setSamples, on to a SndFreq and, in most tests, back again.
 * Bins carry a 2/n scale and a positive exponent, so expected values depend on both conventions.
 * The tests also pin down sizes, sample rates and whether the source survives a call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "signal/Snd.h"
#include "signal/SndFreq.h"
#include "signal/SpectrumTransform.h"

namespace {

const double TWO_PI = 6.283185307179586;

// Sizes the sound before writing, so every index is in range; each value is narrowed to float.
void setSamples(Snd& s, const std::vector<double>& x) {
    s.setNx(static_cast<int>(x.size()));
    for (size_t i = 0; i < x.size(); i++) s.set(static_cast<int>(i), static_cast<float>(x[i]));
}

// The reference: bin k = (2/n) * sum of x_j exp(+2 pi i j k / n), in double precision.
std::complex<double> referenceBin(const std::vector<double>& x, int k) {
    const int n = static_cast<int>(x.size());
    std::complex<double> sum = 0;
    // The angle is evaluated left to right in double, so j * k never forms an integer product that
    // could overflow.
    for (int j = 0; j < n; j++) sum += x[j] * std::polar(1.0, TWO_PI * j * k / n);
    return sum * (2.0 / n);
}

// Repeatable pseudo-random samples in [-1, 1). Seeding with a fixed number makes a failure
// reproducible.
std::vector<double> noise(int n, unsigned seed) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits give a multiple of 2^-23, which a float holds exactly. Narrowing in
        // setSamples therefore adds no error to the comparison with the double reference.
        x[i] = (seed >> 8) / 8388608.0 - 1.0;
    }
    return x;
}

}  // namespace

TEST(SoundTransform, KnownSpectra) {
    struct Case {
        const char* name;
        std::vector<double> x;
        // Real and imaginary parts for bins 0 to n/2, so 8 samples list 5 bins and 6 samples list
        // 4.
        std::vector<std::pair<float, float>> bins;
    };
    std::vector<double> cos8(8), sin8(8);
    for (int j = 0; j < 8; j++) {
        cos8[j] = std::cos(TWO_PI * j / 8);
        sin8[j] = std::sin(TWO_PI * j / 8);
    }
    // For the sine, the products with the exponential sum to 4i, and 2/8 of that is +i; a negative
    // exponent would give -i. For the constant, 6 * 0.25 * 2/6 = 0.5 lands in bin 0.
    const std::vector<Case> cases = {
        {"one sample", {0.75}, {{1.5f, 0.0f}}},
        {"two samples", {0.75, 0.25}, {{1.0f, 0.0f}, {0.5f, 0.0f}}},
        {"cosine", cos8, {{0, 0}, {1, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {"sine", sin8, {{0, 0}, {0, 1}, {0, 0}, {0, 0}, {0, 0}}},
        {"constant", std::vector<double>(6, 0.25), {{0.5f, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    SpectrumTransform t;
    for (const Case& c : cases) {
        Snd s;
    setSamples(s, c.x);
        SndFreq f;
        t.sndToFreq(s, f, false);
        ASSERT_EQ(f.getNx(), static_cast<int>(c.x.size())) << c.name;
        for (size_t k = 0; k < c.bins.size(); k++) {
            float re, im;
            f.get(static_cast<int>(k), re, im);
            EXPECT_NEAR(re, c.bins[k].first, 1e-6) << c.name << " bin " << k;
            EXPECT_NEAR(im, c.bins[k].second, 1e-6) << c.name << " bin " << k;
        }
    }
}

TEST(SoundTransform, MatchesTheReferenceAndRoundTrips) {
    SpectrumTransform t;
    // Covers the smallest lengths, odd and even ones, a power of two, and primes such as 127 and
    // 4099.
    for (int n : {1, 2, 3, 7, 8, 127, 2049, 4099}) {
        const std::vector<double> x = noise(n, static_cast<unsigned>(n));
        Snd s;
    setSamples(s, x);
        s.setSampleRate(22050);
        SndFreq f;
        t.sndToFreq(s, f, false);
        EXPECT_EQ(f.getSampleRate(), 22050);
        // The allowance grows with the square root of n, as rounding error accumulates: about 2e-6
        // at n = 1 and 6.5e-5 at n = 4099.
        const double tol = 1e-6 * std::sqrt(static_cast<double>(n)) + 1e-6;
        // The reference costs n steps per bin, so long inputs check every 97th bin only.
        for (int k = 0; k <= n / 2; k += (n > 200 ? 97 : 1)) {
            const std::complex<double> ref = referenceBin(x, k);
            float re, im;
            f.get(k, re, im);
            EXPECT_NEAR(re, ref.real(), tol) << "n " << n << " bin " << k;
            // The Nyquist bin of an even length is stored real.
            EXPECT_NEAR(im, (n % 2 == 0 && k == n / 2) || k == 0 ? 0.0 : ref.imag(), tol)
                << "n " << n << " bin " << k;
        }
        Snd back;
        t.freqToSnd(f, back, false);
        ASSERT_EQ(back.getNx(), n);
        EXPECT_EQ(back.getSampleRate(), 22050);
        for (int i = 0; i < n; i++) EXPECT_NEAR(back.get(i), x[i], 2e-6) << "n " << n << " i " << i;
    }
}

TEST(SoundTransform, NyquistImaginaryPartIsIgnored) {
    SpectrumTransform t;
    Snd s;
    setSamples(s, {0.1, -0.4, 0.3, 0.2, -0.5, 0.6, 0.0, 0.25});
    SndFreq f;
    t.sndToFreq(s, f, false);
    Snd plain;
    {
        // The untouched spectrum is copied and inverted first, giving a baseline before f is
        // altered.
        SndFreq copy(8);
        for (int k = 0; k <= 4; k++) {
            float re, im;
            f.get(k, re, im);
            copy.set(k, re, im);
        }
        t.freqToSnd(copy, plain, false);
    }
    float re, im;
    f.get(4, re, im);
    // With 8 samples, bin 4 is the Nyquist bin. Its real part is written back unchanged, so only
    // the imaginary part differs from the baseline.
    f.set(4, re, 123.0f);
    Snd touched;
    t.freqToSnd(f, touched, false);
    // Exact equality is intended: an ignored value must not shift even the last bit.
    for (int i = 0; i < 8; i++) EXPECT_EQ(plain.get(i), touched.get(i)) << i;
}

TEST(SoundTransform, ReleaseSourceAndEmptyInput) {
    SpectrumTransform t;
    Snd s;
    setSamples(s, {0.5, 0.25, -0.25});
    SndFreq f;
    // Passing true as the last argument empties the source once its data has been transformed;
    // false, used for keep below, leaves it intact.
    t.sndToFreq(s, f, true);
    EXPECT_EQ(s.getNx(), 0);
    EXPECT_EQ(f.getNx(), 3);
    Snd back;
    t.freqToSnd(f, back, true);
    EXPECT_EQ(f.getNx(), 0);
    EXPECT_EQ(back.getNx(), 3);
    EXPECT_NEAR(back.get(1), 0.25f, 1e-6);

    Snd keep;
    setSamples(keep, {0.5, 0.25});
    SndFreq g;
    t.sndToFreq(keep, g, false);
    EXPECT_EQ(keep.getNx(), 2);
    EXPECT_EQ(keep.get(1), 0.25f);

    Snd empty;
    empty.setSampleRate(8000);
    // The destination starts with 16 samples' worth of size, so a result of 0 shows that stale
    // contents are dropped. The sample rate must still carry over.
    SndFreq e(16);
    t.sndToFreq(empty, e, true);
    EXPECT_EQ(e.getNx(), 0);
    EXPECT_EQ(e.getSampleRate(), 8000);
    Snd out;
    setSamples(out, {1.0});
    t.freqToSnd(e, out, true);
    EXPECT_EQ(out.getNx(), 0);
    EXPECT_EQ(out.getSampleRate(), 8000);

    // A one-bin spectrum gives the single sample half its real part.
    SndFreq one(1);
    // The forward scale at n = 1 is 2, so the inverse halves: 0.75 / 2 = 0.375.
    one.set(0, 0.75f, 0.0f);
    t.freqToSnd(one, out, false);
    ASSERT_EQ(out.getNx(), 1);
    EXPECT_FLOAT_EQ(out.get(0), 0.375f);
}

TEST(SoundTransform, R2rKindTable) {
    // Rows are families and columns are types, so the result is 3 + 4 * family + type; family 1,
    // type 2 gives 9. An index outside the table on either side gives 0.
    const int expected[2][4] = {{3, 4, 5, 6}, {7, 8, 9, 10}};
    for (int family = 0; family < 2; family++)
        for (int type = 0; type < 4; type++) EXPECT_EQ(r2rKind(family, type), expected[family][type]);
    EXPECT_EQ(r2rKind(2, 0), 0);
    EXPECT_EQ(r2rKind(0, 4), 0);
    EXPECT_EQ(r2rKind(-1, 1), 0);
    EXPECT_EQ(r2rKind(1, -1), 0);
}

TEST(SoundTransform, CosineTransformInPlaceAndOutOfPlace) {
    SpectrumTransform t;
    // A DCT-II (REDFT10) of a constant is 2n * c at index 0 only; scaled by 2/n that is 4c.
    Snd s;
    setSamples(s, {0.25, 0.25, 0.25, 0.25, 0.25});
    // Starts at the wrong length, so the call has to resize it to 5.
    Snd out(3);
    t.sndRealTransform(s, out, false, 0, 2);
    ASSERT_EQ(out.getNx(), 5);
    EXPECT_NEAR(out.get(0), 1.0f, 1e-6);
    for (int i = 1; i < 5; i++) EXPECT_NEAR(out.get(i), 0.0f, 1e-6);
    // Source and destination are the same object here, and the result must equal the
    // separate-output one exactly.
    t.sndRealTransform(s, s, false, 0, 2);
    for (int i = 0; i < 5; i++) EXPECT_EQ(s.get(i), out.get(i));
    // DCT-III (REDFT01) inverts DCT-II up to 2n; with both 2/n scalings the pair multiplies
    // by 8/n.
    t.sndRealTransform(s, s, false, 0, 1);
    // Index 0 holds 1 and the rest about 0, so each output is 1 * 2/5 = 0.4, the same as 0.25 *
    // 8/5.
    for (int i = 0; i < 5; i++) EXPECT_NEAR(s.get(i), 0.25f * 8 / 5, 1e-6);
}
