#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundSpectrumFixtures.h"
#include "effects/TranslateS.h"
#include "signal/SndFreq.h"

using sndfix::Bin;
using sndfix::traced;

namespace {

const int NX = 64;  // bins 0 .. 32
const int H = NX / 2;

// What a result bin should hold: the traced bin `from` of the input, conjugated or not;
// from = -1 is the zero bin, conjugated or not. Bin 0 only ever takes a real part.
struct Src {
    int from;
    bool conj;
};

Bin expected(int k, const Src& s) {
    Bin v = s.from < 0 ? Bin(0.0f, 0.0f) : traced(s.from);
    if (s.from == 0) v = Bin(v.real(), 0.0f);  // as stored: bin 0 has no imaginary part
    if (s.conj) v = Bin(v.real(), -v.imag());
    if (k == 0) v = Bin(v.real(), 0.0f);
    return v;
}

// The identity table with changes; bin H of an out-of-place result is 0 unless listed.
std::vector<Src> table(bool inPlace) {
    std::vector<Src> t;
    for (int k = 0; k <= H; k++) t.push_back({k, false});
    if (!inPlace) t[H] = {-1, false};
    return t;
}

void expectTable(const SndFreq& out, const std::vector<Src>& want) {
    ASSERT_EQ(out.getNx(), NX);
    for (int k = 0; k <= H; k++)
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(out, k), expected(k, want[k]))) << "bin " << k;
}

void fillTraced(SndFreq& s, int rate = 44100) {
    sndfix::fill(s, NX, rate, traced);
}

// Runs a kernel in place (on a traced spectrum) or out of place (traced input, an output
// that held something else).
template <class Kernel>
void runKernel(bool inPlace, SndFreq& result, Kernel kernel) {
    if (inPlace) {
        fillTraced(result);
        kernel(result, result);
    } else {
        SndFreq in;
        fillTraced(in);
        sndfix::fill(result, 10, 44100, [](int) { return Bin(7.0f, 7.0f); });
        kernel(in, result);
    }
}

class TranslateKernels : public testing::TestWithParam<bool> {};

TEST_P(TranslateKernels, ShiftUpByThreeBins) {
    const bool inPlace = GetParam();
    SndFreq s;
    runKernel(inPlace, s, [](const SndFreq& in, SndFreq& out) { TranslateS::shiftUp(in, out, 3); });
    std::vector<Src> t = table(inPlace);
    for (int k = 3; k < H; k++) t[k] = {k - 3, false};
    for (int k = 0; k < 3; k++) t[k] = {-1, false};
    expectTable(s, t);
}

TEST_P(TranslateKernels, ShiftDownByThreeBins) {
    const bool inPlace = GetParam();
    SndFreq s;
    runKernel(inPlace, s,
              [](const SndFreq& in, SndFreq& out) { TranslateS::shiftDown(in, out, 3); });
    std::vector<Src> t = table(inPlace);
    for (int k = 0; k <= 28; k++) t[k] = {k + 3, false};  // bin 0 takes the real part only
    t[29] = {H, false};                                    // a copy of the last bin
    t[30] = t[31] = {-1, false};
    expectTable(s, t);
}

TEST_P(TranslateKernels, ShiftsOfHalfTheSizeOrMore) {
    const bool inPlace = GetParam();
    for (int b : {H, H + 8, 1 << 30}) {
        SCOPED_TRACE("shift " + std::to_string(b));
        SndFreq up;
        runKernel(inPlace, up, [b](const SndFreq& in, SndFreq& out) { TranslateS::shiftUp(in, out, b); });
        std::vector<Src> zeros = table(inPlace);
        for (int k = 0; k < H; k++) zeros[k] = {-1, false};
        expectTable(up, zeros);

        SndFreq down;
        runKernel(inPlace, down,
                  [b](const SndFreq& in, SndFreq& out) { TranslateS::shiftDown(in, out, b); });
        std::vector<Src> t = zeros;
        if (b == H) t[0] = {H, false};  // exactly H brings the real part of bin H to bin 0
        expectTable(down, t);
    }
}

