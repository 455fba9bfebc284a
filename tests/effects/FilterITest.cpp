#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ImageFixtures.h"
#include "effects/FilterI.h"
#include "signal/ImgFreq.h"

using imgfix::fillRandom;
using imgfix::forEachBin;

namespace {

// The gain a bin received: its new real part over its old one (the fixture's parts are
// never 0).
float gainAt(const ImgFreq& before, const ImgFreq& after, int x, int y) {
    float r0, i0, r1, i1;
    before.get(x, y, r0, i0);
    after.get(x, y, r1, i1);
    return r1 / r0;
}

// A spectrum whose every stored bin is (1, -0.5), so the new real part is the gain.
void fillOnes(ImgFreq& s, int nx, int ny) {
    s.setSize(nx, ny);
    forEachBin(s, [&](int x, int y) { s.set(x, y, 1.0f, -0.5f); });
}

// Runs the process in place on a copy of src with the given settings.
void runFilter(const ImgFreq& src, ImgFreq& out,
               const std::vector<std::pair<std::string, std::string>>& set) {
    FilterI f;
    for (const auto& kv : set) {
        for (Par& r : f.pars) {
            if (r.key != kv.first) continue;
            if (r.kind == PAR_CHOICE)
                r.setString(kv.second);
            else
                r.setReal(std::stof(kv.second));
        }
    }
    ImgFreq work(src);
    ASSERT_TRUE(f.setInput(0, &work));
    ASSERT_TRUE(f.setOutput(0, &work));
    ASSERT_TRUE(f.run());
    out.setSize(0, 0);
    out.setSize(work.getNx(), work.getNy());
    forEachBin(work, [&](int x, int y) {
        float re, im;
        work.get(x, y, re, im);
        out.set(x, y, re, im);
    });
    out.setSampleRate(work.getSampleRate());
}

struct Corners {
    float fx1, fy1, fx2, fy2;
};

// The gain of shape `code` at bin (x, y) of an nx x ny spectrum, from the shapes'
// definitions: the column's distance from 0 and the row, each as a fraction of twice the
// size rounded to single precision, and the band corners in order.
float shapeGain(int code, int x, int y, int nx, int ny, Corners c) {
    const double pi = 3.14159265358979;
    const float u = static_cast<float>(std::abs(x) * 0.5 / nx);
    const float v = static_cast<float>(y * 0.5 / ny);
    if (code == FilterI::BPF_SQUARE || code == FilterI::BPF_CORNER) {
        if (c.fx1 > c.fx2) std::swap(c.fx1, c.fx2);
        if (c.fy1 > c.fy2) std::swap(c.fy1, c.fy2);
    }
    const bool inLow = u <= c.fx1 && v <= c.fy1;
    const double qx = 2.0 * static_cast<float>(u / c.fx1);
    const double qy = 2.0 * static_cast<float>(v / c.fy1);
    switch (code) {
    case FilterI::LOWPASS:
        return inLow ? 1.0f : 0.0f;
    case FilterI::HIGHPASS:
        return inLow ? 0.0f : 1.0f;
    case FilterI::BPF_SQUARE:
        return c.fx1 < u && u <= c.fx2 && c.fy1 < v && v <= c.fy2 ? 1.0f : 0.0f;
    case FilterI::BPF_CORNER:
        return u < c.fx2 && v < c.fy2 && !inLow ? 1.0f : 0.0f;
    case FilterI::CIRCLE:
        return std::fabs(static_cast<float>(std::cos(std::sqrt(qx * qx + qy * qy))));
    case FilterI::SINE:
        return std::fabs(static_cast<float>(std::cos(qx * pi) + std::cos(qy * pi)));
    default:
        return 1.0f;
    }
}

// Every stored bin of out is in's bin times the gain of the shape (a width of at least 2,
// so that every stored bin is visited).
void expectShape(const ImgFreq& in, const ImgFreq& out, int code, const Corners& c) {
    ASSERT_GE(in.getNx(), 2);
    ASSERT_EQ(out.getNx(), in.getNx());
    ASSERT_EQ(out.getNy(), in.getNy());
    forEachBin(in, [&](int x, int y) {
        const float g = shapeGain(code, x, y, in.getNx(), in.getNy(), c);
        float r0, i0, r1, i1;
        in.get(x, y, r0, i0);
        out.get(x, y, r1, i1);
        EXPECT_NEAR(r1, g * r0, 1e-6) << x << ", " << y;
        EXPECT_NEAR(i1, g * i0, 1e-6) << x << ", " << y;
    });
}

// KeepOnly: the columns from 0 up, or the negative ones.
void expectHalf(const ImgFreq& in, const ImgFreq& out, bool negative) {
    ASSERT_EQ(out.getNx(), in.getNx());
    ASSERT_EQ(out.getNy(), in.getNy());
    forEachBin(in, [&](int x, int y) {
        const bool kept = (x < 0) == negative;
        float r0, i0, r1, i1;
        in.get(x, y, r0, i0);
        out.get(x, y, r1, i1);
        EXPECT_EQ(r1, kept ? r0 : 0.0f) << x << ", " << y;
        EXPECT_EQ(i1, kept ? i0 : 0.0f) << x << ", " << y;
    });
}

}  // namespace

