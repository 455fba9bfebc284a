#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SoundSpectrumFixtures.h"
#include "effects/Constants.h"
#include "effects/FilterS.h"
#include "signal/SndFreq.h"

using sndfix::Bin;

namespace {

// 1 Hz per bin: nx 200 at 200 Hz holds bins 0 .. 100 at 0 .. 100 Hz.
const int NX = 200;
const int RATE = 200;

Bin varied(int k) {
    return Bin(1.0f + 0.25f * static_cast<float>(k % 7), 2.0f - 0.125f * static_cast<float>(k % 5));
}

void fillVaried(SndFreq& s, int nx = NX, int rate = RATE) {
    sndfix::fill(s, nx, rate, varied);
}

void fillOnes(SndFreq& s, int nx, int rate) {
    sndfix::fill(s, nx, rate, [](int) { return Bin(1.0f, 1.0f); });
}

// The real gain a kernel gave bin k: the output over the input, both parts the same.
float gainAt(const SndFreq& in, const SndFreq& out, int k) {
    const Bin a = sndfix::bin(in, k), b = sndfix::bin(out, k);
    return b.real() / a.real();
}

using Kernel = std::function<void(const SndFreq&, SndFreq&)>;

Kernel lowPass(float f, float w) {
    return [=](const SndFreq& in, SndFreq& out) { FilterS::lowPass(in, out, f, w); };
}
Kernel highPass(float f, float w) {
    return [=](const SndFreq& in, SndFreq& out) { FilterS::highPass(in, out, f, w); };
}
Kernel bandPass(float f1, float f2, float w) {
    return [=](const SndFreq& in, SndFreq& out) { FilterS::bandPass(in, out, f1, f2, w); };
}
Kernel bandStop(float f1, float f2, float w) {
    return [=](const SndFreq& in, SndFreq& out) { FilterS::bandStop(in, out, f1, f2, w); };
}
Kernel comb(float f, float strength, float phase, float stretch) {
    return [=](const SndFreq& in, SndFreq& out) {
        FilterS::comb(in, out, f, strength, phase, stretch);
    };
}
Kernel padFilter(float f, float cents, int harmonics, bool gauss) {
    return [=](const SndFreq& in, SndFreq& out) {
        FilterS::padFilter(in, out, f, cents, harmonics, gauss);
    };
}

std::unique_ptr<SndFreq> runOutOfPlace(const Kernel& k, const SndFreq& in) {
    std::unique_ptr<SndFreq> out(new SndFreq);
    k(in, *out);
    return out;
}

TEST(FilterSPassBand, LowPassEdges) {
    SndFreq in;
    fillVaried(in);
    auto out = runOutOfPlace(lowPass(50.0f, 10.0f), in);
    for (int k = 0; k <= 45; k++)
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(*out, k), sndfix::bin(in, k))) << "bin " << k;
    EXPECT_EQ(gainAt(in, *out, 50), 0.5f);
    float last = 1.0f;
    for (int k = 46; k <= 55; k++) {
        const float g = gainAt(in, *out, k);
        EXPECT_LT(g, last) << "bin " << k;
        EXPECT_GE(g, 0.0f) << "bin " << k;
        last = g;
    }
    // Bin 100 is the last held bin; the filter reaches it too.
    for (int k = 56; k <= NX / 2; k++)
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(*out, k), Bin(0.0f, 0.0f))) << "bin " << k;
}

TEST(FilterSPassBand, LowPassAndHighPassAddUpToTheInput) {
    SndFreq in;
    fillVaried(in);
    for (float f : {0.5f, 20.0f, 50.5f, 99.0f}) {
        for (float w : {0.001f, 3.0f, 40.0f}) {
            auto low = runOutOfPlace(lowPass(f, w), in);
            auto high = runOutOfPlace(highPass(f, w), in);
            for (int k = 0; k <= NX / 2; k++) {
                const Bin sum = sndfix::bin(*low, k) + sndfix::bin(*high, k);
                EXPECT_TRUE(sndfix::nearBin(sum, sndfix::bin(in, k), 1e-6))
                    << "f " << f << " w " << w << " bin " << k;
            }
        }
    }
}

