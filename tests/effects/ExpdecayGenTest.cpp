#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SanitizerBuild.h"
#include "effects/ExpdecayGen.h"
#include "process/Random.h"
#include "signal/Snd.h"

namespace {

struct Settings {
    float decay = 1.0f;
    float damp = 1.0f;
    float dampStart = 1.0f;
    float duration = 2.0f;
    float delay = 0.0f;
    int rate = 44100;
};

bool generate(Snd& out, const Settings& s) {
    ExpdecayGen g;
    for (Par& r : g.pars) {
        if (r.key == "DECAY") r.setReal(s.decay);
        if (r.key == "DAMP") r.setReal(s.damp);
        if (r.key == "DAMPSTART") r.setReal(s.dampStart);
        if (r.key == "DURATION") r.setReal(s.duration);
        if (r.key == "DELAY") r.setReal(s.delay);
        if (r.key == "SAMPLERATE") r.setInt(s.rate);
    }
    EXPECT_TRUE(g.setOutput(0, &out));
    return g.run();
}

// Root mean square of samples [from, from + len).
double rms(const Snd& s, int from, int len) {
    double sum = 0.0;
    for (int i = from; i < from + len; i++) sum += static_cast<double>(s.get(i)) * s.get(i);
    return std::sqrt(sum / len);
}

// Mean squared step between neighbours over the mean square: about 2 for white noise,
// near 0 for a smooth signal.
double roughness(const Snd& s, int from, int len) {
    double steps = 0.0, power = 0.0;
    for (int i = from; i < from + len; i++) {
        const double d = static_cast<double>(s.get(i + 1)) - s.get(i);
        steps += d * d;
        power += static_cast<double>(s.get(i)) * s.get(i);
    }
    return steps / power;
}

}  // namespace

TEST(ExpdecayGenProcess, LengthAndRateFromDurationAndSampleRate) {
    struct Case {
        float duration;
        int rate;
        int samples;
    };
    // The exact product is truncated: 0.5 s at 11025 Hz is 5512.5 samples, and 0.01 in
    // single precision is a little below 0.01, so 0.01 s at 4000 Hz is 39.99999 samples.
    const Case cases[] = {{2.0f, 44100, 88200},
                          {0.5f, 11025, 5512},
                          {0.01f, 4000, 39},
                          {1.0f, 96000, 96000},
                          {0.3f, 48000, 14400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.duration) + " s at " + std::to_string(c.rate));
        Settings s;
        s.duration = c.duration;
        s.rate = c.rate;
        Snd out;
        ASSERT_TRUE(generate(out, s));
        EXPECT_EQ(out.getNx(), c.samples);
        EXPECT_EQ(out.getSampleRate(), c.rate);
    }
}

TEST(ExpdecayGenProcess, DelayGivesLeadingSilenceAndNoDraws) {
    // 0.1 in single precision is a little above 0.1, so sample 4410 at 44100 Hz is still
    // silent and 4411 is the first sound.
    Settings s;
    s.duration = 0.2f;
    s.delay = 0.1f;
    Snd out;
    ASSERT_TRUE(generate(out, s));
    for (int i = 0; i <= 4410; i++) ASSERT_EQ(out.get(i), 0.0f) << i;
    EXPECT_NE(out.get(4411), 0.0f);

    // Every sample silent: a delay at or past the duration, and no draw taken.
    s.delay = 0.2f;
    globalRandom = Random(3u);
    Random untouched(3u);
    ASSERT_TRUE(generate(out, s));
    for (int i = 0; i < out.getNx(); i++) ASSERT_EQ(out.get(i), 0.0f) << i;
    EXPECT_EQ(globalRandom.next(), untouched.next());
}

TEST(ExpdecayGenProcess, FirstSampleIsTheNoiseThroughThreeStages) {
    // At t = 0 the envelope is 1 and the coefficient is DAMPSTART, so the first sample is
    // DAMPSTART^3 (2u - 1).
    for (float dampStart : {1.0f, 0.5f, 0.01f}) {
        SCOPED_TRACE(dampStart);
        Settings s;
        s.duration = 0.01f;
        s.dampStart = dampStart;
        globalRandom = Random(42u);
        Random copy(42u);
        const double u = copy.uniform();
        Snd out;
        ASSERT_TRUE(generate(out, s));
        EXPECT_NEAR(out.get(0), std::pow(dampStart, 3) * (2 * u - 1), 1e-7);
    }
}

TEST(ExpdecayGenProcess, SamplesFollowTheNoiseThroughTheDampedStages) {
    // The first 0.1 s of a seeded run, worked sample by sample: the envelope
    // 0.001^(t / DECAY) on 2u - 1, and three stages whose coefficient is
    // 0.001^sqrt(t / DECAY * DAMP) * DAMPSTART, each value kept in single precision. A short
    // delay comes first.
    const Settings s{0.5f, 3.0f, 0.8f, 0.1f, 0.005f, 44100};
    globalRandom = Random(7u);
    Random draws(7u);
    Snd out;
    ASSERT_TRUE(generate(out, s));
    ASSERT_EQ(out.getNx(), 4410);
    float y1 = 0.0f, y2 = 0.0f, y3 = 0.0f;
    for (int i = 0; i < out.getNx(); i++) {
        const float t = static_cast<float>(static_cast<double>(i) / s.rate - s.delay);
        if (t < 0) {
            ASSERT_EQ(out.get(i), 0.0f) << i;
            continue;
        }
        const double td = static_cast<double>(t) / s.decay;
        const float env = static_cast<float>(std::pow(0.001, td));
        const float x = static_cast<float>((2.0 * draws.uniform() - 1.0) * env);
        const float k = static_cast<float>(std::pow(0.001, std::sqrt(td * s.damp)) * s.dampStart);
        y1 = static_cast<float>(y1 * (1.0 - k) + x * static_cast<double>(k));
        y2 = static_cast<float>(y2 * (1.0 - k) + y1 * static_cast<double>(k));
        y3 = static_cast<float>(y3 * (1.0 - k) + y2 * static_cast<double>(k));
        ASSERT_NEAR(out.get(i), y3, 1e-6) << i;
    }
}