TEST_P(TranslateKernels, MirrorWideBandReachingAboveTheHeldBins) {
    const bool inPlace = GetParam();
    SndFreq s;
    runKernel(inPlace, s, [](const SndFreq& in, SndFreq& out) { TranslateS::mirror(in, out, 20, 40); });
    std::vector<Src> t = table(inPlace);
    // Partners above bin 32 read as zero and the writes there are dropped.
    for (int k = 20; k <= 27; k++) t[k] = {-1, true};
    for (int k = 28; k <= 32; k++) t[k] = {60 - k, true};
    if (inPlace) t[30] = {30, false};  // the middle bin is not exchanged
    expectTable(s, t);
}

TEST_P(TranslateKernels, MirrorAllEightToSixteen) {
    const bool inPlace = GetParam();
    SndFreq s;
    runKernel(inPlace, s,
              [](const SndFreq& in, SndFreq& out) { TranslateS::mirrorAll(in, out, 8, 16); });
    std::vector<Src> t = table(inPlace);
    // Bands 0..8, 8..16, 16..24, 24..32: every bin takes its partner within its band, the
    // upper band deciding for a shared edge.
    for (int k = 0; k < H; k++) {
        const int c = k / 8 * 8;
        t[k] = {2 * c + 8 - k, true};
    }
    if (inPlace) {
        // The middle bins stay, and the bottom bin travels up to the top, conjugated once
        // per band (four times).
        for (int c : {0, 8, 16, 24}) t[c + 4] = {c + 4, false};
        t[H] = {0, false};
    } else {
        t[H] = {24, true};
    }
    expectTable(s, t);
}

INSTANTIATE_TEST_SUITE_P(InPlaceAndOutOfPlace, TranslateKernels, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("InPlace") : std::string("OutOfPlace");
                         });

TEST(TranslateMirror, InPlaceKeepsTheMiddleBins) {
    struct Case {
        int b1, b2;
        std::vector<int> kept;
    };
    for (const Case& c : {Case{8, 13, {10, 11}}, Case{8, 12, {10}}, Case{13, 8, {10, 11}},
                          Case{12, 8, {10}}}) {
        SCOPED_TRACE(std::to_string(c.b1) + ".." + std::to_string(c.b2));
        SndFreq s;
        fillTraced(s);
        TranslateS::mirror(s, s, c.b1, c.b2);
        std::vector<Src> t = table(true);
        const int lo = std::min(c.b1, c.b2), hi = std::max(c.b1, c.b2);
        for (int k = lo; k <= hi; k++) t[k] = {lo + hi - k, true};
        for (int k : c.kept) t[k] = {k, false};
        expectTable(s, t);
    }
}

TEST(TranslateMirror, OutOfPlaceReversesTheWholeBandAndCopiesTheRest) {
    SndFreq in, out;
    fillTraced(in);
    TranslateS::mirror(in, out, 13, 8);
    std::vector<Src> t = table(false);
    for (int k = 8; k <= 13; k++) t[k] = {21 - k, true};
    expectTable(out, t);
}

TEST(TranslateMirror, BandsOfWidthZeroOrOneChangeNothing) {
    for (auto band : {std::pair<int, int>{8, 8}, {8, 9}, {9, 8}}) {
        SndFreq s;
        fillTraced(s);
        TranslateS::mirror(s, s, band.first, band.second);
        TranslateS::mirrorAll(s, s, band.first, band.second);
        expectTable(s, table(true));

        // Out of place the output is not even resized.
        SndFreq in, out;
        fillTraced(in);
        out.setNx(10);
        TranslateS::mirror(in, out, band.first, band.second);
        EXPECT_EQ(out.getNx(), 10);
        TranslateS::mirrorAll(in, out, band.first, band.second);
        EXPECT_EQ(out.getNx(), 10);
    }
}