TEST(FilterIKernel, GainAtTheConstantBinForEachShape) {
    struct Case {
        int code;
        float gain;
    };
    const Case cases[] = {{FilterI::LOWPASS, 1.0f},
                          {FilterI::HIGHPASS, 0.0f},
                          {FilterI::BPF_SQUARE, 0.0f},
                          {FilterI::BPF_CORNER, 0.0f},
                          {FilterI::CIRCLE, 1.0f},
                          {FilterI::SINE, 2.0f},
                          {17, 1.0f}};
    ImgFreq in;
    fillOnes(in, 16, 12);
    for (const Case& c : cases) {
        SCOPED_TRACE("shape " + std::to_string(c.code));
        FilterI f;
        ImgFreq out;
        f.applyFilter(in, out, 0.02f, 0.02f, 0.05f, 0.05f, c.code);
        float re, im;
        out.get(0, 0, re, im);
        EXPECT_EQ(re, c.gain);
        EXPECT_EQ(im, -0.5f * c.gain);
    }
}

TEST(FilterIKernel, CircleAndSineGainsAtSomeBins) {
    // A 16 x 16 spectrum: u = |x| / 32 and v = y / 32; horizontal corner 0.1, vertical 0.05,
    // so each axis has its own scale: 2u / 0.1 = |x| / 1.6 and 2v / 0.05 = y / 0.8.
    ImgFreq in;
    fillOnes(in, 16, 16);
    FilterI f;
    ImgFreq circle, sine;
    f.applyFilter(in, circle, 0.1f, 0.05f, 0.5f, 0.5f, FilterI::CIRCLE);
    f.applyFilter(in, sine, 0.1f, 0.05f, 0.5f, 0.5f, FilterI::SINE);
    const double pi = 3.14159265358979;
    EXPECT_NEAR(gainAt(in, circle, 0, 2), 0.8011, 1e-4);  // |cos 2.5|
    for (const auto& b : {std::make_pair(0, 2), std::make_pair(4, 2), std::make_pair(-3, 5),
                          std::make_pair(6, 0)}) {
        SCOPED_TRACE(std::to_string(b.first) + ", " + std::to_string(b.second));
        const double qx = std::abs(b.first) / 1.6, qy = b.second / 0.8;
        EXPECT_NEAR(gainAt(in, circle, b.first, b.second), std::fabs(std::cos(std::hypot(qx, qy))),
                    1e-5);
        EXPECT_NEAR(gainAt(in, sine, b.first, b.second),
                    std::fabs(std::cos(pi * qx) + std::cos(pi * qy)), 1e-5);
    }
}

