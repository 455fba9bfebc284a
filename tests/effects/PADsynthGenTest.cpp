#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "SanitizerBuild.h"
#include "effects/PADsynthGen.h"
#include "process/Random.h"
#include "signal/SndFreq.h"

namespace {

struct Settings {
    int samples = 262144;
    int rate = 44100;
    int harmonics = 40;
    float hdamp = 1.0f;
    float freq = 220.0f;
    float bandwidth = 30.0f;
    float bwScale = 1.0f;
    float detune = 0.0f;
};

// Runs the generator through its parameters and slots.
void generate(SndFreq& out, const Settings& s) {
    PADsynthGen g;
    for (Par& r : g.pars) {
        if (r.key == "SAMPLES") r.setInt(s.samples);
        if (r.key == "SAMPLERATE") r.setInt(s.rate);
        if (r.key == "NHARMONICS") r.setInt(s.harmonics);
        if (r.key == "HDAMP") r.setReal(s.hdamp);
        if (r.key == "FREQ") r.setReal(s.freq);
        if (r.key == "BANDWIDTH") r.setReal(s.bandwidth);
        if (r.key == "BWSCALE") r.setReal(s.bwScale);
        if (r.key == "FREQDETUNE") r.setReal(s.detune);
    }
    ASSERT_TRUE(g.setOutput(0, &out));
    ASSERT_TRUE(g.run());
}

std::vector<double> magnitudes(const SndFreq& s) {
    std::vector<double> m(static_cast<size_t>(s.getNx() / 2 + 1));
    for (size_t i = 0; i < m.size(); i++) {
        float re, im;
        s.get(static_cast<int>(i), re, im);
        m[i] = std::hypot(static_cast<double>(re), static_cast<double>(im));
    }
    return m;
}

// The band sum written out directly in double precision: count harmonics k = 1..count,
// each a Gaussian exp(-(d/b)^2)/b over every bin 1..n/2-1, without any cutoff. Only the
// band centre is taken in single precision, as the generator stores it, since a narrow
// band's samples depend on where its centre falls between bins.
std::vector<double> referenceBands(const Settings& s, int count) {
    const int n = s.samples;
    std::vector<double> m(static_cast<size_t>(n / 2 + 1), 0.0);
    for (int k = 1; k <= count; k++) {
        const double fk = static_cast<float>(s.freq * std::pow(k, std::pow(2.0, s.detune / 10.0)));
        const double centre = static_cast<float>(fk / s.rate);
        const double bw = (std::pow(2.0, s.bandwidth / 1200.0) - 1.0) * s.freq *
                          std::pow(fk / s.freq, s.bwScale) / (2.0 * s.rate);
        const double a = std::pow(2.0, (1 - k) * s.hdamp / 10.0);
        for (int i = 1; i < n / 2; i++) {
            const double t = (static_cast<double>(i) / n - centre) / bw;
            m[static_cast<size_t>(i)] += a * std::exp(-t * t) / bw;
        }
    }
    return m;
}

// The larger of the largest deviation relative to the reference's peak and the summed
// deviation relative to the reference's sum, so that a low wide band counts as much as a
// tall narrow one.
double relativeError(const std::vector<double>& got, const std::vector<double>& want) {
    double peak = 0.0, err = 0.0, sum = 0.0, sumErr = 0.0;
    for (size_t i = 0; i < want.size(); i++) {
        peak = std::max(peak, want[i]);
        err = std::max(err, std::fabs(got[i] - want[i]));
        sum += want[i];
        sumErr += std::fabs(got[i] - want[i]);
    }
    return std::max(err / peak, sumErr / sum);
}

double total(const std::vector<double>& m) {
    double t = 0.0;
    for (double v : m) t += v;
    return t;
}

const double kRootPi = std::sqrt(3.14159265358979);

}  // namespace

TEST(PADsynthGenProfile, GaussianOverWidthWithAStrictCutoff) {
    EXPECT_FLOAT_EQ(PADsynthGen::profile(0.0f, 0.25f), 4.0f);
    EXPECT_FLOAT_EQ(PADsynthGen::profile(0.5f, 0.5f), static_cast<float>(std::exp(-1.0) / 0.5));
    EXPECT_FLOAT_EQ(PADsynthGen::profile(-0.5f, 0.5f), PADsynthGen::profile(0.5f, 0.5f));
    // (d/b)^2 just below and just above 14.71280603.
    EXPECT_GT(PADsynthGen::profile(3.8357f, 1.0f), 4e-7f);
    EXPECT_EQ(PADsynthGen::profile(3.8358f, 1.0f), 0.0f);
    EXPECT_EQ(PADsynthGen::profile(-1000.0f, 1.0f), 0.0f);
}