TEST(ExpdecayGenProcess, EverySampleWithinMinusOneToOne) {
    const Settings cases[] = {
        Settings(),
        {0.001f, 0.0f, 1.0f, 0.5f, 0.0f, 96000},
        {900.0f, 10.0f, 0.01f, 1.0f, 0.0f, 8000},
        {0.05f, 0.0f, 1.0f, 1.0f, 0.25f, 22050},
    };
    for (const Settings& s : cases) {
        Snd out;
        ASSERT_TRUE(generate(out, s));
        float peak = 0.0f;
        for (int i = 0; i < out.getNx(); i++) peak = std::max(peak, std::fabs(out.get(i)));
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.0f);
    }
}

TEST(ExpdecayGenProcess, WithoutDampingTheNoiseFollowsTheEnvelope) {
    // DAMP 0 and DAMPSTART 1: every stage passes its input, so sample i is uniform noise
    // times 0.001^(t / DECAY); its bound is the envelope and its RMS the envelope / sqrt(3).
    Settings s;
    s.decay = 0.5f;
    s.damp = 0.0f;
    s.duration = 1.0f;
    s.rate = 32000;
    Snd out;
    ASSERT_TRUE(generate(out, s));
    for (int i = 0; i < out.getNx(); i++) {
        const double env = std::pow(0.001, (static_cast<double>(i) / s.rate) / s.decay);
        ASSERT_LE(std::fabs(out.get(i)), env * (1 + 1e-5)) << i;
    }
    for (int from : {0, 4000, 8000, 16000, 28000}) {
        const int len = 1000;
        const double mid = (from + len / 2.0) / s.rate;
        const double env = std::pow(0.001, mid / s.decay);
        EXPECT_NEAR(rms(out, from, len) / (env / std::sqrt(3.0)), 1.0, 0.12) << from;
    }
    // Unfiltered: neighbours are unrelated, as in white noise.
    EXPECT_NEAR(roughness(out, 0, 4000), 2.0, 0.15);
}

TEST(ExpdecayGenProcess, DampingDarkensTheSoundAsItDecays) {
    Settings s;
    s.decay = 2.0f;
    s.damp = 10.0f;
    s.duration = 1.0f;
    s.rate = 16000;
    globalRandom = Random(5u);
    Snd out;
    ASSERT_TRUE(generate(out, s));
    // The coefficient starts at 1 (white noise) and falls to DAMPSTART * 0.001 at
    // DECAY / DAMP = 0.2 s.
    const double early = roughness(out, 0, 60);
    const double late = roughness(out, 12000, 2000);
    EXPECT_GT(early, 0.05);  // 0.13 .. 1.04 over the first 200 seeds
    EXPECT_LT(late, 1e-4);   // below 1e-8 over the same seeds
}

TEST(ExpdecayGenKernel, DirectCallsWithOddLengthsStayInside) {
    ExpdecayGen g;
    for (int n : {-3, 0, 1, 2, 7}) {
        Snd out;
        g.generate(out, n, 8000, 1.0f, 1.0f, 1.0f, 0.0f);
        EXPECT_EQ(out.getNx(), n < 0 ? 0 : n);
        EXPECT_EQ(out.getSampleRate(), 8000);
    }
}

TEST(ExpdecayGenProcess, LargestSettingsFitTheCount) {
    // 1800 s at 96000 Hz is 172.8 million samples; the longest delay keeps the work down to
    // the last 800 s.
    if (QUORVANE_SANITIZED) GTEST_SKIP() << "700 MB of samples; run in the plain build";
    Settings s;
    s.duration = 1800.0f;
    s.rate = 96000;
    s.delay = 1000.0f;
    Snd out;
    ASSERT_TRUE(generate(out, s));
    ASSERT_EQ(out.getNx(), 172800000);
    EXPECT_EQ(out.getSampleRate(), 96000);
    EXPECT_EQ(out.get(95999999), 0.0f);
    EXPECT_NE(out.get(96000000), 0.0f);
    float peak = 0.0f;
    for (int i = 0; i < out.getNx(); i += 7) peak = std::max(peak, std::fabs(out.get(i)));
    EXPECT_LE(peak, 1.0f);
}

TEST(ExpdecayGenProcess, RefusesALengthBeyondThirtyTwoBits) {
    // Only a widened record can ask for this: 100000 s at 96000 Hz.
    ExpdecayGen g;
    for (Par& r : g.pars) {
        if (r.key == "DURATION") {
            r.realMax = 100000.0f;
            r.setReal(100000.0f);
        }
        if (r.key == "SAMPLERATE") r.setInt(96000);
    }
    Snd out(5);
    out.setSampleRate(1234);
    ASSERT_TRUE(g.setOutput(0, &out));
    EXPECT_FALSE(g.run());
    EXPECT_EQ(out.getNx(), 5);
    EXPECT_EQ(out.getSampleRate(), 1234);
}