TEST(FilterIProcess, CornerFrequencyOnePassesOrStopsEverything) {
    ImgFreq in;
    fillRandom(in, 17, 10, 3);
    ImgFreq low, high;
    runFilter(in, low, {{"FILTERTYPE", "LowPass"}, {"FREQ1", "1"}, {"FREQXY", "1"}});
    runFilter(in, high, {{"FILTERTYPE", "HighPass"}, {"FREQ1", "1"}, {"FREQXY", "1"}});
    imgfix::expectSameBins(low, in);
    forEachBin(high, [&](int x, int y) {
        float re, im;
        high.get(x, y, re, im);
        EXPECT_EQ(std::fabs(re) + std::fabs(im), 0.0f) << x << ", " << y;
    });
}

TEST(FilterIProcess, BandShapesAreSymmetricInTheTwoFrequencies) {
    ImgFreq in;
    fillRandom(in, 64, 48, 5);
    for (const char* shape : {"BPFSquare", "BPFCorner"}) {
        SCOPED_TRACE(shape);
        ImgFreq a, b;
        runFilter(in, a, {{"FILTERTYPE", shape}, {"FREQ1", "0.05"}, {"FREQ2", "0.15"}});
        runFilter(in, b, {{"FILTERTYPE", shape}, {"FREQ1", "0.15"}, {"FREQ2", "0.05"}});
        imgfix::expectSameBins(a, b);
        // The band passes something and stops something.
        int passed = 0, stopped = 0;
        forEachBin(a, [&](int x, int y) {
            float r0, i0, r1, i1;
            in.get(x, y, r0, i0);
            a.get(x, y, r1, i1);
            if (r1 == r0 && i1 == i0) passed++;
            if (r1 == 0 && i1 == 0) stopped++;
        });
        EXPECT_GT(passed, 0);
        EXPECT_GT(stopped, 0);
        EXPECT_EQ(passed + stopped, (64 / 2 + 32) * (48 / 2 + 1));
    }
    // The other shapes read FREQ1 alone.
    for (const char* shape : {"LowPass", "HighPass", "Circle", "Sine"}) {
        SCOPED_TRACE(shape);
        ImgFreq a, b;
        runFilter(in, a, {{"FILTERTYPE", shape}, {"FREQ1", "0.05"}, {"FREQ2", "0.15"}});
        runFilter(in, b, {{"FILTERTYPE", shape}, {"FREQ1", "0.05"}, {"FREQ2", "0.9"}});
        imgfix::expectSameBins(a, b);
    }
}

TEST(FilterIProcess, BandShapesPassTheirRegions) {
    // 64 x 64, corners 0.05 and 0.15 on both axes: u = |x| / 128 and v = y / 128, so the
    // low rectangle is |x|, y <= 6 and the outer one |x|, y <= 19 (19.2 / 128 = 0.15).
    ImgFreq in;
    fillOnes(in, 64, 64);
    ImgFreq square, corner;
    runFilter(in, square, {{"FILTERTYPE", "BPFSquare"}, {"FREQ1", "0.05"}, {"FREQ2", "0.15"}});
    runFilter(in, corner, {{"FILTERTYPE", "BPFCorner"}, {"FREQ1", "0.05"}, {"FREQ2", "0.15"}});
    forEachBin(in, [&](int x, int y) {
        const int ax = std::abs(x);
        const bool inLow = ax <= 6 && y <= 6;
        const bool inOuter = ax <= 19 && y <= 19;
        const bool inBand = ax > 6 && ax <= 19 && y > 6 && y <= 19;
        EXPECT_EQ(gainAt(in, square, x, y), inBand ? 1.0f : 0.0f) << x << ", " << y;
        EXPECT_EQ(gainAt(in, corner, x, y), inOuter && !inLow ? 1.0f : 0.0f) << x << ", " << y;
    });
}

