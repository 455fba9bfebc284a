// Crafted sound files whose headers lie (tests/fixtures/hostile/, re-made by
// make-fixtures.py there): each must import cleanly and quickly, never hang the sound
// library, make it allocate gigabytes, or hand back nonsense sizes and rates.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "TestUtil.h"
#include "signal/Snd.h"
#include "signal/SndReader.h"

namespace {

std::string fixture(const std::string& name) {
    return std::string(QUORVANE_SOURCE_DIR) + "/tests/fixtures/hostile/" + name;
}

float unit(int v) {
    return static_cast<float>(v * 3.0517578124e-05);
}

std::vector<float> ramp16() {
    std::vector<float> v;
    for (int i = 0; i < 16; i++) v.push_back(unit(1000 * i));
    return v;
}

struct Case {
    const char* file;
    const char* fault;          // what the library did with it unguarded
    bool imports;               // false: refused, with an empty sound
    std::vector<float> samples; // when it imports: every sample of the sound
    int rate;
};

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

TEST(HostileSound, EveryCraftedFileGivesItsCleanResultQuickly) {
    std::vector<float> unsigned8;
    for (int b = 120; b < 136; b++) unsigned8.push_back(unit((b - 128) * 256));
    std::vector<float> cut;
    for (int i = 0; i < 20; i++) cut.push_back(unit(500 * i));
    const float full = unit(32767);
    const std::vector<float> special = {unit(16384), 0.0f, 0.0f, 0.0f, full, -1.0f, unit(-8192), full};

    const std::vector<Case> cases = {
        {"wav-data-size-wraps.wav", "chunk walk wraps, open loops for minutes", false, {}, 0},
        {"aiff-form-size-huge.aiff", "container 2 GB past the file, open crawls", false, {}, 0},
        {"aiff-anno-size-wraps.aiff", "chunk walk stands still, 4 GB asked each turn", false, {}, 0},
        {"wav-list-size-huge.wav", "LIST chunk past the file, open loops", false, {}, 0},
        {"wav-list-info-huge.wav", "INFO text of 2.3 GB allocated at open", false, {}, 0},
        {"aiff-name-huge.aiff", "NAME text of 2.3 GB allocated at open", false, {}, 0},
        {"wav-cue-count-huge.wav", "cue table of 64 GB allocated at open", false, {}, 0},
        {"fuzz-wav-stale-step.wav", "blind walk past the file wraps at 4 GB", false, {}, 0},
        {"fuzz-wav-blind-walk.wav", "blind walk of 400 MB past the file", false, {}, 0},
        {"fuzz-wav-msadpcm-no-samples-per-block.wav", "MS ADPCM divides by 0 samples a block", false, {}, 0},
        {"caf-kuki-huge.caf", "CAF magic cookie of 2.4 GB allocated at open", false, {}, 0},
        {"wav-rate-0.wav", "rate 0, frame count INT64_MIN", false, {}, 0},
        {"au-rate-0.au", "rate 0, frame count INT64_MIN", false, {}, 0},
        {"aiff-rate-0.aiff", "rate 0, frame count INT64_MIN", false, {}, 0},
        {"aiff-rate-nan.aiff", "rate NaN", false, {}, 0},
        {"aiff-rate-inf.aiff", "rate infinite", false, {}, 0},
        {"aiff-rate-1e300.aiff", "rate beyond any integer", false, {}, 0},
        {"wav-65535-channels.wav", "65535 channels, 128 MB a block", false, {}, 0},
        {"au-1000000-channels.au", "a million channels, 2 GB a block", false, {}, 0},
        {"au-truncated-20.au", "channels from memory never filled in", false, {}, 0},
        {"wav-frames-2g.wav", "2.1 G frames announced, 16 there", true, unsigned8, 8000},
        {"aiff-frames-2g.aiff", "2.1 G frames announced, 16 there", true, ramp16(), 8000},
        {"aiff-frames-4g.aiff", "4.29 G frames announced, 16 there", true, ramp16(), 8000},
        {"wav-float-nonfinite.wav", "NaN and infinities in float samples", true, special, 8000},
        {"wav-double-nonfinite.wav", "NaN and infinities in double samples", true, special, 8000},
        {"wav-cut-short.wav", "a download cut inside its data", true, cut, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.fault);
        ASSERT_TRUE(testutil::fileExists(fixture(c.file)));
        Snd s(5);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = s.importSound(fixture(c.file), 0, 0);
        EXPECT_LT(secondsSince(t0), 2.0);
        ASSERT_EQ(ok, c.imports);
        ASSERT_EQ(s.getNx(), static_cast<int>(c.samples.size()));
        for (int i = 0; i < s.getNx(); i++) EXPECT_EQ(s.get(i), c.samples[i]) << "sample " << i;
        if (c.imports) {
            EXPECT_EQ(s.getSampleRate(), c.rate);
        }
    }
}

TEST(HostileSound, AnUnbelievableFrameCountStillPadsToTheMinimumLength) {
    Snd s;
    ASSERT_TRUE(s.importSound(fixture("aiff-frames-4g.aiff"), 3, 100));
    ASSERT_EQ(s.getNx(), 100);
    const std::vector<float> ramp = ramp16();
    for (int i = 0; i < 16; i++) EXPECT_EQ(s.get(i), ramp[i]);
    for (int i = 16; i < 100; i++) EXPECT_EQ(s.get(i), 0.0f);
}

TEST(HostileSound, ReaderReportsOnlyWhatTheFileCanHold) {
    SndReader r;
    ASSERT_TRUE(r.open(fixture("aiff-frames-2g.aiff")));
    EXPECT_EQ(r.frames, -1);
    EXPECT_EQ(r.maxFrames, 16);
    EXPECT_EQ(r.channels, 1);
    ASSERT_TRUE(r.open(fixture("wav-cut-short.wav")));
    EXPECT_EQ(r.frames, -1);
    EXPECT_EQ(r.maxFrames, 20);
    // Refusals leave the reader closed and at its end.
    EXPECT_FALSE(r.open(fixture("au-truncated-20.au")));
    EXPECT_TRUE(r.atEnd);
    short buf[8];
    EXPECT_EQ(r.read(8, buf), 0);
}

// A 7 KB FLAC file announcing 59 M frames of 8 channels: the library goes on decoding
// something, so the sound stops at what 7 KB of lossless data can hold.
TEST(HostileSound, ALosslessStreamStopsAtWhatItsBytesCanHold) {
    const std::string path = fixture("fuzz-flac-frames-beyond-data.flac");
    SndReader r;
    ASSERT_TRUE(r.open(path));
    EXPECT_EQ(r.frames, -1);
    EXPECT_EQ(r.channels, 8);
    const long long bytes = static_cast<long long>(testutil::readBytes(path).size());
    EXPECT_LE(r.maxFrames, bytes * 4096 / 8);
    r.close();
    Snd s;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(s.importSound(path, 0, 0));
    EXPECT_LT(secondsSince(t0), 2.0);
    EXPECT_LE(s.getNx(), r.maxFrames);
}

// Files that are not regular files never reach the library, which would block on a pipe.
TEST(HostileSound, DirectoriesAndDevicesAreRefused) {
    testutil::TempDir dir;
    Snd s(3);
    EXPECT_FALSE(s.importSound(dir.root(), 0, 0));
    EXPECT_EQ(s.getNx(), 0);
    EXPECT_FALSE(s.importSound("/dev/null", 0, 0));
    ASSERT_EQ(mkfifo(dir.path("pipe.wav").c_str(), 0600), 0);
    EXPECT_FALSE(s.importSound(dir.path("pipe.wav"), 0, 0));
}