TEST(FilterSPassBand, BandShapesAndSwappedEdges) {
    SndFreq in;
    fillVaried(in);
    auto pass = runOutOfPlace(bandPass(30.0f, 70.0f, 10.0f), in);
    auto stop = runOutOfPlace(bandStop(30.0f, 70.0f, 10.0f), in);
    for (int k = 0; k <= NX / 2; k++) {
        const float g = gainAt(in, *pass, k);
        if (k < 25 || k > 75) {
            EXPECT_EQ(g, 0.0f) << "bin " << k;
        }
        if (k >= 35 && k <= 65) {
            EXPECT_EQ(g, 1.0f) << "bin " << k;
        }
        EXPECT_NEAR(gainAt(in, *stop, k), 1.0f - g, 1e-6) << "bin " << k;
    }
    EXPECT_EQ(gainAt(in, *pass, 30), 0.5f);
    EXPECT_EQ(gainAt(in, *pass, 70), 0.5f);

    // Edges in either order give the same bits.
    auto passSwapped = runOutOfPlace(bandPass(70.0f, 30.0f, 10.0f), in);
    auto stopSwapped = runOutOfPlace(bandStop(70.0f, 30.0f, 10.0f), in);
    for (int k = 0; k <= NX / 2; k++) {
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(*passSwapped, k), sndfix::bin(*pass, k)));
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(*stopSwapped, k), sndfix::bin(*stop, k)));
    }

    // One frequency for both edges: a peak of a quarter.
    auto narrow = runOutOfPlace(bandPass(50.0f, 50.0f, 10.0f), in);
    float peak = 0.0f;
    for (int k = 0; k <= NX / 2; k++) peak = std::max(peak, gainAt(in, *narrow, k));
    EXPECT_EQ(peak, 0.25f);
    EXPECT_EQ(gainAt(in, *narrow, 50), 0.25f);
}

TEST(FilterSPassBand, WidthBelowTheFloorActsAsTheFloor) {
    SndFreq in;
    fillVaried(in);
    // 50.0003 Hz lies within half the floor width of bin 50.
    auto floor = runOutOfPlace(lowPass(50.0003f, 0.001f), in);
    auto zero = runOutOfPlace(lowPass(50.0003f, 0.0f), in);
    for (int k = 0; k <= NX / 2; k++)
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(*zero, k), sndfix::bin(*floor, k))) << "bin " << k;
    const float g = gainAt(in, *floor, 50);
    EXPECT_GT(g, 0.0f);
    EXPECT_LT(g, 1.0f);
}

TEST(FilterSComb, TeethAtMultiplesOfTheFrequency) {
    // 1 Hz per bin over 0 .. 500 Hz.
    SndFreq in;
    fillVaried(in, 1000, 1000);
    auto out = runOutOfPlace(comb(100.0f, 1.0f, 0.0f, 0.0f), in);
    EXPECT_TRUE(sndfix::sameBin(sndfix::bin(*out, 0), sndfix::bin(in, 0)));
    for (int k : {100, 200, 300, 400, 500})
        EXPECT_NEAR(gainAt(in, *out, k), 1.0f, 1e-5) << "bin " << k;
    for (int k : {50, 150, 250, 350, 450})
        EXPECT_NEAR(gainAt(in, *out, k), 0.0f, 1e-5) << "bin " << k;
    // |cos(pi f / f0)| in between.
    EXPECT_NEAR(gainAt(in, *out, 25), std::cos(PI / 4), 1e-5);

    // A higher strength narrows the teeth; phases pi apart give the same gain.
    auto sharp = runOutOfPlace(comb(100.0f, 4.0f, 0.0f, 0.0f), in);
    EXPECT_NEAR(gainAt(in, *sharp, 25), std::pow(std::cos(PI / 4), 4), 1e-5);
    auto shifted = runOutOfPlace(comb(100.0f, 1.0f, 1.0f, 0.0f), in);
    auto shiftedPi = runOutOfPlace(comb(100.0f, 1.0f, 1.0f - static_cast<float>(PI), 0.0f), in);
    for (int k = 0; k <= 500; k += 7)
        EXPECT_NEAR(gainAt(in, *shifted, k), gainAt(in, *shiftedPi, k), 1e-5) << "bin " << k;
}