TEST(FilterIProcess, AspectMovesTheCorners) {
    // FREQ1 0.1 with FREQXY 4: horizontal corner 0.05 (|x| <= 6 of 64), vertical 0.2
    // (y <= 25). FREQXY 100 with FREQ1 0.5: horizontal 0.05, vertical 5 clamped to 1, so
    // every row passes.
    struct Case {
        const char* freq1;
        const char* freqxy;
        int maxX;
        int maxY;
    };
    const Case cases[] = {{"0.1", "4", 6, 25},
                          {"0.5", "100", 6, 1000},
                          {"0.5", "0.01", 1000, 6},
                          {"0.1", "1", 12, 12}};
    ImgFreq in;
    fillOnes(in, 64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("FREQ1 ") + c.freq1 + " FREQXY " + c.freqxy);
        ImgFreq out;
        runFilter(in, out, {{"FILTERTYPE", "LowPass"}, {"FREQ1", c.freq1}, {"FREQXY", c.freqxy}});
        forEachBin(in, [&](int x, int y) {
            const bool pass = std::abs(x) <= c.maxX && y <= c.maxY;
            EXPECT_EQ(gainAt(in, out, x, y), pass ? 1.0f : 0.0f) << x << ", " << y;
        });
    }
}

TEST(FilterIProcess, EveryShapeTakesItsCornersFromTheAspect) {
    // An odd width and a different height, and FREQXY away from 1 in both directions, so that
    // each of the four corners sits at its own place: a corner taken on the wrong axis, FREQ2
    // scaled the wrong way or a size taken for the other one moves the band edges. The
    // corners are those of the settings: f / sqrt(FREQXY) across, f * sqrt(FREQXY) down,
    // each rounded to single precision and kept within 0.001..1; the edges fall between the
    // columns and rows (|x| / 82 and y / 48 never equal a corner here).
    struct Case {
        const char* shape;
        int code;
        float freq1, freq2, freqxy;
    };
    const Case cases[] = {
        {"LowPass", FilterI::LOWPASS, 0.05f, 0.14f, 2.0f},
        {"HighPass", FilterI::HIGHPASS, 0.04f, 0.09f, 0.3f},
        {"BPFSquare", FilterI::BPF_SQUARE, 0.05f, 0.14f, 2.0f},
        {"BPFSquare", FilterI::BPF_SQUARE, 0.09f, 0.04f, 0.3f},
        {"BPFCorner", FilterI::BPF_CORNER, 0.05f, 0.14f, 2.0f},
        {"BPFCorner", FilterI::BPF_CORNER, 0.04f, 0.09f, 0.3f},
        {"Circle", FilterI::CIRCLE, 0.05f, 0.14f, 2.0f},
        {"Sine", FilterI::SINE, 0.04f, 0.09f, 0.3f},
    };
    ImgFreq in;
    fillRandom(in, 41, 24, 23);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shape) + " FREQXY " + std::to_string(c.freqxy));
        const float r = static_cast<float>(std::sqrt(static_cast<double>(c.freqxy)));
        auto corner = [](float f) { return std::min(std::max(f, 0.001f), 1.0f); };
        const Corners k = {corner(c.freq1 / r), corner(c.freq1 * r), corner(c.freq2 / r),
                           corner(c.freq2 * r)};
        ImgFreq out;
        runFilter(in, out,
                  {{"FILTERTYPE", c.shape},
                   {"FREQ1", std::to_string(c.freq1)},
                   {"FREQ2", std::to_string(c.freq2)},
                   {"FREQXY", std::to_string(c.freqxy)}});
        expectShape(in, out, c.code, k);
    }
}

TEST(FilterIProcess, KeepOnlyHalves) {
    ImgFreq in;
    fillRandom(in, 9, 6, 11);
    ImgFreq pos, neg;
    runFilter(in, pos, {{"TYPE", "KeepOnly"}, {"KEEPTYPE", "Positive"}});
    runFilter(in, neg, {{"TYPE", "KeepOnly"}, {"KEEPTYPE", "Negative"}});
    expectHalf(in, pos, false);
    expectHalf(in, neg, true);
}