TEST(TranslateMirrorAll, NarrowBandsChangeNothingInPlaceWhereMirrorExchanges) {
    for (auto band : {std::pair<int, int>{8, 10}, {9, 12}}) {
        SndFreq all, one;
        fillTraced(all);
        fillTraced(one);
        TranslateS::mirrorAll(all, all, band.first, band.second);
        expectTable(all, table(true));

        TranslateS::mirror(one, one, band.first, band.second);
        std::vector<Src> t = table(true);
        t[band.first] = {band.second, true};
        t[band.second] = {band.first, true};
        expectTable(one, t);
    }
}

TEST(TranslateMirrorAll, BandsEndBelowTheLastBin) {
    SndFreq s;
    fillTraced(s);
    TranslateS::mirrorAll(s, s, 10, 20);
    // Bands 0..10, 10..20, 20..30; bins 31 and 32 are not touched.
    std::vector<Src> t = table(true);
    for (int k = 0; k < 30; k++) {
        const int c = k / 10 * 10;
        t[k] = {2 * c + 10 - k, true};
    }
    for (int c : {0, 10, 20}) t[c + 5] = {c + 5, false};
    t[30] = {0, true};  // crossed three bands
    expectTable(s, t);
}

TEST(TranslateMirrorAll, OnlyTheFirstBandWhenTwoWidthsExceedTheSize) {
    SndFreq s;
    fillTraced(s);
    TranslateS::mirrorAll(s, s, 5, 40);
    std::vector<Src> t = table(true);
    t[0] = {5, true};
    t[5] = {0, true};
    t[1] = {4, true};
    t[4] = {1, true};
    expectTable(s, t);
}

// Through the process: the bin numbers from the frequencies and the sample rate.
struct ProcessCase {
    std::string type;
    float freq1, freq2;
    int rate;
};

TEST(TranslateProcess, FrequenciesBelowOneBinOrNoRateMoveNothing) {
    for (const ProcessCase& c :
         {ProcessCase{"ShiftUp", 0.01f, 2000, 44100}, ProcessCase{"ShiftDown", 0.01f, 2000, 44100},
          ProcessCase{"Mirror", 0.01f, 0.01f, 44100}, ProcessCase{"ShiftUp", 5000, 9000, 0},
          ProcessCase{"ShiftDown", 5000, 9000, -44100}, ProcessCase{"Mirror", 5000, 9000, 0},
          ProcessCase{"MirrorAll", 5000, 9000, -1}, ProcessCase{"Nothing", 5000, 9000, 44100}}) {
        SCOPED_TRACE(c.type + " at rate " + std::to_string(c.rate));
        TranslateS t;
        t.pars.front().setString(c.type);
        for (Par& p : t.pars) {
            if (p.key == "FREQ1") p.setReal(c.freq1);
            if (p.key == "FREQ2") p.setReal(c.freq2);
        }
        SndFreq s;
        fillTraced(s, c.rate);
        ASSERT_TRUE(t.setInput(0, &s));
        ASSERT_TRUE(t.setOutput(0, &s));
        EXPECT_TRUE(t.run());
        expectTable(s, table(true));
        EXPECT_EQ(s.getSampleRate(), c.rate);
    }
}

TEST(TranslateProcess, BinNumbersAreTheBinsAtOrBelowTheFrequencies) {
    EXPECT_EQ(TranslateS::binOf(1000.0f, 44100, 44100), 1000);
    EXPECT_EQ(TranslateS::binOf(300.0f, 44100, 44100), 299);  // 299.99999 truncated
    EXPECT_EQ(TranslateS::binOf(2000.0f, 64, 44100), 2);
    EXPECT_EQ(TranslateS::binOf(22050.0f, 64, 44100), 32);
    EXPECT_EQ(TranslateS::binOf(22050.0f, 64, 8000), 176);  // above the held bins
    EXPECT_EQ(TranslateS::binOf(500.0f, 0, 44100), 0);
    EXPECT_EQ(TranslateS::binOf(22050.0f, 2147483647, 1), 1 << 30);  // kept within int
}