TEST(FilterSComb, StretchKeepsTheBinAtATenthOfTheRate) {
    SndFreq in;
    fillVaried(in, 1000, 1000);
    auto flat = runOutOfPlace(comb(70.0f, 1.0f, 0.0f, 0.0f), in);
    for (float stretch : {-2.0f, -0.5f, 1.0f, 2.0f}) {
        auto bent = runOutOfPlace(comb(70.0f, 1.0f, 0.0f, stretch), in);
        EXPECT_NEAR(gainAt(in, *bent, 100), gainAt(in, *flat, 100), 1e-5) << stretch;
        // Elsewhere the axis bends: s = 2^-stretch applied to 10k/nx.
        const double a = std::pow(10.0 * 300 / 1000, std::pow(2.0, -stretch)) * 1000 / 20;
        EXPECT_NEAR(gainAt(in, *bent, 300), std::fabs(std::cos(a * PI / 70 * 2)), 1e-4)
            << stretch;
    }
    // A frequency below the floor acts as the floor.
    auto tiny = runOutOfPlace(comb(0.0f, 1.0f, 0.0f, 0.0f), in);
    auto atFloor = runOutOfPlace(comb(0.001f, 1.0f, 0.0f, 0.0f), in);
    for (int k = 0; k <= 500; k++)
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(*tiny, k), sndfix::bin(*atFloor, k)));
}

// The harmonic-band filter written straight from its definition, over every bin for every
// harmonic: the reference for the kernel, which only visits the bins a band can reach.
std::vector<float> padGains(int nx, int rate, float freq, float cents, int harmonics,
                            bool gauss) {
    const float f0 = freq < 10.0f ? 10.0f : freq;
    const int half = nx / 2;
    std::vector<float> acc(static_cast<size_t>(nx), 0.0f);
    for (int i = 1; i <= harmonics; i++) {
        const float fi = static_cast<float>(i * static_cast<double>(f0));
        if (fi >= half) break;
        const float bw = static_cast<float>((std::pow(2.0, cents / 1200.0) - 1.0) * fi);
        const float b = static_cast<float>(bw / (2.0 * rate));
        const float c = static_cast<float>(fi / static_cast<double>(rate));
        for (int j = 1; j < half; j++)
            acc[j] = acc[j] + FilterS::profile(static_cast<float>(static_cast<double>(j) / nx - c), b);
    }
    float m = 0.0f;
    for (int j = 1; j < half; j++) m = std::max(m, acc[j]);
    if (m < 1e-8) m = static_cast<float>(1e-8);
    std::vector<float> g(static_cast<size_t>(half > 0 ? half : 0), 0.0f);
    for (int j = 1; j < half; j++) {
        g[j] = acc[j] / m;
        if (!gauss) g[j] = g[j] < 0.368 ? 0.0f : 1.0f;
    }
    return g;
}

TEST(FilterSPadFilter, MatchesTheFullSumOverEveryBin) {
    struct Case {
        int nx, rate;
        float freq, cents;
        int harmonics;
        bool gauss;
    };
    for (const Case& c : {Case{4096, 8000, 100.0f, 30.0f, 40, true},
                          Case{3001, 44100, 333.0f, 250.0f, 256, false},
                          Case{1000, 1000, 10.0f, 0.1f, 256, true},
                          Case{2048, 44100, 55.0f, 120.0f, 7, true}}) {
        SCOPED_TRACE("nx " + std::to_string(c.nx) + " freq " + std::to_string(c.freq));
        SndFreq in;
        fillOnes(in, c.nx, c.rate);
        FilterS::padFilter(in, in, c.freq, c.cents, c.harmonics, c.gauss);
        const std::vector<float> g = padGains(c.nx, c.rate, c.freq, c.cents, c.harmonics, c.gauss);
        for (int j = 1; j < c.nx / 2; j++)
            ASSERT_TRUE(sndfix::sameBin(sndfix::bin(in, j), Bin(g[j], g[j]))) << "bin " << j;
    }
}

TEST(FilterSPadFilter, HarmonicsStopAtHalfTheSampleCount) {
    // 22050 samples at 44100 Hz: bins 2 Hz apart, harmonic i of 1000 Hz centred on bin 500 i.
    SndFreq in;
    fillOnes(in, 22050, 44100);
    FilterS::padFilter(in, in, 1000.0f, 30.0f, 40, true);
    for (int i = 1; i <= 11; i++) EXPECT_GT(sndfix::bin(in, 500 * i).real(), 0.9f) << i;
    // 12000 Hz and up lie within the held bins but are not summed (12000 >= 11025).
    for (int i = 12; i <= 22; i++) EXPECT_EQ(sndfix::bin(in, 500 * i).real(), 0.0f) << i;
}

