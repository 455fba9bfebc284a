#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "SoundSpectrumFixtures.h"
#include "effects/Constants.h"
#include "effects/PhaseChangeS.h"
#include "signal/SndFreq.h"

using sndfix::Bin;

namespace {

const int NX = 32;  // bins 0 .. 16
const int H = NX / 2;

// Magnitudes 0.5 .. 2 with the largest, 2, at bin 5 and half of it at bin 6; phases all
// over the circle; bin 0 real and positive; bin 16 apart.
Bin testBin(int k) {
    if (k == 0) return Bin(0.75f, 0.0f);
    if (k == H) return Bin(-3.0f, 1.5f);
    if (k == 5) return std::polar(2.0f, 2.5f);
    if (k == 6) return std::polar(1.0f, -0.4f);
    return std::polar(0.5f + 0.1f * static_cast<float>(k % 9), 1.3f * static_cast<float>(k) - 3.0f);
}

void fillTest(SndFreq& s, int nx = NX, int rate = 44100) {
    sndfix::fill(s, nx, rate, testBin);
}

struct Setting {
    std::string key;
    std::string text;  // choice text, or "true"/"false" for a bool
    float value;
};

void configure(PhaseChangeS& e, const std::vector<Setting>& settings) {
    for (const Setting& s : settings) {
        for (Par& p : e.pars) {
            if (p.key != s.key) continue;
            if (p.kind == PAR_CHOICE) p.setString(s.text);
            if (p.kind == PAR_BOOL) p.setBool(s.text == "true");
            if (p.kind == PAR_REAL) p.setReal(s.value);
        }
    }
}

// Runs the effect in place on a fresh test spectrum of nx samples at the rate.
std::vector<Bin> runInPlace(const std::vector<Setting>& settings, int nx = NX, int rate = 44100) {
    PhaseChangeS e;
    configure(e, settings);
    SndFreq s;
    fillTest(s, nx, rate);
    EXPECT_TRUE(e.setInput(0, &s));
    EXPECT_TRUE(e.setOutput(0, &s));
    EXPECT_TRUE(e.run());
    return sndfix::bins(s);
}

double wrap(double a) {
    return std::remainder(a, 2.0 * PI);
}

TEST(PhaseChangeS, NeutralSettingsRebuildTheInput) {
    const std::vector<std::vector<Setting>> neutral = {
        {{"TYPEPHASE", "Add", 0}, {"PHAMOUNTADD", "", 0}},
        {{"TYPEPHASE", "Multiply", 0}, {"PHAMOUNTMUL", "", 1}},
        {{"TYPE", "GroupDelay", 0}, {"TYPEGROUPDELAY", "Add", 0}, {"RELATIVE", "true", 0}},
        {{"TYPE", "GroupDelay", 0}, {"TYPEGROUPDELAY", "Linear", 0}, {"GDAMOUNTLIN", "", 0}},
        {{"TYPE", "GroupDelay", 0}, {"TYPEGROUPDELAY", "Amplitude", 0}, {"GDAMOUNTAMP", "", 0}},
    };
    for (size_t i = 0; i < neutral.size(); i++) {
        const std::vector<Bin> got = runInPlace(neutral[i]);
        for (int k = 0; k < H; k++)
            EXPECT_TRUE(sndfix::nearBin(got[k], testBin(k), 2e-6)) << "setting " << i << " bin " << k;
        EXPECT_TRUE(sndfix::sameBin(got[H], testBin(H))) << "setting " << i;
    }
    // Codes outside the rule tables rebuild each bin from its own magnitude and phase.
    for (int code : {-1, 6, 99}) {
        SndFreq a, b;
        fillTest(a);
        fillTest(b);
        PhaseChangeS::changePhases(a, a, code, 5.0f);
        PhaseChangeS::changeGroupDelay(b, b, code, 5.0f, 0.1f);
        for (int k = 0; k < H; k++) {
            EXPECT_TRUE(sndfix::nearBin(sndfix::bin(a, k), testBin(k), 2e-6)) << code << " " << k;
            EXPECT_TRUE(sndfix::nearBin(sndfix::bin(b, k), testBin(k), 2e-6)) << code << " " << k;
        }
    }
}

TEST(PhaseChangeS, ReverseConjugatesAndMultiplyByZeroFlattens) {
    const std::vector<Bin> reversed = runInPlace({{"TYPEPHASE", "Reverse", 0}});
    EXPECT_TRUE(sndfix::nearBin(reversed[0], testBin(0), 1e-6));
    for (int k = 1; k < H; k++)
        EXPECT_TRUE(sndfix::nearBin(reversed[k], std::conj(testBin(k)), 2e-6)) << k;

    const std::vector<Bin> flat = runInPlace({{"TYPEPHASE", "Multiply", 0}, {"PHAMOUNTMUL", "", 0}});
    for (int k = 0; k < H; k++)
        EXPECT_TRUE(sndfix::nearBin(flat[k], Bin(std::abs(testBin(k)), 0.0f), 2e-6)) << k;

    // A quarter turn moves bin 0's value into the imaginary part it cannot store.
    const std::vector<Bin> quarter =
        runInPlace({{"TYPEPHASE", "Add", 0}, {"PHAMOUNTADD", "", static_cast<float>(PI / 2)}});
    EXPECT_NEAR(quarter[0].real(), 0.0f, 1e-6);
    EXPECT_EQ(quarter[0].imag(), 0.0f);
    for (int k = 1; k < H; k++)
        EXPECT_TRUE(sndfix::nearBin(quarter[k], testBin(k) * Bin(0.0f, 1.0f), 2e-6)) << k;
}

TEST(PhaseChangeS, AmplitudeTurnsByMagnitudeOverPeak) {
    const std::vector<Bin> got = runInPlace({{"TYPEPHASE", "Amplitude", 0}, {"PHAMOUNTAMP", "", 1}});
    EXPECT_TRUE(sndfix::nearBin(got[5], testBin(5), 2e-6));   // the peak: a full turn
    EXPECT_TRUE(sndfix::nearBin(got[6], -testBin(6), 2e-6));  // half the peak: half a turn
    for (int k = 1; k < H; k++) {
        const Bin b = testBin(k);
        const Bin want = std::polar(std::abs(b), std::arg(b) + std::abs(b) / 2.0f * 2.0f *
                                                                   static_cast<float>(PI));
        EXPECT_TRUE(sndfix::nearBin(got[k], want, 1e-5)) << k;
    }
}

// Unit bins at scattered phases, 4,096 of them below nx/2: enough draws for the extremes of
// a random rule to come close to its bound.
const int DRAWS_NX = 8192;
Bin unitBin(int k) {
    return std::polar(1.0f, 1.3f * static_cast<float>(k % 97) - 3.0f);
}

// The turn of each bin from its input, in -pi .. pi.
std::vector<double> turns(const SndFreq& out) {
    std::vector<double> t;
    for (int k = 0; k < out.getNx() / 2; k++)
        t.push_back(wrap(std::arg(sndfix::bin(out, k)) - std::arg(unitBin(k))));
    return t;
}

TEST(PhaseChangeS, RandomizeSpreadsOverTwoPiTimesTheAmount) {
    // Amount 0.2: turns spread evenly over -0.4 pi .. 0.4 pi.
    const double bound = 2.0 * PI * 0.2;
    SndFreq in, out;
    sndfix::fill(in, DRAWS_NX, 44100, unitBin);
    PhaseChangeS::changePhases(in, out, PhaseChangeS::PHASE_RANDOMIZE, 0.2f);
    const std::vector<double> t = turns(out);
    double largest = 0.0;
    for (int k = 1; k < DRAWS_NX / 2; k++) {
        ASSERT_LE(std::fabs(t[k]), bound + 1e-5) << k;
        largest = std::max(largest, std::fabs(t[k]));
    }
    EXPECT_GT(largest, 0.9 * bound);
}

TEST(PhaseChangeS, GroupDelayRandomizeWithoutSmoothingStepsByTheWholeAmount) {
    // Frequency 1 leaves the noise unsmoothed (each state is the fresh draw) and the
    // normaliser is 4: every added step is a signed uniform draw times a * 8 pi. The draws
    // run from -1 to slightly above 1.
    const float a = 0.1f;
    const double bound = a * 8.0 * PI;
    const double highest = 4294967295.0 * 4.660615075301634e-10 - 1.0;
    SndFreq in, out;
    sndfix::fill(in, DRAWS_NX, 44100, unitBin);
    PhaseChangeS::changeGroupDelay(in, out, PhaseChangeS::GD_RANDOMIZE, a, 1.0f);
    const std::vector<double> t = turns(out);
    double largest = 0.0;
    for (int k = 2; k < DRAWS_NX / 2; k++) {
        const double step = wrap(t[k] - t[k - 1]);
        ASSERT_GE(step, -bound - 1e-4) << k;
        ASSERT_LE(step, bound * highest + 1e-4) << k;
        largest = std::max(largest, std::fabs(step));
    }
    EXPECT_GT(largest, 0.9 * bound);
}

// The group delay changes telescope: bin k turns by the sum of the added terms over 0..k.
TEST(PhaseChangeS, GroupDelayAddAndLinearTelescope) {
    const float a = 0.07f;
    const std::vector<Bin> added = runInPlace(
        {{"TYPE", "GroupDelay", 0}, {"TYPEGROUPDELAY", "Add", 0}, {"RELATIVE", "true", 0},
         {"GDAMOUNTADD", "", a}});
    const std::vector<Bin> linear = runInPlace(
        {{"TYPE", "GroupDelay", 0}, {"RELATIVE", "true", 0}, {"GDAMOUNTLIN", "", a}});
    for (int k = 1; k < H; k++) {
        const Bin b = testBin(k);
        const double byAdd = (k + 1) * static_cast<double>(a);
        const double byLinear = 2.0 * PI * a * k * (k + 1) / NX;
        EXPECT_TRUE(sndfix::nearBin(added[k], std::polar(std::abs(b), static_cast<float>(std::arg(b) + byAdd)), 1e-5))
            << k;
        EXPECT_TRUE(sndfix::nearBin(linear[k], std::polar(std::abs(b), static_cast<float>(std::arg(b) + byLinear)), 1e-5))
            << k;
    }
    // Bin 0 turns by a once, and keeps only its real part.
    EXPECT_NEAR(added[0].real(), 0.75 * std::cos(a), 1e-6);
}

TEST(PhaseChangeS, GroupDelayNonLinearRulesOnAPhaseRamp) {
    // Phases 0, 0.15, 0.3, ... (all below pi, so no wrap): every difference above bin 0 is
    // 0.15.
    auto ramp = [](int k) { return std::polar(1.0f, 0.15f * static_cast<float>(k)); };
    const float a = 2.0f;
    const double square = 0.15 + a * 0.15 * 0.15 / (4.0 * PI);
    const double sine = 0.15 + a * std::sin(0.15);
    for (int rule : {PhaseChangeS::GD_NONLINEAR_SQUARE, PhaseChangeS::GD_NONLINEAR_SINE}) {
        SndFreq s;
        sndfix::fill(s, NX, 44100, ramp);
        PhaseChangeS::changeGroupDelay(s, s, rule, a, 0.1f);
        const double step = rule == PhaseChangeS::GD_NONLINEAR_SQUARE ? square : sine;
        for (int k = 1; k < H; k++) {
            EXPECT_NEAR(wrap(std::arg(sndfix::bin(s, k)) - k * step), 0.0, 1e-4) << rule << " " << k;
            EXPECT_NEAR(std::abs(sndfix::bin(s, k)), 1.0, 1e-6);
        }
    }
}

TEST(PhaseChangeS, AmountsArePerMinuteUnlessRelative) {
    // At 100 Hz: 30 s doubles, 120 s halves, half a second multiplies by 120. A negative
    // rate gives a negative duration, which turns the other way; a rate of 0 an infinite
    // one, which leaves no amount at all.
    struct Case {
        int nx;
        int rate;
        double factor;
    };
    const float a = 0.001f;
    for (const Case& c : {Case{3000, 100, 2.0}, Case{12000, 100, 0.5}, Case{50, 100, 120.0},
                          Case{3000, -100, -2.0}, Case{50, -100, -120.0}, Case{NX, 0, 0.0}}) {
        SCOPED_TRACE(std::to_string(c.nx) + " samples at " + std::to_string(c.rate));
        const std::vector<Bin> got = runInPlace(
            {{"TYPE", "GroupDelay", 0}, {"TYPEGROUPDELAY", "Add", 0}, {"GDAMOUNTADD", "", a}},
            c.nx, c.rate);
        for (int k = 1; k < 4; k++) {
            const Bin b = testBin(k);
            const double turn = (k + 1) * a * c.factor;
            EXPECT_NEAR(wrap(std::arg(got[k]) - std::arg(b) - turn), 0.0, 1e-5) << k;
        }
    }
}

TEST(PhaseChangeS, NegativeModeFlipsOnlyTheScaledRules) {
    const std::vector<Setting> add = {{"TYPE", "GroupDelay", 0}, {"TYPEGROUPDELAY", "Add", 0},
                                      {"RELATIVE", "true", 0}, {"GDAMOUNTADD", "", 0.3f}};
    std::vector<Setting> addNegative = add;
    addNegative.push_back({"GDMODEAMOUNT", "Negative", 0});
    const std::vector<Bin> plus = runInPlace(add), minus = runInPlace(addNegative);
    for (int k = 0; k <= H; k++) EXPECT_TRUE(sndfix::sameBin(plus[k], minus[k])) << k;

    // Amplitude: the squared amount, negated: bin k turns by -0.25 * 2 pi * sum(m_j / 2).
    const std::vector<Bin> got = runInPlace(
        {{"TYPE", "GroupDelay", 0}, {"TYPEGROUPDELAY", "Amplitude", 0}, {"RELATIVE", "true", 0},
         {"GDAMOUNTAMP", "", 0.5f}, {"GDMODEAMOUNT", "Negative", 0}});
    double turn = 0.0;
    for (int k = 0; k < H; k++) {
        const Bin b = testBin(k);
        turn += std::abs(b) / 2.0 * -0.25 * 2.0 * PI;
        if (k == 0) continue;
        EXPECT_NEAR(wrap(std::arg(got[k]) - std::arg(b) - turn), 0.0, 1e-5) << k;
    }
}

// A long spectrum of scattered bins, from a fixed integer sequence: 4,096 bins below nx/2.
const int LONG_NX = 8192;
Bin scattered(int k) {
    return Bin(static_cast<float>((k * 7919) % 2001 - 1000) / 337.0f,
               static_cast<float>((k * 104729) % 1999 - 999) / 211.0f);
}

// The deterministic rules, worked from their formulas: atan2, sqrt, sin and cos in double,
// and every value rounded to single precision where it is stored. A float overload anywhere
// is a unit in the last place off in about one bin in six, which the group delay's running
// sum then carries into every bin above.
TEST(PhaseChangeS, DeterministicRulesRoundAtEachStoredValue) {
    struct Rule {
        bool groupDelay;
        int code;
        float amount;
    };
    const std::vector<Rule> rules = {
        {false, PhaseChangeS::PHASE_ADD, 1.3f},
        {false, PhaseChangeS::PHASE_MULTIPLY, 2.7f},
        {false, PhaseChangeS::PHASE_AMPLITUDE, 3.1f},
        {false, PhaseChangeS::PHASE_REVERSE, 1.0f},
        {true, PhaseChangeS::GD_ADD, 0.7f},
        {true, PhaseChangeS::GD_AMPLITUDE, 0.09f},
        {true, PhaseChangeS::GD_LINEAR, 0.3f},
        {true, PhaseChangeS::GD_NONLINEAR_SQUARE, 2.5f},
        {true, PhaseChangeS::GD_NONLINEAR_SINE, 1.9f},
    };
    SndFreq in;
    sndfix::fill(in, LONG_NX, 44100, scattered);
    const double peak = in.getMaxAmplitude();
    const float step = static_cast<float>(2.0 / LONG_NX);
    for (const Rule& r : rules) {
        SCOPED_TRACE((r.groupDelay ? "group delay " : "phase ") + std::to_string(r.code));
        SndFreq out;
        if (r.groupDelay)
            PhaseChangeS::changeGroupDelay(in, out, r.code, r.amount, 0.1f);
        else
            PhaseChangeS::changePhases(in, out, r.code, r.amount);
        const double a = r.amount;
        float prev = 0.0f, acc = 0.0f;
        int wrong = 0;
        for (int k = 0; k < LONG_NX / 2; k++) {
            const Bin b = scattered(k);
            const double re = b.real(), im = k == 0 ? 0.0 : b.imag();
            const float p = static_cast<float>(std::atan2(im, re));
            const float m = static_cast<float>(std::sqrt(re * re + im * im));
            float q = p;
            if (!r.groupDelay) {
                if (r.code == PhaseChangeS::PHASE_ADD) q = static_cast<float>(p + a);
                if (r.code == PhaseChangeS::PHASE_MULTIPLY) q = static_cast<float>(p * a);
                if (r.code == PhaseChangeS::PHASE_AMPLITUDE)
                    q = static_cast<float>(p + m / peak * a * 2.0 * PI);
                if (r.code == PhaseChangeS::PHASE_REVERSE) q = -p;
            } else {
                double d = static_cast<float>(static_cast<double>(p) - prev);
                prev = p;
                if (r.code == PhaseChangeS::GD_ADD) d = d + a;
                if (r.code == PhaseChangeS::GD_AMPLITUDE) d = d + m / peak * a * 2.0 * PI;
                if (r.code == PhaseChangeS::GD_LINEAR)
                    d = d + k * static_cast<double>(step) * a * 2.0 * PI;
                if (r.code == PhaseChangeS::GD_NONLINEAR_SQUARE)
                    d = d + a * d * d / 12.56637061435916;
                if (r.code == PhaseChangeS::GD_NONLINEAR_SINE) d = std::sin(d) * a + d;
                acc = static_cast<float>(static_cast<double>(acc) + static_cast<float>(d));
                q = acc;
            }
            const double phase = q;
            const Bin want(static_cast<float>(std::cos(phase) * m),
                           k == 0 ? 0.0f : static_cast<float>(std::sin(phase) * m));
            const testing::AssertionResult same = sndfix::sameBin(sndfix::bin(out, k), want);
            if (!same && wrong++ < 3) ADD_FAILURE() << "bin " << k << ": " << same.message();
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Every rule keeps the magnitudes of bins 1 .. nx/2 - 1 and leaves bin nx/2 alone in place;
// out of place the deterministic rules agree with in place and bin nx/2 is 0.
TEST(PhaseChangeS, EveryRuleKeepsMagnitudes) {
    struct Rule {
        bool groupDelay;
        int code;
        float amount;
    };
    const std::vector<Rule> rules = {
        {false, 0, 1.0f}, {false, 1, 3.5f}, {false, 2, 1.0f}, {false, 3, 40.0f}, {false, 4, 1.0f},
        {true, 0, 2.0f},  {true, 1, 50.0f}, {true, 2, 9.0f},  {true, 3, 10.0f},  {true, 4, 10.0f},
        {true, 5, 10.0f},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE((r.groupDelay ? "group delay " : "phase ") + std::to_string(r.code));
        SndFreq same, in, out;
        fillTest(same);
        fillTest(in);
        if (r.groupDelay) {
            PhaseChangeS::changeGroupDelay(same, same, r.code, r.amount, 0.001f);
            PhaseChangeS::changeGroupDelay(in, out, r.code, r.amount, 0.001f);
        } else {
            PhaseChangeS::changePhases(same, same, r.code, r.amount);
            PhaseChangeS::changePhases(in, out, r.code, r.amount);
        }
        ASSERT_EQ(out.getNx(), NX);
        const bool random = r.code == (r.groupDelay ? 1 : 2);
        for (int k = 1; k < H; k++) {
            EXPECT_NEAR(std::abs(sndfix::bin(same, k)), std::abs(testBin(k)), 2e-6) << k;
            EXPECT_NEAR(std::abs(sndfix::bin(out, k)), std::abs(testBin(k)), 2e-6) << k;
            if (!random) {
                EXPECT_TRUE(sndfix::sameBin(sndfix::bin(out, k), sndfix::bin(same, k))) << k;
            }
        }
        EXPECT_LE(std::fabs(sndfix::bin(same, 0).real()), 0.75f + 1e-6f);
        EXPECT_EQ(sndfix::bin(same, 0).imag(), 0.0f);
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(same, H), testBin(H)));
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(out, H), Bin(0.0f, 0.0f)));
    }
}

TEST(PhaseChangeS, TinySpectraDoNotChange) {
    for (int nx : {0, 1}) {
        for (const char* type : {"Phase", "GroupDelay"}) {
            for (const char* rule : {"Randomize", "Amplitude", "Add"}) {
                PhaseChangeS e;
                configure(e, {{"TYPE", type, 0}, {"TYPEPHASE", rule, 0}, {"TYPEGROUPDELAY", rule, 0}});
                SndFreq s, out;
                fillTest(s, nx);
                ASSERT_TRUE(e.setInput(0, &s));
                ASSERT_TRUE(e.setOutput(0, &s));
                EXPECT_TRUE(e.run());
                EXPECT_EQ(s.getNx(), nx);
                EXPECT_TRUE(sndfix::sameBin(sndfix::bin(s, 0), testBin(0)));
                ASSERT_TRUE(e.setOutput(0, &out));
                EXPECT_TRUE(e.run());
                EXPECT_EQ(out.getNx(), nx);
            }
        }
    }
}

}  // namespace
