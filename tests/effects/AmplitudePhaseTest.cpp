/*
 * Runs the amplitude and phase effects over sound and image spectra whose bins come from fixed
 * formulas, then compares the results bin by bin with values worked in polar form. Most tests set
 * an effect's parameter records by key, bind its input and output slots and call run; the others
 * call the static apply functions directly. Spectra are refilled from the formulas rather than
 * shared, because an in-place run overwrites its input. A sound spectrum leaves its last bin, nx /
 * 2, out of the treatment, while an image spectrum has all its stored bins treated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "SoundSpectrumFixtures.h"
#include "effects/AmplitudePhaseI.h"
#include "effects/AmplitudePhaseS.h"
#include "signal/ImgFreq.h"
#include "signal/SndFreq.h"

using sndfix::Bin;

namespace {

// nx 16: bins 0 .. 8. Bin k < 8 has magnitude (k + 1) / 2 at a phase of 0.3 k - 1 (bin 0:
// real only); the last bin is the largest but takes no part in the peak, so M is 4.
Bin soundBin(int k) {
    // This magnitude is about 111.8, so a peak search that took it in would make the quotients
    // about 28 times too small.
    if (k == 8) return Bin(100.0f, -50.0f);
    if (k == 0) return Bin(0.5f, 0.0f);
    return std::polar(0.5f * static_cast<float>(k + 1), 0.3f * static_cast<float>(k) - 1.0f);
}

void fillSound(SndFreq& s) {
    sndfix::fill(s, 16, 44100, soundBin);
}

// The kind of the record found decides which argument is used: text for a choice, value for a
// real, flag for a bool. The others are ignored, so callers pass "" or 0 as placeholders. A key
// that matches no record changes nothing and reports nothing, so a misspelt key leaves the default
// in force.
void setPar(Process& p, const std::string& key, const std::string& text, float value = 0.0f,
            bool flag = false) {
    for (Par& r : p.pars) {
        if (r.key != key) continue;
        if (r.kind == PAR_CHOICE) r.setString(text);
        if (r.kind == PAR_REAL) r.setReal(value);
        if (r.kind == PAR_BOOL) r.setBool(flag);
    }
}

// Runs the sound effect in place and out of place; checks that both agree on bins 0..7,
// that the last bin is kept in place and zero out of place, and returns the in-place bins.
std::vector<Bin> runSound(AmplitudePhaseS& e, const SndFreq& original) {
    // The input is filled afresh here, so the caller's original has to hold the same fillSound
    // values; it is read only for the last bin.
    SndFreq same;
    fillSound(same);
    EXPECT_TRUE(e.setInput(0, &same));
    EXPECT_TRUE(e.setOutput(0, &same));
    EXPECT_TRUE(e.run());

    SndFreq in, out;
    fillSound(in);
    EXPECT_TRUE(e.setInput(0, &in));
    EXPECT_TRUE(e.setOutput(0, &out));
    EXPECT_TRUE(e.run());
    EXPECT_EQ(out.getNx(), 16);
    // The out-of-place run never overwrites its input, so exact agreement shows that the in-place
    // run does not read back bins it has already changed.
    for (int k = 0; k < 8; k++)
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(out, k), sndfix::bin(same, k))) << "bin " << k;
    EXPECT_TRUE(sndfix::sameBin(sndfix::bin(same, 8), sndfix::bin(original, 8)));
    EXPECT_TRUE(sndfix::sameBin(sndfix::bin(out, 8), Bin(0.0f, 0.0f)));
    return sndfix::bins(same);
}

TEST(AmplitudePhaseSound, PowerOneDividesByThePeak) {
    SndFreq original;
    fillSound(original);
    // Only TYPE is set, so the expected quarter of each bin also relies on the default power and
    // phase multiplier being 1.
    for (const char* type : {"Power", "AmplitudePhase"}) {
        SCOPED_TRACE(type);
        AmplitudePhaseS e;
        setPar(e, "TYPE", type);
        const std::vector<Bin> got = runSound(e, original);
        for (int k = 0; k < 8; k++)
            EXPECT_TRUE(sndfix::nearBin(got[k], sndfix::bin(original, k) / 4.0f, 1e-6)) << k;
        // Bin 7 holds the peak itself, 4 / 4.
        EXPECT_NEAR(std::abs(got[7]), 1.0, 1e-6);
    }
}

TEST(AmplitudePhaseSound, PowerAndPhaseMultiplier) {
    SndFreq original;
    fillSound(original);

    AmplitudePhaseS twice;
    setPar(twice, "TYPE", "AmplitudePhase");
    setPar(twice, "AMPPOWER", "", 1.0f);
    setPar(twice, "PHASEMUL", "", 2.0f);
    std::vector<Bin> got = runSound(twice, original);
    // Bin 1, for example, has magnitude 1 at phase -0.7 and becomes 0.25 at -1.4.
    for (int k = 0; k < 8; k++) {
        const Bin b = sndfix::bin(original, k);
        EXPECT_TRUE(sndfix::nearBin(got[k], std::polar(std::abs(b) / 4.0f, 2.0f * std::arg(b)), 1e-5))
            << k;
    }

    // "Power" uses its one value for both.
    AmplitudePhaseS square;
    // TYPE stays at its default, which therefore has to be the type that reads POWER. Bin 3 has
    // magnitude 2 at phase -0.1, giving (2 / 4)^2 = 0.25 at -0.2.
    setPar(square, "POWER", "", 2.0f);
    got = runSound(square, original);
    for (int k = 0; k < 8; k++) {
        const Bin b = sndfix::bin(original, k);
        const float m = std::abs(b) / 4.0f;
        EXPECT_TRUE(sndfix::nearBin(got[k], std::polar(m * m, 2.0f * std::arg(b)), 1e-5)) << k;
    }
}

TEST(AmplitudePhaseSound, UnitAmplitudeKeepsPhases) {
    SndFreq original;
    fillSound(original);
    original.set(3, 0.0f, 0.0f);
    AmplitudePhaseS e;
    setPar(e, "TYPE", "Amp1");
    // runSound would refill the spectrum and lose the zero at bin 3, so the slots are bound by
    // hand.
    SndFreq s;
    fillSound(s);
    s.set(3, 0.0f, 0.0f);
    ASSERT_TRUE(e.setInput(0, &s));
    ASSERT_TRUE(e.setOutput(0, &s));
    EXPECT_TRUE(e.run());
    for (int k = 0; k < 8; k++) {
        const Bin b = sndfix::bin(original, k);
        // A zero bin has no direction; atan2(0, 0) is 0, so unit amplitude turns it into (1, 0).
        const Bin want = k == 3 ? Bin(1.0f, 0.0f) : std::polar(1.0f, std::arg(b));
        EXPECT_TRUE(sndfix::nearBin(sndfix::bin(s, k), want, 1e-6)) << k;
    }
    EXPECT_TRUE(sndfix::sameBin(sndfix::bin(s, 8), sndfix::bin(original, 8)));
}

// The power and unit steps worked from their formulas over 4,096 scattered bins: atan2,
// sqrt, pow, cos and sin in double, rounded to single precision where each value is
// stored. A float overload is a unit in the last place off in about one bin in six.
TEST(AmplitudePhaseSound, PowerAndUnitStepsRoundAtEachStoredValue) {
    const int nx = 8192;
    // The multipliers and moduli scatter the values over about -3 to 3 and -4.7 to 4.7. The
    // largest product, 4096 * 104729, is about 4.3e8 and fits an int.
    auto scattered = [](int k) {
        return Bin(static_cast<float>((k * 7919) % 2001 - 1000) / 337.0f,
                   static_cast<float>((k * 104729) % 1999 - 999) / 211.0f);
    };
    SndFreq in;
    sndfix::fill(in, nx, 44100, scattered);
    // Taking the peak from the spectrum keeps the peak search out of this comparison, which is
    // about the rounding of the later steps.
    const double peak = in.getMaxAmplitude();
    // Widening 1.7f keeps the single-precision value that applyPower receives; the double literal
    // 1.7 is a slightly different number.
    const double ampPower = 1.5f, phaseMul = 1.7f;
    SndFreq power, unit;
    AmplitudePhaseS::applyPower(in, power, 1.5f, 1.7f);
    AmplitudePhaseS::applyUnitAmplitude(in, unit);
    int wrong = 0;
    for (int k = 0; k < nx / 2; k++) {
        // Bin 0 is real only, so the imaginary part the formula gives it is dropped before the
        // phase and magnitude are worked out.
        const double re = scattered(k).real(), im = k == 0 ? 0.0 : scattered(k).imag();
        const float p = static_cast<float>(std::atan2(im, re));
        const float m = static_cast<float>(std::sqrt(re * re + im * im));
        const float a = static_cast<float>(std::pow(m / peak, ampPower));
        // The product is rounded to float but held as double, so cos and sin below take the
        // rounded angle through their double overloads. The casts of p serve the same end.
        const double q = static_cast<float>(p * phaseMul);
        // Bin 0 is negative here (-1000 / 337), so its phase is pi. The sine of pi rounded to
        // float is not quite 0, hence the forced zero.
        const auto imag = [k](double v) { return k == 0 ? 0.0f : static_cast<float>(v); };
        const Bin wantPower(static_cast<float>(std::cos(q) * a), imag(std::sin(q) * a));
        const Bin wantUnit(static_cast<float>(std::cos(static_cast<double>(p))),
                           imag(std::sin(static_cast<double>(p))));
        // The counter goes up on each mismatch, but only the first three are printed; the check
        // after the loop catches the total.
        for (const auto& [got, want] : {std::pair<Bin, Bin>(sndfix::bin(power, k), wantPower),
                                        std::pair<Bin, Bin>(sndfix::bin(unit, k), wantUnit)})
            if (!sndfix::sameBin(got, want) && wrong++ < 3)
                ADD_FAILURE() << "bin " << k << ": " << sndfix::sameBin(got, want).message();
    }
    EXPECT_EQ(wrong, 0);
}

TEST(AmplitudePhaseSound, ThresholdAtMinusTwentyDecibels) {
    // Peak 4: bins at or below 0.4 in magnitude lie at or below the threshold; bin 2 sits
    // exactly on it.
    auto bin = [](int k) -> Bin {
        // THDB is not set below, so the level of -20 dB, a tenth of the peak, comes from its
        // default.
        const float mags[8] = {4.0f, 0.3f, 0.4f, 0.41f, 2.0f, 0.0f, 1.0f, 0.05f};
        if (k == 8) return Bin(0.01f, 0.01f);
        return k == 0 ? Bin(mags[0], 0.0f) : std::polar(mags[k], 0.7f * static_cast<float>(k));
    };
    for (bool upper : {false, true}) {
        SCOPED_TRACE(upper ? "upper" : "lower");
        AmplitudePhaseS e;
        setPar(e, "TYPE", "Threshold");
        setPar(e, "THUP", "", 0.0f, upper);
        SndFreq original, s;
        sndfix::fill(original, 16, 44100, bin);
        sndfix::fill(s, 16, 44100, bin);
        // The bin on the threshold: 0.4 = 4 * 0.1 as the threshold rounds.
        s.set(2, 0.4f, 0.0f);
        // Multiplying by 4 is exact in binary, so 4 * 0.1f equals 0.4f. Built with polar at an
        // angle, the magnitude could land just beside the threshold.
        original.set(2, 0.4f, 0.0f);
        ASSERT_TRUE(e.setInput(0, &s));
        ASSERT_TRUE(e.setOutput(0, &s));
        EXPECT_TRUE(e.run());
        for (int k = 0; k < 8; k++) {
            const bool low = k == 1 || k == 2 || k == 5 || k == 7;
            // A bin exactly on the threshold counts as low: the lower mode zeroes bins 1, 2, 5 and
            // 7, the upper mode bins 0, 3, 4 and 6.
            const bool zeroed = upper ? !low : low;
            const Bin want = zeroed ? Bin(0.0f, 0.0f) : sndfix::bin(original, k);
            EXPECT_TRUE(sndfix::nearBin(sndfix::bin(s, k), want, 0.0)) << k;
        }
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(s, 8), sndfix::bin(original, 8)));
    }
}

TEST(AmplitudePhaseSound, SmallSpectraAndUnknownType) {
    // Here nx / 2 is 0, 0, 1 and 1, so there is at most one bin to treat. All values are zero,
    // which makes the peak 0 as well, and a plain magnitude / peak would be 0 / 0.
    for (int nx : {0, 1, 2, 3}) {
        SndFreq in, out;
        sndfix::fill(in, nx, 44100, [](int) { return Bin(0.0f, 0.0f); });
        AmplitudePhaseS::applyPower(in, out, 10.0f, 10.0f);
        EXPECT_EQ(out.getNx(), nx);
        AmplitudePhaseS::applyUnitAmplitude(in, out);
        AmplitudePhaseS::applyThreshold(in, out, 1e-4f, false);
        // From here the in-place calls build on one another, and the finite check sees their
        // combined result.
        AmplitudePhaseS::applyPower(in, in, 0.1f, 0.1f);
        AmplitudePhaseS::applyThreshold(in, in, 1.0f, true);
        AmplitudePhaseS::applyUnitAmplitude(in, in);
        for (const Bin& b : sndfix::bins(in)) {
            EXPECT_TRUE(std::isfinite(b.real()) && std::isfinite(b.imag()));
        }
    }
    SndFreq original, s;
    fillSound(original);
    fillSound(s);
    AmplitudePhaseS e;
    // Type texts are case-sensitive: "power" matches none, and run still succeeds while leaving
    // the bins untouched.
    setPar(e, "TYPE", "power");
    ASSERT_TRUE(e.setInput(0, &s));
    ASSERT_TRUE(e.setOutput(0, &s));
    EXPECT_TRUE(e.run());
    for (int k = 0; k <= 8; k++) EXPECT_TRUE(sndfix::sameBin(sndfix::bin(s, k), sndfix::bin(original, k)));
}

// Image spectra: every stored bin gets a distinct value.
Bin imageBin(int x, int y) {
    // Adding 7 keeps the remainder from going negative for x down to -7; the widest spectrum here
    // starts at -4. The magnitude is at least 0.25, so each bin has a defined phase.
    return std::polar(0.25f + 0.5f * static_cast<float>((x + 7) % 5 + y),
                      0.4f * static_cast<float>(x) - 0.9f * static_cast<float>(y) + 0.1f);
}

void fillImage(ImgFreq& f, int nx, int ny) {
    f.setSize(nx, ny);
    f.setSampleRate(1000);
    for (int y = 0; y <= ny / 2; y++)
        for (int x = -((nx + 1) / 2); x < nx / 2; x++)
            f.set(x, y, imageBin(x, y).real(), imageBin(x, y).imag());
}

Bin imageAt(const ImgFreq& f, int x, int y) {
    float re, im;
    f.get(x, y, re, im);
    return Bin(re, im);
}

// The parameter is the pair (nx, ny).
class AmplitudePhaseImage : public testing::TestWithParam<std::pair<int, int>> {};

// Phase times 2 and magnitude over the peak: a bin visited twice would turn by four times
// its phase and be divided twice, so this sees every stored bin treated exactly once.
TEST_P(AmplitudePhaseImage, EveryStoredBinOnce) {
    const int nx = GetParam().first, ny = GetParam().second;
    ImgFreq original, same, out;
    fillImage(original, nx, ny);
    fillImage(same, nx, ny);
    const float peak = original.getMaxAmplitude();

    AmplitudePhaseI e;
    setPar(e, "TYPE", "AmplitudePhase");
    setPar(e, "PHASEMUL", "", 2.0f);
    ASSERT_TRUE(e.setInput(0, &same));
    ASSERT_TRUE(e.setOutput(0, &same));
    EXPECT_TRUE(e.run());
    // The original is only an input here, so it still holds the untouched bins that the expected
    // values are worked from.
    ASSERT_TRUE(e.setInput(0, &original));
    ASSERT_TRUE(e.setOutput(0, &out));
    EXPECT_TRUE(e.run());
    EXPECT_EQ(out.getNx(), nx);
    EXPECT_EQ(out.getNy(), ny);
    EXPECT_EQ(out.getSampleRate(), 1000);

    for (int y = 0; y <= ny / 2; y++) {
        for (int x = -((nx + 1) / 2); x < nx / 2; x++) {
            const Bin b = imageAt(original, x, y);
            const Bin want = std::polar(std::abs(b) / peak, 2.0f * std::arg(b));
            EXPECT_TRUE(sndfix::nearBin(imageAt(same, x, y), want, 1e-5)) << x << ", " << y;
            EXPECT_TRUE(sndfix::sameBin(imageAt(out, x, y), imageAt(same, x, y))) << x << ", " << y;
        }
    }
}

TEST_P(AmplitudePhaseImage, UnitAmplitudeAndThreshold) {
    const int nx = GetParam().first, ny = GetParam().second;
    ImgFreq original, unit, cut;
    fillImage(original, nx, ny);
    fillImage(unit, nx, ny);
    fillImage(cut, nx, ny);
    // Only this copy gets the zero bin; the original keeps its value at (0, 0), which the
    // threshold half still needs.
    unit.set(0, 0, 0.0f, 0.0f);

    AmplitudePhaseI one;
    setPar(one, "TYPE", "Amp1");
    ASSERT_TRUE(one.setInput(0, &unit));
    ASSERT_TRUE(one.setOutput(0, &unit));
    EXPECT_TRUE(one.run());

    // -6 dB: half the peak (0.5012 as the level converts).
    AmplitudePhaseI threshold;
    setPar(threshold, "TYPE", "Threshold");
    setPar(threshold, "THDB", "", -6.0f);
    setPar(threshold, "THUP", "", 0.0f, true);
    ASSERT_TRUE(threshold.setInput(0, &cut));
    ASSERT_TRUE(threshold.setOutput(0, &cut));
    EXPECT_TRUE(threshold.run());

    const float peak = original.getMaxAmplitude();
    for (int y = 0; y <= ny / 2; y++) {
        for (int x = -((nx + 1) / 2); x < nx / 2; x++) {
            const Bin b = imageAt(original, x, y);
            const Bin want = x == 0 && y == 0 ? Bin(1.0f, 0.0f) : std::polar(1.0f, std::arg(b));
            EXPECT_TRUE(sndfix::nearBin(imageAt(unit, x, y), want, 1e-6)) << x << ", " << y;
            // No bin lies near the level, so rounding cannot flip a case. Magnitudes go in steps
            // of 0.5: with the 4x4 peak of 2.75 the level is about 1.38, between 1.25 and 1.75,
            // and with the 8x1 peak of 2.25 it is about 1.13, between 0.75 and 1.25.
            const bool above = std::abs(b) / peak > 0.5012f;
            // A zeroed bin keeps the signs of its parts; a kept one its bits.
            if (above) {
                EXPECT_TRUE(sndfix::nearBin(imageAt(cut, x, y), Bin(0.0f, 0.0f), 0.0)) << x << ", " << y;
            } else {
                EXPECT_TRUE(sndfix::sameBin(imageAt(cut, x, y), b)) << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AmplitudePhaseImage,
                         testing::Values(std::make_pair(4, 4), std::make_pair(5, 3),
                                         std::make_pair(2, 7), std::make_pair(8, 1)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& i) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the sizes are joined with an x.
                             return std::to_string(i.param.first) + "x" +
                                    std::to_string(i.param.second);
                         });

TEST(AmplitudePhaseImageSizes, EmptyAndNarrowSpectra) {
    // Only the output's size is checked; otherwise it is enough that the calls return on spectra
    // with no columns, one column or no height.
    for (auto size : {std::make_pair(0, 0), std::make_pair(1, 1), std::make_pair(1, 5),
                      std::make_pair(3, 0), std::make_pair(0, 4)}) {
        ImgFreq in, out;
        fillImage(in, size.first, size.second);
        AmplitudePhaseI::applyPower(in, out, 0.0f, 1.0f);
        EXPECT_EQ(out.getNx(), size.first);
        EXPECT_EQ(out.getNy(), size.second);
        AmplitudePhaseI::applyThreshold(in, out, 0.5f, false);
        AmplitudePhaseI::applyPower(in, in, 3.0f, 3.0f);
        AmplitudePhaseI::applyThreshold(in, in, 0.5f, true);
    }
}

}  // namespace
