/*
 * Checks an effect that alters the phases of an image spectrum's bins and keeps their magnitudes.
 * The earlier tests go through runPhase, which sets parameters by key and runs the effect with one
 * spectrum as both input and output; the image tests put the forward transform before it and the
 * inverse after it, then compare pixels. The last three tests skip the parameters and call
 * changePhase for a single bin or changePhases for a whole spectrum. A run in place overwrites its
 * input, so tests that need the old bins keep a second spectrum.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "effects/PhaseChangeI.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"

using imgfix::fillRandom;
using imgfix::forEachBin;
using imgfix::wrap;

namespace {

// The value is text for numbers too; runPhase converts it according to the kind of the parameter
// it lands on.
struct Setting {
    std::string key;
    std::string value;
};

// Runs the effect on spectrum s in place, as the image flow does.
void runPhase(ImgFreq& s, const std::vector<Setting>& settings) {
    // A fresh effect for each call, so a parameter not named in settings has its default and
    // nothing carries over from an earlier run.
    PhaseChangeI p;
    for (const Setting& kv : settings)
        for (Par& r : p.pars)
            if (r.key == kv.key) {
                // Choices take the text as it stands. Other kinds go through std::stof, which
                // throws if the text does not start with a number.
                if (r.kind == PAR_CHOICE)
                    r.setString(kv.value);
                else
                    r.setReal(std::stof(kv.value));
            }
    // A failed ASSERT returns from this helper only; the calling test goes on with s as it is.
    ASSERT_TRUE(p.setInput(0, &s));
    ASSERT_TRUE(p.setOutput(0, &s));
    ASSERT_TRUE(p.run());
}

// An image through the forward transform, the effect and the inverse.
void throughEffect(const Img& in, Img& out, const std::vector<Setting>& settings) {
    ImgFreq s;
    imgfix::toSpectrum(in, s);
    runPhase(s, settings);
    imgfix::toImage(s, out);
}

float magnitude(const ImgFreq& s, int x, int y) {
    float re, im;
    s.get(x, y, re, im);
    return std::hypot(re, im);
}

}  // namespace

// Negating all phases conjugates the spectrum, and for a real image that mirrors both axes about
// pixel (0, 0). With nx = 5, column 1 lands on column 4 while column 0 stays: nx - 0 = 5 is one
// past the end, so wrap has to bring it back to 0.
TEST(PhaseChangeIImage, ReverseIsThePointReflection) {
    const int sizes[][2] = {{8, 8}, {6, 4}, {5, 7}, {4, 9}, {2, 3}};
    for (const auto& sz : sizes) {
        const int nx = sz[0], ny = sz[1];
        SCOPED_TRACE(std::to_string(nx) + "x" + std::to_string(ny));
        Img in, out;
        fillRandom(in, nx, ny, 7);
        throughEffect(in, out, {{"TYPEPHASE", "Reverse"}});
        ASSERT_EQ(out.getNx(), nx);
        ASSERT_EQ(out.getNy(), ny);
        for (int j = 0; j < ny; j++)
            for (int i = 0; i < nx; i++)
                EXPECT_NEAR(out.get(wrap(nx - i, nx), wrap(ny - j, ny)), in.get(i, j), 1e-5)
                    << i << ", " << j;
    }
}

TEST(PhaseChangeIImage, LinearWithWholePixelsMovesCircularly) {
    struct Case {
        int nx, ny;
        double amount;
        double angle;
        int sx, sy;  // pixel (i, j) moves to (i + sx, j + sy)
    };
    // The shifts follow sx = amount * sin(angle) * nx and sy = amount * cos(angle) * ny. The third
    // case gives sqrt(2)/8 * sqrt(1/2) * 8 = 1 on both axes; the last gives 8 rows of 8, a full
    // circle, so nothing moves. A new case needs whole results, since a fractional shift would
    // blend neighbouring pixels.
    const Case cases[] = {
        {8, 6, 2.0 / 6, 0, 0, 2}, {8, 8, 3.0 / 8, 90, 3, 0}, {8, 8, std::sqrt(2.0) / 8, 45, 1, 1},
        {4, 8, 0.25, -90, -1, 0}, {6, 10, 0.5, 0, 0, 5},     {16, 4, 0.125, 90, 2, 0},
        {8, 8, 1.0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + " angle " +
                     std::to_string(c.angle));
        Img in, out;
        fillRandom(in, c.nx, c.ny, 9);
        // std::to_string keeps six decimals, so 2.0 / 6 arrives as 0.333333 and the shift is
        // 1.999998 rows. The tolerance below has to cover that as well as the transforms.
        throughEffect(in, out,
                      {{"TYPEPHASE", "Linear"},
                       {"PHAMOUNTLIN", std::to_string(c.amount)},
                       {"PHANGLELIN", std::to_string(c.angle)}});
        for (int j = 0; j < c.ny; j++)
            for (int i = 0; i < c.nx; i++)
                EXPECT_NEAR(out.get(wrap(i + c.sx, c.nx), wrap(j + c.sy, c.ny)), in.get(i, j), 1e-4)
                    << i << ", " << j;
    }
}

TEST(PhaseChangeISpectrum, MultiplyByZeroLeavesTheMagnitudes) {
    ImgFreq s, orig;
    fillRandom(s, 9, 8, 4);
    // The reference is a second fill with equal arguments, so the test relies on fillRandom
    // repeating its values.
    fillRandom(orig, 9, 8, 4);
    runPhase(s, {{"TYPEPHASE", "Multiply"}, {"PHAMOUNTMUL", "0"}});
    forEachBin(s, [&](int x, int y) {
        float re, im;
        s.get(x, y, re, im);
        // Phase 0 puts the whole bin on the positive real axis, so re itself, sign included, must
        // equal the old magnitude. The imaginary part is compared exactly because sin(0) is
        // exactly 0.
        EXPECT_NEAR(re, magnitude(orig, x, y), 1e-6) << x << ", " << y;
        EXPECT_EQ(im, 0.0f) << x << ", " << y;
    });
}

TEST(PhaseChangeISpectrum, EveryRuleKeepsMagnitudesAndZeroBins) {
    const std::vector<std::vector<Setting>> rules = {
        {{"TYPEPHASE", "Add"}, {"PHAMOUNTADD", "1.3"}},
        {{"TYPEPHASE", "Multiply"}, {"PHAMOUNTMUL", "3.7"}},
        {{"TYPEPHASE", "Randomize"}, {"PHAMOUNTRAND", "1"}},
        {{"TYPEPHASE", "Amplitude"}, {"PHAMOUNTAMP", "55"}},
        {{"TYPEPHASE", "Reverse"}},
        {{"TYPEPHASE", "Linear"}, {"PHAMOUNTLIN", "0.37"}, {"PHANGLELIN", "33"}},
        {{"TYPEPHASE", "Power"}, {"PHAMOUNTPOW", "0.5"}, {"PHANGLEPOW", "-120"}, {"PHPOWPOW", "3"}},
        {{"TYPEPHASE", "NoSuchRule"}},
    };
    for (const auto& rule : rules) {
        // The trace label reads the first setting, so TYPEPHASE must stay first in each rule.
        SCOPED_TRACE(rule[0].value);
        ImgFreq orig;
        fillRandom(orig, 7, 6, 13);
        // Every third bin silent.
        int n = 0;
        forEachBin(orig, [&](int x, int y) {
            if (n++ % 3 == 0) orig.set(x, y, 0.0f, 0.0f);
        });
        // Copied after the silencing, so both spectra have the same zero bins and orig still holds
        // the old magnitudes after the run.
        ImgFreq s(orig);
        runPhase(s, rule);
        forEachBin(s, [&](int x, int y) {
            const float m = magnitude(orig, x, y);
            // A silent bin has no magnitude to turn, so it must stay exactly 0 whatever phase the
            // rule works out.
            if (m == 0.0f) {
                float re, im;
                s.get(x, y, re, im);
                EXPECT_EQ(re, 0.0f) << x << ", " << y;
                EXPECT_EQ(im, 0.0f) << x << ", " << y;
            } else {
                EXPECT_NEAR(magnitude(s, x, y), m, 2e-6) << x << ", " << y;
            }
        });
    }
}

TEST(PhaseChangeISpectrum, NeutralAmountsReproduceTheSpectrum) {
    // Up to the rounding of the trip to polar form and back; Randomize with amount 0 still
    // takes its draws, and Linear with amount 1 at angle 0 adds whole turns only.
    const std::vector<std::vector<Setting>> neutral = {
        {{"TYPEPHASE", "Add"}, {"PHAMOUNTADD", "0"}},
        {{"TYPEPHASE", "Multiply"}, {"PHAMOUNTMUL", "1"}},
        {{"TYPEPHASE", "Randomize"}, {"PHAMOUNTRAND", "0"}},
        {{"TYPEPHASE", "Amplitude"}, {"PHAMOUNTAMP", "0"}},
        {{"TYPEPHASE", "Linear"}, {"PHAMOUNTLIN", "0"}, {"PHANGLELIN", "70"}},
        {{"TYPEPHASE", "Linear"}, {"PHAMOUNTLIN", "1"}, {"PHANGLELIN", "0"}},
        {{"TYPEPHASE", "Power"}, {"PHAMOUNTPOW", "0"}},
    };
    for (const auto& rule : neutral) {
        // Reads two settings, so an entry in neutral needs at least two; a lone TYPEPHASE would
        // index past the end.
        SCOPED_TRACE(rule[0].value + " " + rule[1].value);
        ImgFreq orig, s;
        fillRandom(orig, 8, 7, 19);
        fillRandom(s, 8, 7, 19);
        runPhase(s, rule);
        // Real and imaginary parts are compared rather than phases, because phases that differ by
        // whole turns stand for the same bin.
        forEachBin(s, [&](int x, int y) {
            float r0, i0, r1, i1;
            orig.get(x, y, r0, i0);
            s.get(x, y, r1, i1);
            // Linear with amount 1 adds up to 2 pi * 7 in single precision.
            EXPECT_NEAR(r1, r0, 2e-5) << x << ", " << y;
            EXPECT_NEAR(i1, i0, 2e-5) << x << ", " << y;
        });
    }
}

TEST(PhaseChangeISpectrum, AddAndAmplitudeTurnByTheirAmounts) {
    // Bin (1, 1) is the strongest (magnitude 2), bin (2, 1) half as strong.
    ImgFreq s(8, 8);
    s.set(1, 1, 2.0f, 0.0f);
    // Purely imaginary, so this bin starts at phase pi/2 while bin (1, 1) starts at 0.
    s.set(2, 1, 0.0f, 1.0f);
    ImgFreq amp(s), add(s);
    runPhase(amp, {{"TYPEPHASE", "Amplitude"}, {"PHAMOUNTAMP", "0.125"}});  // +pi/4 at the top
    runPhase(add, {{"TYPEPHASE", "Add"}, {"PHAMOUNTADD", "-0.5"}});
    const double pi = 3.14159265358979;
    float re, im;
    amp.get(1, 1, re, im);
    EXPECT_NEAR(std::atan2(im, re), pi / 4, 1e-6);
    // The turn scales with magnitude over the peak: 2 * 0.125 * 0.5 * pi = pi/8, added to the
    // starting pi/2.
    amp.get(2, 1, re, im);
    EXPECT_NEAR(std::atan2(im, re), pi / 2 + pi / 8, 1e-6);
    add.get(1, 1, re, im);
    EXPECT_NEAR(std::atan2(im, re), -0.5, 1e-6);
    add.get(2, 1, re, im);
    EXPECT_NEAR(std::atan2(im, re), pi / 2 - 0.5, 1e-6);
}

TEST(PhaseChangeISpectrum, PowerAddsTheSquaredIndexTerms) {
    // PHPOWPOW 1: phase += |x|/nx * x * kx + y/ny * y * ky; at angle 0, kx = 0 and
    // ky = 100 * amount.
    ImgFreq s(16, 16);
    s.set(3, 2, 1.0f, 0.0f);
    // With y = 0 and kx = 0 neither term adds anything. If the axes were swapped, this bin would
    // turn by 3/16 * -3 * 1 = -0.5625.
    s.set(-3, 0, 1.0f, 0.0f);
    runPhase(s, {{"TYPEPHASE", "Power"}, {"PHAMOUNTPOW", "0.01"}, {"PHANGLEPOW", "0"}});
    float re, im;
    s.get(3, 2, re, im);
    // 0.125 * 2 * 1 = 0.25; the x term of this bin drops out because kx is 0.
    const double want = 2.0 / 16 * 2 * (100 * 0.01f);
    EXPECT_NEAR(std::atan2(im, re), want, 1e-6);
    s.get(-3, 0, re, im);
    EXPECT_NEAR(std::atan2(im, re), 0.0, 1e-6);
}

// One bin's rule with the fields amount 0.7, kx 0.3, ky -1.1 and power 2, each value
// worked by hand: a bin at column -3, row 2 of an 8 by 8 spectrum (fx -0.375, fy 0.25),
// phase 0.5, relative magnitude 0.5, draw 0.75.
TEST(PhaseChangeISpectrum, EachRuleOfOneBin) {
    const double pi = 3.14159265358979;
    struct Case {
        int rule;
        double want;
    };
    // The sums come to 1.2 for Add, 0.35 for Multiply, about 2.699 for Randomize and Amplitude,
    // -2.6 for Linear and about 0.236 for Power. Code 7 is none of the named rules and must leave
    // the phase at 0.5.
    const Case cases[] = {
        {PhaseChangeI::ADD, 0.5 + 0.7},
        {PhaseChangeI::MULTIPLY, 0.5 * 0.7},
        {PhaseChangeI::RANDOMIZE, 0.5 + 0.7 * pi},             // (0.75 - 0.5) * 2 * 0.7 * 2 * pi
        {PhaseChangeI::AMPLITUDE, 0.5 + 0.7 * pi},             // 2 * 0.7 * 0.5 * pi
        {PhaseChangeI::REVERSE, -0.5},
        {PhaseChangeI::LINEAR, -3 * 0.3 + 2 * -1.1 + 0.5},      // x kx + y ky
        {PhaseChangeI::POWER, 0.0625 * -2.2 + 0.140625 * -0.9 + 0.5},  // fy^2 y ky + fx^2 x kx
        {7, 0.5},
    };
    PhaseChangeI p;
    // Setting the fields directly keeps the angle parameters out of it, so only the formulas are
    // under test.
    p.amount = 0.7f;
    p.kx = 0.3f;
    p.ky = -1.1f;
    p.power = 2.0f;
    for (const Case& c : cases) {
        // changePhase rewrites its argument, so each case needs a new starting phase.
        float phase = 0.5f;
        // After the phase come the relative magnitude, the random draw, fx, fy and the signed
        // column and row.
        p.changePhase(c.rule, phase, 0.5f, 0.75f, -0.375f, 0.25f, -3, 2);
        EXPECT_NEAR(phase, c.want, 1e-6) << "rule " << c.rule;
    }
    // Reverse flips the sign bit, so a phase of 0 becomes -0.
    float zero = 0.0f;
    // An equality check could not tell -0 from 0, and computing 0 - phase would give +0; hence the
    // look at the sign bit.
    p.changePhase(PhaseChangeI::REVERSE, zero, 0.5f, 0.75f, 0.0f, 0.0f, 0, 0);
    EXPECT_TRUE(std::signbit(zero));
}

// The pass hands every stored bin its own signed indices and frequencies: each bin, at a
// column of either sign, in place and out of place, turns by the rule's formula.
TEST(PhaseChangeISpectrum, EveryBinTurnsByItsOwnIndices) {
    const int sizes[][2] = {{2, 2}, {5, 3}, {8, 6}, {7, 9}};
    // turn returns the complete new phase, not the amount added to the old one.
    struct Rule {
        int code;
        std::function<double(double p, int x, int y, double fx, double fy)> turn;
    };
    // The constants in these lambdas repeat the amount, kx, ky and power set on p below, so the
    // two must change together.
    const std::vector<Rule> rules = {
        {PhaseChangeI::MULTIPLY, [](double p, int, int, double, double) { return 0.7 * p; }},
        {PhaseChangeI::REVERSE, [](double p, int, int, double, double) { return -p; }},
        {PhaseChangeI::LINEAR,
         [](double p, int x, int y, double, double) { return p + 0.3 * x - 1.1 * y; }},
        {PhaseChangeI::POWER,
         [](double p, int x, int y, double fx, double fy) {
             // Squaring removes the sign of fx, so the direction comes from x alone: at x = -3, nx
             // = 8 the term is 0.140625 * 0.3 * -3, about -0.127.
             return p + fx * fx * 0.3 * x - fy * fy * 1.1 * y;
         }},
    };
    for (const auto& sz : sizes) {
        const int nx = sz[0], ny = sz[1];
        ImgFreq in;
        fillRandom(in, nx, ny, 17);
        for (const Rule& r : rules) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(std::to_string(nx) + "x" + std::to_string(ny) + " rule " +
                             std::to_string(r.code) + (inPlace ? " in place" : ""));
                PhaseChangeI p;
                p.amount = 0.7f;
                p.kx = 0.3f;
                p.ky = -1.1f;
                p.power = 2.0f;
                // out starts without a size, so changePhases must give it one; same is a copy,
                // which leaves in intact as the reference for both modes.
                ImgFreq out, same(in);
                ImgFreq& got = inPlace ? same : out;
                p.changePhases(inPlace ? same : in, got, r.code);
                forEachBin(in, [&](int x, int y) {
                    float re, im;
                    in.get(x, y, re, im);
                    const std::complex<double> b(re, im);
                    // The casts come before the division because in int -3 / 8 would be 0.
                    const double q = r.turn(std::arg(b), x, y, static_cast<double>(x) / nx,
                                            static_cast<double>(y) / ny);
                    // q may lie outside -pi .. pi; going back to real and imaginary parts makes
                    // wrapping it unnecessary.
                    const std::complex<double> want = std::polar(std::abs(b), q);
                    got.get(x, y, re, im);
                    EXPECT_NEAR(re, want.real(), 1e-5) << x << ", " << y;
                    EXPECT_NEAR(im, want.imag(), 1e-5) << x << ", " << y;
                });
            }
        }
    }
}

// A spectrum of width 1 gets no phase change: Reverse in place must leave its bins as they were,
// and out of place the result holds only zeros.
TEST(PhaseChangeISpectrum, WidthOneAndEmptySpectra) {
    ImgFreq in;
    fillRandom(in, 1, 6, 2);
    PhaseChangeI p;
    ImgFreq inPlace(in), out;
    p.changePhases(inPlace, inPlace, PhaseChangeI::REVERSE);
    imgfix::expectSameBins(inPlace, in);
    p.changePhases(in, out, PhaseChangeI::REVERSE);
    forEachBin(out, [&](int x, int y) { EXPECT_EQ(magnitude(out, x, y), 0.0f); });

    for (const auto& sz : {std::make_pair(0, 0), std::make_pair(0, 3), std::make_pair(4, 0)}) {
        // dst begins as a filled 4 by 4 spectrum, so matching sizes afterwards show that an empty
        // input still resizes the output.
        ImgFreq empty(sz.first, sz.second), dst;
        fillRandom(dst, 4, 4, 1);
        p.changePhases(empty, dst, PhaseChangeI::RANDOMIZE);
        EXPECT_EQ(dst.getNx(), sz.first);
        EXPECT_EQ(dst.getNy(), sz.second);
    }
}