TEST(FilterIKernel, EveryBinGetsItsShapesGainInPlaceAndOutOfPlace) {
    // Odd, even and tiny sizes, corners that differ on the two axes; a bin (x, y) and its
    // mirror (-x, y) have the same gain; in place a bin treated twice would get its gain
    // twice.
    const int sizes[][2] = {{2, 2}, {3, 1}, {5, 3}, {8, 6}, {7, 9}, {2, 1}, {8, 10}, {9, 10}};
    const Corners corners[] = {{0.05f, 0.05f, 0.2f, 0.2f}, {0.03f, 0.07f, 0.11f, 0.2f},
                               {0.11f, 0.2f, 0.03f, 0.07f}};
    for (const auto& sz : sizes) {
        ImgFreq in;
        fillRandom(in, sz[0], sz[1], 21);
        for (const Corners& c : corners) {
            for (int code = 0; code <= 6; code++) {
                SCOPED_TRACE(std::to_string(sz[0]) + "x" + std::to_string(sz[1]) + " shape " +
                             std::to_string(code) + " corners " + std::to_string(c.fx1) + ", " +
                             std::to_string(c.fy1));
                FilterI f;
                ImgFreq out;
                f.applyFilter(in, out, c.fx1, c.fy1, c.fx2, c.fy2, code);
                expectShape(in, out, code, c);
                ImgFreq inPlace(in);
                f.applyFilter(inPlace, inPlace, c.fx1, c.fy1, c.fx2, c.fy2, code);
                expectShape(in, inPlace, code, c);
            }
        }
        for (bool negative : {false, true}) {
            FilterI f;
            ImgFreq out, inPlace(in);
            f.keepOnly(in, out, negative);
            expectHalf(in, out, negative);
            f.keepOnly(inPlace, inPlace, negative);
            expectHalf(in, inPlace, negative);
        }
    }
}

TEST(FilterIKernel, WidthOneAndEmptySpectra) {
    // A width of 1 stores only column -1, which the visit never reaches.
    ImgFreq in;
    fillRandom(in, 1, 4, 2);
    FilterI f;
    ImgFreq inPlace(in), out;
    f.applyFilter(inPlace, inPlace, 0.001f, 0.001f, 0.001f, 0.001f, FilterI::HIGHPASS);
    imgfix::expectSameBins(inPlace, in);
    f.applyFilter(in, out, 0.001f, 0.001f, 0.001f, 0.001f, FilterI::HIGHPASS);
    forEachBin(out, [&](int x, int y) {
        float re, im;
        out.get(x, y, re, im);
        EXPECT_EQ(re, 0.0f);
        EXPECT_EQ(im, 0.0f);
    });

    for (const auto& sz : {std::make_pair(0, 0), std::make_pair(0, 5), std::make_pair(6, 0)}) {
        ImgFreq empty(sz.first, sz.second);
        ImgFreq dst;
        fillRandom(dst, 4, 4, 1);
        f.applyFilter(empty, dst, 0.1f, 0.1f, 0.2f, 0.2f, FilterI::SINE);
        EXPECT_EQ(dst.getNx(), sz.first);
        EXPECT_EQ(dst.getNy(), sz.second);
        f.keepOnly(empty, empty, false);
        EXPECT_EQ(empty.getNx(), sz.first);
    }
}

TEST(FilterIProcess, UnknownTextsFilterAsLowPassAndCopyTheRate) {
    ImgFreq in;
    fillRandom(in, 16, 16, 8);
    in.setSampleRate(12345);
    ImgFreq odd, low;
    runFilter(in, odd, {{"TYPE", "Whatever"}, {"FILTERTYPE", "Nothing"}, {"FREQ1", "0.1"}});
    runFilter(in, low, {{"FILTERTYPE", "LowPass"}, {"FREQ1", "0.1"}});
    imgfix::expectSameBins(odd, low);
    EXPECT_EQ(odd.getSampleRate(), 12345);

    // Out of place through the slots: the output takes the input's size and rate, the input
    // stays as it was.
    FilterI f;
    ImgFreq src(in), dst;
    ASSERT_TRUE(f.setInput(0, &src));
    ASSERT_TRUE(f.setOutput(0, &dst));
    ASSERT_TRUE(f.run());
    EXPECT_EQ(dst.getSampleRate(), 12345);
    EXPECT_EQ(dst.getNx(), 16);
    imgfix::expectSameBins(src, in);
}