TEST(FilterSPadFilter, BaseBelowTenHertzActsAsTen) {
    SndFreq a, b;
    fillVaried(a, 4000, 4000);
    fillVaried(b, 4000, 4000);
    FilterS::padFilter(a, a, 3.0f, 60.0f, 100, true);
    FilterS::padFilter(b, b, 10.0f, 60.0f, 100, true);
    for (int k = 0; k <= 2000; k++)
        EXPECT_TRUE(sndfix::sameBin(sndfix::bin(a, k), sndfix::bin(b, k))) << "bin " << k;
}

TEST(FilterSPadFilter, NoHarmonicBelowHalfTheSampleCount) {
    for (bool gauss : {true, false}) {
        // nx 16: half is 8, below the 10 Hz floor of the base.
        SndFreq in;
        fillVaried(in, 16, 44100);
        auto out = runOutOfPlace(padFilter(1.0f, 30.0f, 40, gauss), in);
        FilterS::padFilter(in, in, 1.0f, 30.0f, 40, gauss);
        for (int k = 1; k < 8; k++) {
            EXPECT_TRUE(sndfix::sameBin(sndfix::bin(in, k), Bin(0.0f, 0.0f))) << k;
            EXPECT_TRUE(sndfix::sameBin(sndfix::bin(*out, k), Bin(0.0f, 0.0f))) << k;
        }
        // Bins 0 and nx/2 are never written: kept in place, zero out of place.
        SndFreq original;
        fillVaried(original, 16, 44100);
        for (int k : {0, 8}) {
            EXPECT_TRUE(sndfix::sameBin(sndfix::bin(in, k), sndfix::bin(original, k)));
            EXPECT_TRUE(sndfix::sameBin(sndfix::bin(*out, k), Bin(0.0f, 0.0f)));
        }
    }
}

TEST(FilterSPadFilter, GaussGainsAndTheirThreshold) {
    SndFreq in;
    fillVaried(in, 8192, 8000);
    auto soft = runOutOfPlace(padFilter(220.0f, 80.0f, 30, true), in);
    auto hard = runOutOfPlace(padFilter(220.0f, 80.0f, 30, false), in);
    float peak = 0.0f;
    for (int k = 1; k < 4096; k++) {
        const float g = gainAt(in, *soft, k);
        EXPECT_GE(g, 0.0f);
        EXPECT_LE(g, 1.0f);
        peak = std::max(peak, g);
        // Without gauss a bin passes unchanged or becomes zero, at the 0.368 mark.
        const Bin h = sndfix::bin(*hard, k);
        if (g < 0.368f - 1e-6f) {
            EXPECT_TRUE(sndfix::sameBin(h, Bin(0.0f, 0.0f))) << k;
        }
        if (g > 0.368f + 1e-6f) {
            EXPECT_TRUE(sndfix::sameBin(h, sndfix::bin(in, k))) << k;
        }
    }
    EXPECT_EQ(peak, 1.0f);
}

TEST(FilterSPadFilter, ProfileAndItsCutoff) {
    EXPECT_EQ(FilterS::profile(0.0f, 0.5f), 1.0f);
    EXPECT_NEAR(FilterS::profile(0.5f, 0.5f), std::exp(-1.0), 1e-7);
    EXPECT_NEAR(FilterS::profile(-1.0f, 0.5f), std::exp(-4.0), 1e-7);
    // Just inside and beyond sqrt(PROFILE_CUTOFF) = 3.8357...
    EXPECT_GT(FilterS::profile(3.835f, 1.0f), 0.0f);
    EXPECT_EQ(FilterS::profile(3.837f, 1.0f), 0.0f);
}

