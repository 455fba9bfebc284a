#include <gtest/gtest.h>

#include <cmath>
#include <string>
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

TEST(FilterIKernel, CircleAndSineGainsAtOneBin) {
    // Bin (4, 2) of a 16 x 16 spectrum: u = 0.125, v = 0.0625; corners 0.1 on both axes.
    ImgFreq in;
    fillOnes(in, 16, 16);
    FilterI f;
    ImgFreq circle, sine;
    f.applyFilter(in, circle, 0.1f, 0.1f, 0.5f, 0.5f, FilterI::CIRCLE);
    f.applyFilter(in, sine, 0.1f, 0.1f, 0.5f, 0.5f, FilterI::SINE);
    const double pi = 3.14159265358979;
    EXPECT_NEAR(gainAt(in, circle, 4, 2), std::fabs(std::cos(std::hypot(2.5, 1.25))), 1e-5);
    EXPECT_NEAR(gainAt(in, sine, 4, 2),
                std::fabs(std::cos(2 * pi * 1.25) + std::cos(2 * pi * 0.625)), 1e-5);
    EXPECT_NEAR(gainAt(in, sine, -4, 2), gainAt(in, sine, 4, 2), 0.0);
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

TEST(FilterIProcess, KeepOnlyHalves) {
    ImgFreq in;
    fillRandom(in, 9, 6, 11);
    ImgFreq pos, neg;
    runFilter(in, pos, {{"TYPE", "KeepOnly"}, {"KEEPTYPE", "Positive"}});
    runFilter(in, neg, {{"TYPE", "KeepOnly"}, {"KEEPTYPE", "Negative"}});
    forEachBin(in, [&](int x, int y) {
        float r0, i0, rp, ip, rn, in_;
        in.get(x, y, r0, i0);
        pos.get(x, y, rp, ip);
        neg.get(x, y, rn, in_);
        const bool nonNegative = x >= 0;
        EXPECT_EQ(rp, nonNegative ? r0 : 0.0f) << x << ", " << y;
        EXPECT_EQ(ip, nonNegative ? i0 : 0.0f) << x << ", " << y;
        EXPECT_EQ(rn, nonNegative ? 0.0f : r0) << x << ", " << y;
        EXPECT_EQ(in_, nonNegative ? 0.0f : i0) << x << ", " << y;
    });
}

TEST(FilterIKernel, MirrorColumnsGetEqualGains) {
    for (int nx : {8, 9}) {
        ImgFreq in;
        fillOnes(in, nx, 10);
        for (int code = 0; code <= 5; code++) {
            SCOPED_TRACE("nx " + std::to_string(nx) + " shape " + std::to_string(code));
            FilterI f;
            ImgFreq out;
            f.applyFilter(in, out, 0.03f, 0.07f, 0.11f, 0.2f, code);
            for (int y = 0; y <= 5; y++)
                for (int x = 1; x < nx / 2; x++)
                    EXPECT_EQ(gainAt(in, out, x, y), gainAt(in, out, -x, y)) << x << ", " << y;
        }
    }
}

TEST(FilterIKernel, InPlaceEqualsOutOfPlaceAndEverySizeStaysInside) {
    // Odd, even and tiny sizes; in place a bin treated twice would get its gain twice.
    const int sizes[][2] = {{2, 2}, {3, 1}, {5, 3}, {8, 6}, {7, 9}, {2, 1}};
    for (const auto& sz : sizes) {
        ImgFreq in;
        fillRandom(in, sz[0], sz[1], 21);
        for (int code = 0; code <= 6; code++) {
            SCOPED_TRACE(std::to_string(sz[0]) + "x" + std::to_string(sz[1]) + " shape " +
                         std::to_string(code));
            FilterI f;
            ImgFreq out;
            f.applyFilter(in, out, 0.05f, 0.05f, 0.2f, 0.2f, code);
            ImgFreq inPlace(in);
            f.applyFilter(inPlace, inPlace, 0.05f, 0.05f, 0.2f, 0.2f, code);
            imgfix::expectSameBins(out, inPlace);
        }
        FilterI f;
        ImgFreq out, inPlace(in);
        f.keepOnly(in, out, true);
        f.keepOnly(inPlace, inPlace, true);
        imgfix::expectSameBins(out, inPlace);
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