TEST(TranslateProcess, ShiftUpOutOfPlaceTakesTheRateAndSize) {
    TranslateS t;
    for (Par& p : t.pars)
        if (p.key == "FREQ1") p.setReal(3 * 44100.0f / NX + 1.0f);  // 3 bins and a bit
    SndFreq in, out;
    fillTraced(in);
    out.setSampleRate(8000);
    ASSERT_TRUE(t.setInput(0, &in));
    ASSERT_TRUE(t.setOutput(0, &out));
    EXPECT_TRUE(t.run());
    EXPECT_EQ(out.getSampleRate(), 44100);
    std::vector<Src> want = table(false);
    for (int k = 3; k < H; k++) want[k] = {k - 3, false};
    for (int k = 0; k < 3; k++) want[k] = {-1, false};
    expectTable(out, want);
}

TEST(TranslateProcess, MirrorTakesItsBandFromBothFrequencies) {
    // 10 Hz per bin: 500 Hz is bin 50 and 2000 Hz bin 200. In place the band's ends
    // exchange, conjugated, inwards to the middle bin 125, which stays. MirrorAll treats the
    // same band alike, but its neighbouring bands move on the two edge bins after that.
    const int nx = 4410;
    for (const char* type : {"Mirror", "MirrorAll"}) {
        SCOPED_TRACE(type);
        const bool all = std::string(type) == "MirrorAll";
        TranslateS t;
        t.pars.front().setString(type);
        for (Par& p : t.pars) {
            if (p.key == "FREQ1") p.setReal(500.0f);
            if (p.key == "FREQ2") p.setReal(2000.0f);
        }
        SndFreq s;
        sndfix::fill(s, nx, 44100, traced);
        ASSERT_TRUE(t.setInput(0, &s));
        ASSERT_TRUE(t.setOutput(0, &s));
        EXPECT_TRUE(t.run());
        for (int k = all ? 50 : 0; k <= (all ? 199 : nx / 2); k++) {
            Bin want = traced(k);
            if (k == 0) want = Bin(want.real(), 0.0f);
            if (k >= 50 && k <= 200 && k != 125) want = std::conj(traced(250 - k));
            ASSERT_TRUE(sndfix::sameBin(sndfix::bin(s, k), want)) << "bin " << k;
        }
    }
}

TEST(TranslateKernelSizes, SmallAndOddSpectraStayInBounds) {
    for (int nx : {0, 1, 2, 3, 5, 7, 8}) {
        for (int b : {0, 1, 2, 3, 4, 100}) {
            SndFreq in;
            sndfix::fill(in, nx, 44100, traced);
            const std::vector<Bin> before = sndfix::bins(in);
            SndFreq out;
            TranslateS::shiftUp(in, out, b);
            EXPECT_EQ(out.getNx(), nx);
            TranslateS::shiftDown(in, out, b);
            EXPECT_EQ(out.getNx(), nx);
            TranslateS::mirror(in, out, 0, b);
            TranslateS::mirrorAll(in, out, 0, b);
            TranslateS::mirrorAll(in, out, b, 2 * b + 1);
            EXPECT_EQ(sndfix::bins(in).size(), before.size());  // the input is only read
            for (size_t k = 0; k < before.size(); k++)
                EXPECT_TRUE(sndfix::sameBin(sndfix::bins(in)[k], before[k]));
            TranslateS::shiftUp(in, in, b);
            TranslateS::shiftDown(in, in, b);
            TranslateS::mirror(in, in, b, 0);
            TranslateS::mirrorAll(in, in, 0, b);
            EXPECT_EQ(in.getNx(), nx);
        }
    }
}

}  // namespace