TEST(PADsynthGenProcess, DefaultBandsSitAtTheirHarmonics) {
    SndFreq out;
    generate(out, Settings());
    EXPECT_EQ(out.getNx(), 262144);
    EXPECT_EQ(out.getSampleRate(), 44100);
    const std::vector<double> m = magnitudes(out);
    for (int k = 1; k <= 40; k++) {
        const double centre = 220.0 * k * 262144 / 44100;  // about 1307.75 k
        const int from = static_cast<int>(centre) - 600;
        int peak = from;
        for (int i = from; i < from + 1200; i++)
            if (m[static_cast<size_t>(i)] > m[static_cast<size_t>(peak)]) peak = i;
        EXPECT_NEAR(peak, centre, 1.0) << "harmonic " << k;
    }
    // Nothing between the harmonics far from both bands, nothing past the last band.
    EXPECT_EQ(m[1307 / 2], 0.0);
    EXPECT_EQ(m[static_cast<size_t>(41 * 1307.75 + 3000)], 0.0);
    EXPECT_EQ(m[0], 0.0);
    EXPECT_EQ(m[131072], 0.0);
}

TEST(PADsynthGenProcess, HarmonicsStopAtHalfTheSampleCount) {
    // 32768 samples: the stop bound is 16384 Hz, so with 220 Hz harmonic 74 (16280 Hz) is the
    // last one added and harmonic 75 (16500 Hz) ends the series.
    Settings s;
    s.samples = 32768;
    s.harmonics = 512;
    s.hdamp = 0.0f;  // every band as strong as the first, so a missing or extra one shows
    SndFreq out;
    generate(out, s);
    const std::vector<double> got = magnitudes(out);
    // Each band, all inside the stored bins, has the area n * sqrt(pi).
    EXPECT_NEAR(total(got) / (32768 * kRootPi), 74.0, 0.01);
    EXPECT_LT(relativeError(got, referenceBands(s, 74)), 1e-5);
}

TEST(PADsynthGenProcess, MatchesTheDirectBandSum) {
    // Wide and narrow bands, detuned and with the width scaling at both ends, at an odd and
    // an even sample count.
    std::vector<Settings> cases(4);
    cases[0].samples = 4096;
    cases[0].harmonics = 12;
    cases[0].bandwidth = 1000.0f;
    cases[0].bwScale = 2.0f;
    cases[1].samples = 8191;
    cases[1].rate = 8000;
    cases[1].freq = 150.0f;
    cases[1].harmonics = 30;
    cases[1].bwScale = -1.0f;
    cases[1].detune = 7.5f;
    cases[1].hdamp = 4.0f;
    cases[2].samples = 16384;
    cases[2].rate = 96000;
    cases[2].freq = 37.0f;
    cases[2].harmonics = 200;
    cases[2].bandwidth = 2.0f;
    cases[2].detune = -10.0f;
    cases[3].samples = 128;
    cases[3].rate = 4000;
    cases[3].freq = 1.0f;
    cases[3].harmonics = 512;
    cases[3].bandwidth = 400.0f;
    for (size_t c = 0; c < cases.size(); c++) {
        SCOPED_TRACE("case " + std::to_string(c));
        const Settings& s = cases[c];
        // The series length by the stop rule, counted here on its own.
        int count = 0;
        while (count < s.harmonics &&
               static_cast<float>(s.freq * std::pow(count + 1.0, std::pow(2.0, s.detune / 10.0))) <
                   s.samples / 2)
            count++;
        SndFreq out;
        generate(out, s);
        EXPECT_LT(relativeError(magnitudes(out), referenceBands(s, count)), 1e-4);
    }
}

TEST(PADsynthGenProcess, OneBandSumsToAmplitudeTimesSamplesTimesRootPi) {
    // A band's area does not depend on its width; with HDAMP 2 the second harmonic has
    // A = 2^-0.2.
    for (float bandwidth : {5.0f, 50.0f, 400.0f}) {
        SCOPED_TRACE("bandwidth " + std::to_string(bandwidth));
        Settings s;
        s.samples = 65536;
        s.freq = 3000.0f;
        s.hdamp = 2.0f;
        s.bandwidth = bandwidth;
        SndFreq one, two;
        s.harmonics = 1;
        generate(one, s);
        s.harmonics = 2;
        generate(two, s);
        const double n = 65536;
        EXPECT_NEAR(total(magnitudes(one)) / (n * kRootPi), 1.0, 1e-4);
        EXPECT_NEAR(total(magnitudes(two)) / (n * kRootPi), 1.0 + std::pow(2.0, -0.2), 1e-4);
    }
}