// Every kernel gives the same bits in place as out of place (the harmonic-band filter
// apart from its two unwritten bins), and leaves an empty spectrum empty.
TEST(FilterSKernels, InPlaceMatchesOutOfPlace) {
    const std::vector<std::pair<std::string, Kernel>> kernels = {
        {"LowPass", lowPass(40.0f, 20.0f)},       {"HighPass", highPass(40.0f, 20.0f)},
        {"BandPass", bandPass(60.0f, 20.0f, 5.0f)}, {"BandStop", bandStop(20.0f, 60.0f, 5.0f)},
        {"Comb", comb(13.0f, 2.0f, 0.4f, -1.0f)},   {"PADFilter", padFilter(11.0f, 200.0f, 9, true)},
    };
    for (const auto& k : kernels) {
        SCOPED_TRACE(k.first);
        for (int nx : {NX, NX + 1}) {
            SndFreq in, same;
            fillVaried(in, nx, RATE);
            fillVaried(same, nx, RATE);
            auto out = runOutOfPlace(k.second, in);
            k.second(same, same);
            ASSERT_EQ(out->getNx(), nx);
            const bool pad = k.first == "PADFilter";
            for (int b = 0; b <= nx / 2; b++) {
                if (pad && (b == 0 || b == nx / 2)) continue;
                EXPECT_TRUE(sndfix::sameBin(sndfix::bin(same, b), sndfix::bin(*out, b))) << b;
            }
        }

        SndFreq empty, target;
        fillVaried(target, 10, RATE);
        k.second(empty, target);
        EXPECT_EQ(target.getNx(), 0);
        k.second(empty, empty);
        EXPECT_EQ(empty.getNx(), 0);
    }
}

TEST(FilterSProcess, RunsTheChosenTypeAndCopiesTheRate) {
    // 8000 samples at 16000 Hz put bin k at f = 2k Hz. The defaults: FREQ1 1000, FREQ2 2000,
    // SMOOTH 1, STRENGTH 1, PHASE 0, STRETCH 0, BANDWIDTH 30 cents, 40 harmonics, GAUSS on.
    // An edge 1 Hz wide passes every bin below it, stops every bin above it and halves the
    // bin on it (1000 Hz is bin 500, 2000 Hz bin 1000).
    const double pi = 3.14159265358979;
    auto edge = [](double f, double e) { return f < e ? 1.0 : f > e ? 0.0 : 0.5; };
    // Bands at 1000, 2000 and 3000 Hz (4000 Hz reaches half the sample count). Each centre
    // falls on a bin and the bands are far apart, so the strongest point is 1.
    auto bands = [&](double f) {
        double sum = 0.0;
        for (int i = 1; i <= 3; i++) {
            const double fi = 1000.0 * i;
            const double b = (std::pow(2.0, 30.0 / 1200.0) - 1.0) * fi / (2.0 * 16000);
            const double t = (f - fi) / 16000 / b;
            sum += std::exp(-t * t);
        }
        return sum;
    };
    const std::vector<std::pair<std::string, std::function<double(double)>>> types = {
        {"LowPass", [&](double f) { return edge(f, 1000); }},
        {"HighPass", [&](double f) { return 1.0 - edge(f, 1000); }},
        {"BandPass", [&](double f) { return (1.0 - edge(f, 1000)) * edge(f, 2000); }},
        {"BandStop", [&](double f) { return 1.0 - (1.0 - edge(f, 1000)) * edge(f, 2000); }},
        {"Comb", [&](double f) { return std::fabs(std::cos(pi * f / 1000)); }},
        // Bins 0 and nx/2 are not written.
        {"PADFilter", [&](double f) { return f == 0 || f == 8000 ? 1.0 : bands(f); }},
        {"lowpass", [](double) { return 1.0; }},  // no option: nothing runs
    };
    for (const auto& t : types) {
        SCOPED_TRACE(t.first);
        FilterS f;
        f.pars.front().setString(t.first);
        SndFreq s;
        fillVaried(s, 8000, 16000);
        ASSERT_TRUE(f.setInput(0, &s));
        ASSERT_TRUE(f.setOutput(0, &s));
        EXPECT_TRUE(f.run());
        SndFreq in;
        fillVaried(in, 8000, 16000);
        for (int k = 0; k <= 4000; k++) {
            const Bin want = sndfix::bin(in, k) * static_cast<float>(t.second(2.0 * k));
            ASSERT_TRUE(sndfix::nearBin(sndfix::bin(s, k), want, 2e-5)) << k;
        }

        SndFreq out;
        ASSERT_TRUE(f.setInput(0, &in));
        ASSERT_TRUE(f.setOutput(0, &out));
        EXPECT_TRUE(f.run());
        EXPECT_EQ(out.getSampleRate(), 16000);
        EXPECT_EQ(out.getNx(), t.first == "lowpass" ? 0 : 8000);
    }
}

}  // namespace