TEST(PADsynthGenProcess, PhasesAreTheSharedGeneratorsDraws) {
    // 440 Hz on 8192 samples: harmonics 1 .. 9 lie below the stop bound 4096 Hz. Each run
    // takes one draw per bin 0 .. n/2 - 1 in order and gives bin i the phase 2 pi u_i, so a
    // second run goes on with the next n/2 draws and keeps the magnitudes.
    Settings s;
    s.samples = 8192;
    s.harmonics = 20;
    s.freq = 440.0f;
    const std::vector<double> bands = referenceBands(s, 9);
    globalRandom = Random(1u);
    Random draws(1u);
    for (int run = 0; run < 2; run++) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        SndFreq out;
        generate(out, s);
        EXPECT_LT(relativeError(magnitudes(out), bands), 1e-5);
        int checked = 0;
        for (int i = 0; i < 4096; i++) {
            const double phi = static_cast<float>(2.0 * draws.uniform() * 3.14159265358979);
            float re, im;
            out.get(i, re, im);
            if (re == 0.0f && im == 0.0f) continue;  // no band reaches the bin
            checked++;
            const double turn = std::remainder(std::atan2(im, re) - phi, 2.0 * 3.14159265358979);
            ASSERT_NEAR(turn, 0.0, 1e-5) << "bin " << i;
        }
        EXPECT_GT(checked, 100);
        // Exactly n/2 draws, bin 0 included.
        EXPECT_EQ(globalRandom.lcg, draws.lcg);
        EXPECT_EQ(globalRandom.s1, draws.s1);
    }
}

TEST(PADsynthGenKernel, AnySampleCountStaysInside) {
    PADsynthGen g;
    for (int n : {0, 1, 2, 3, 5, 128, 1001}) {
        SCOPED_TRACE("n " + std::to_string(n));
        SndFreq out;
        g.synthesize(out, n, 44100, 512, 0.0f, 1.0f, 1000.0f, 2.0f, 20.0f);
        EXPECT_EQ(out.getNx(), n);
        float re, im;
        out.get(0, re, im);
        EXPECT_EQ(re, 0.0f);
        out.get(n / 2, re, im);
        EXPECT_EQ(re, 0.0f);
        EXPECT_EQ(im, 0.0f);
    }
    // Floors of a direct call: no harmonics means one, a tiny width means 0.01 cents.
    // The band centre falls exactly on bin 1024, so even the narrowest band shows there.
    SndFreq one, floored;
    g.synthesize(one, 4096, 4096, 0, 1.0f, 1024.0f, 0.0f, 1.0f, 0.0f);
    g.synthesize(floored, 4096, 4096, 1, 1.0f, 1024.0f, 0.01f, 1.0f, 0.0f);
    const std::vector<double> a = magnitudes(one), b = magnitudes(floored);
    EXPECT_GT(*std::max_element(a.begin(), a.end()), 0.0);
    for (size_t i = 0; i < a.size(); i++) EXPECT_NEAR(a[i], b[i], 1e-6 * b[i]);
    // A negative count and one whose 32-bit float count would wrap give an empty spectrum.
    SndFreq refused;
    g.synthesize(refused, -5, 44100, 1, 1.0f, 220.0f, 30.0f, 1.0f, 0.0f);
    EXPECT_EQ(refused.getNx(), 0);
    g.synthesize(refused, INT32_MAX, 44100, 1, 1.0f, 220.0f, 30.0f, 1.0f, 0.0f);
    EXPECT_EQ(refused.getNx(), 0);
}

TEST(PADsynthGenProcess, LargestSampleCount) {
    if (QUORVANE_SANITIZED) GTEST_SKIP() << "half a gigabyte of spectrum; run in the plain build";
    Settings s;
    s.samples = 134217728;
    s.rate = 96000;
    SndFreq out;
    generate(out, s);
    ASSERT_EQ(out.getNx(), 134217728);
    EXPECT_EQ(out.getSampleRate(), 96000);
    // The first band at 220 Hz lies at bin 220 * 2^27 / 96000, about 307582.
    float re, im;
    out.get(307582, re, im);
    EXPECT_GT(std::hypot(re, im), 0.0f);
    out.get(67108864, re, im);
    EXPECT_EQ(re, 0.0f);
    EXPECT_EQ(im, 0.0f);
}
