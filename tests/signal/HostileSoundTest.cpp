// Crafted sound files whose headers lie (tests/fixtures/hostile/, re-made by
// make-fixtures.py there): each must import cleanly and quickly, never hang the sound
// library, make it allocate gigabytes, hand back nonsense sizes and rates, or samples made
// of memory the file never filled.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

// The 100 frames of the ramp the crafted files of 100 frames hold (make-fixtures.py).
std::vector<float> ramp100() {
    std::vector<float> v;
    for (int i = 0; i < 100; i++) v.push_back(unit((i * 331) % 4000 * 8 - 16000));
    return v;
}

// Imports a file and collects what it wrote on standard error.
bool importQuietly(Snd& s, const std::string& path, std::string& err) {
    testing::internal::CaptureStderr();
    const bool ok = s.importSound(path, 0, 0);
    err = testing::internal::GetCapturedStderr();
    return ok;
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
    cut.resize(64, 0.0f);  // the 44 frames that never arrived stay silent
    const float full = unit(32767);
    // NaN is silence; everything else as the library converts it, infinities clipped.
    const std::vector<float> special = {unit(16384), 0.0f, full, -1.0f, full, -1.0f, unit(-8192), full};
    const std::vector<float> ramp = ramp100();
    const std::vector<float> silent100(100, 0.0f);
    std::vector<float> staleStep;
    for (int v : {255, -6144, -12285, -18425, -24565, -30705, 28691, 22551}) staleStep.push_back(unit(v));

    const std::vector<Case> cases = {
        {"wav-data-size-wraps.wav", "chunk walk wraps, open loops for minutes", false, {}, 0},
        {"aiff-form-size-huge.aiff", "container 2 GB past the file, open crawls", false, {}, 0},
        {"aiff-anno-size-wraps.aiff", "chunk walk stands still, 4 GB asked each turn", false, {}, 0},
        {"wav-list-size-huge.wav", "LIST chunk past the file, open loops", false, {}, 0},
        {"wav-list-info-huge.wav", "INFO text of 2.3 GB allocated at open", false, {}, 0},
        {"aiff-name-huge.aiff", "NAME text of 2.3 GB allocated at open", false, {}, 0},
        {"wav-cue-count-huge.wav", "cue table of 64 GB allocated at open", false, {}, 0},
        {"fuzz-wav-stale-step.wav", "refused once: container size unknown, 8 frames there", true, staleStep, 8000},
        {"fuzz-wav-blind-walk.wav", "blind walk of 400 MB past the file", false, {}, 0},
        {"fuzz-wav-msadpcm-no-samples-per-block.wav", "MS ADPCM divides by 0 samples a block", false, {}, 0},
        {"caf-kuki-huge.caf", "CAF magic cookie of 2.4 GB allocated at open", false, {}, 0},
        {"caf-data-size-negative.caf", "CAF magic cookie of 14 EB allocated at open", false, {}, 0},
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
        {"wav-msadpcm-65535-per-block.wav", "MS ADPCM writes 2 bytes past its block buffer", false, {}, 0},
        {"wav-msadpcm-block-overrun.wav", "MS ADPCM decodes memory past each block", false, {}, 0},
        {"wav-msadpcm-block-beyond-buffer.wav", "MS ADPCM reads a block past its read buffer", false, {}, 0},
        {"wav-msadpcm-block-past-bound.wav", "MS ADPCM reads a block 1 byte past its read buffer", false, {}, 0},
        {"flac-second-stream-info.flac", "the library believes a second one: 2e9 samples, 8 GB", false, {}, 0},
        {"flac-starts-at-second-frame.flac", "the library hands back samples it never wrote", false, {}, 0},
        {"flac-first-frame-damaged.flac", "imported as an empty sound; its first samples are lost", false, {}, 0},
        {"flac-frames-deeper-than-stream-info.flac", "imported as an empty sound; 24-bit frames, 16 in its info", false, {}, 0},
        {"flac-false-frame-headers.flac", "each header tried in turn: minutes for megabytes of them", false, {}, 0},
        {"wav-odd-list-no-pad.wav", "refused once: last chunk of odd size without pad", true, ramp16(), 8000},
        {"wav-rate-20mhz.wav", "refused once: a rate beyond 10 MHz", true, ramp16(), 20000000},
        {"voc-type1.voc", "honest, the old sound block", true, unsigned8, 10989},
        {"voc-type9.voc", "honest, the new sound block", true, ramp16(), 8000},
        {"smp-magic-only.smp", "0 frames at a rate from the stack", false, {}, 0},
        {"smp-no-trailer.smp", "100 frames at a rate from the stack", false, {}, 0},
        {"smp-cut-in-rate.smp", "a rate made of 2 bytes and the stack", false, {}, 0},
        {"wav-cut-in-data-size.wav", "100 silent frames from half a size field", false, {}, 0},
        {"aiff-cut-after-ssnd-tag.aiff", "a seek by an offset never read", false, {}, 0},
        {"aiff-cut-in-ssnd-offset.aiff", "a seek by half an offset", false, {}, 0},
        {"aiff-no-comm.aiff", "format from the stack", false, {}, 0},
        {"8svx-cut-in-body-size.8svx", "a length from half a size field", false, {}, 0},
        {"wav-cut-in-cue-header.wav", "cue points from memory never filled", false, {}, 0},
        {"au-data-past-end.au", "36 silent frames from a negative distance", false, {}, 0},
        {"wav-riff-size-4g-2.wav", "blind walk past the file wraps at 4 GB", false, {}, 0},
        {"caf-cut-9.caf", "refused without a word", false, {}, 0},
        {"caf-no-desc.caf", "format from memory never filled", false, {}, 0},
        {"nist-rate-not-a-number.sph", "the rate of another field: 2 Hz", false, {}, 0},
        {"aiff-ssnd-header-only.aiff", "SSND header whole, no data: COMM's length", true, silent100, 8000},
        {"smp-ramp.smp", "honest, rate in its trailer", true, ramp, 8000},
        {"caf-ramp.caf", "honest, 16-bit PCM", true, ramp16(), 8000},
        // ALAC is refused, honest or not: the library's decoder trusts its packets.
        {"caf-alac.caf", "refused: honest, one ALAC packet", false, {}, 0},
        {"caf-alac-valid-frames-negative.caf", "refused: 0 frames by a count of -5", false, {}, 0},
        {"caf-alac-partial-frame-beyond-buffer.caf", "honest header, a packet of 2^20 samples: writes past 16 KB",
         false, {}, 0},
        {"caf-alac-kuki-empty.caf", "empty magic cookie: NULL dereferenced at open", false, {}, 0},
        {"caf-alac-frame-length-0.caf", "frame length 0: writes past its buffers, heap corrupt", false, {}, 0},
        {"caf-alac-frames-per-packet-beyond-cookie.caf", "4096 frames a packet in buffers of 16", false, {}, 0},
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
    EXPECT_EQ(r.frames, 16);
    EXPECT_EQ(r.framesPresent, 16);
    EXPECT_EQ(r.channels, 1);
    ASSERT_TRUE(r.open(fixture("wav-cut-short.wav")));
    EXPECT_EQ(r.frames, 64);
    EXPECT_EQ(r.framesPresent, 20);
    // Reads stop where the data does, and say so.
    short buf[64];
    EXPECT_EQ(r.read(64, buf), 20);
    EXPECT_TRUE(r.atEnd);
    // Refusals leave the reader closed and at its end.
    EXPECT_FALSE(r.open(fixture("au-truncated-20.au")));
    EXPECT_TRUE(r.atEnd);
    EXPECT_EQ(r.read(8, buf), 0);
}

// The length a sound gets: what the stream really decodes to, or the header's count where
// the part of it that is missing is bounded. A FLAC stream's frames count also where they
// follow junk or a metadata length that is wrong.
TEST(HostileSound, LengthsAreWhatTheFileHolds) {
    struct Length {
        const char* file;
        const char* claim;
        int nx;
        int present;  // the samples after these are silent
    };
    const Length lengths[] = {
        {"flac-tone.flac", "9,600 samples, honest", 9600, 9600},
        {"flac-claims-2e9.flac", "2e9 samples in 5 KB", 9600, 9600},
        {"flac-length-unknown.flac", "0 samples: unknown", 9600, 9600},
        {"flac-total-short.flac", "5,000 samples, 9,600 in its frames", 5000, 5000},
        {"flac-cut-in-first-frame.flac", "9,600, and 10 bytes of the first frame", 9600, 0},
        {"flac-cut-in-second-frame.flac", "9,600, and 10 bytes of the second frame", 9600, 4096},
        {"flac-cut-length-unknown.flac", "unknown, and 10 bytes of the second frame", 4096, 4096},
        {"flac-junk-before-frames.flac", "9,600 after 16 bytes of junk", 9600, 9600},
        {"flac-seektable-length-short.flac", "9,600 after a seek table 16 bytes short", 9600, 9600},
        {"flac-comment-length-long.flac", "9,600 after a comment 16 bytes long", 9600, 9600},
        {"flac-comment-short-total-beyond.flac", "2^32 + 9,600 after a comment 16 bytes short", 9600, 9600},
        {"fuzz-flac-frames-beyond-data.flac", "59 M frames of 8 channels in 7 KB", 0, 0},
        {"wav-cut-short.wav", "64 frames, 20 there", 64, 20},
        {"wav-frames-2g.wav", "2^31 frames in 60 bytes", 16, 16},
        {"aiff-frames-4g.aiff", "2^32 frames, 16 there", 16, 16},
        {"wav-msadpcm-predictor-9.wav", "8,000 frames, the 4th block undecodable", 8000, 1500},
    };
    Snd tone;
    ASSERT_TRUE(tone.importSound(fixture("flac-tone.flac"), 0, 0));
    for (const Length& c : lengths) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.claim);
        Snd s(3);
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_TRUE(s.importSound(fixture(c.file), 0, 0));
        EXPECT_LT(secondsSince(t0), 2.0);
        ASSERT_EQ(s.getNx(), c.nx);
        int lastSound = -1;
        for (int i = 0; i < s.getNx(); i++)
            if (s.get(i) != 0.0f) lastSound = i;
        EXPECT_LT(lastSound, c.present);
        EXPECT_GE(lastSound, c.present - 8);  // a tone may pass through 0 at its end
        if (std::string(c.file).rfind("flac-", 0) == 0) {
            for (int i = 0; i < c.present; i++) ASSERT_EQ(s.get(i), tone.get(i)) << i;
        }
    }
}

// The honest stream's samples are the tone sox reads from it.
TEST(HostileSound, AFlacStreamDecodesAsSoxDecodesIt) {
    Snd s;
    ASSERT_TRUE(s.importSound(fixture("flac-tone.flac"), 0, 0));
    const std::string raw =
        testutil::mustRun("sox '" + fixture("flac-tone.flac") + "' -t raw -e signed -b 24 -L - 2>/dev/null");
    ASSERT_EQ(raw.size(), 9600u * 3);
    for (int i = 0; i < 9600; i++) {
        // The library hands 24-bit samples on as their top 16 bits.
        const int top = static_cast<int8_t>(raw[3 * i + 2]) * 256 + static_cast<uint8_t>(raw[3 * i + 1]);
        ASSERT_EQ(s.get(i), unit(top)) << i;
    }
}

// Streams whose writer left a size unknown (0xFFFFFFFF), and counts that the library's own
// cannot hold (NIST's sample_count from 2^31 on, or negative): each reads the samples sox
// reads, to the end of the file, where the library alone refused them or gave silence.
TEST(HostileSound, UnknownSizesAndCountsTooLargeGiveTheSamplesSoxReads) {
    for (const char* name : {"wav-riff-size-unknown.wav", "wav-data-size-unknown.wav", "wav-sizes-unknown-2000.wav",
                             "aiff-ssnd-size-unknown.aiff", "aiff-sizes-unknown.aiff", "nist-count-2g.sph",
                             "nist-count-4g-8.sph", "nist-count-negative.sph", "nist-honest.sph", "smp-ramp.smp"}) {
        SCOPED_TRACE(name);
        const std::string raw =
            testutil::mustRun("sox '" + fixture(name) + "' -t raw -e signed -b 16 -L - 2>/dev/null");
        ASSERT_GE(raw.size(), 200u);
        Snd s(3);
        std::string err;
        ASSERT_TRUE(importQuietly(s, fixture(name), err)) << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(s.getSampleRate(), 8000);
        ASSERT_EQ(s.getNx(), static_cast<int>(raw.size() / 2));
        for (int i = 0; i < s.getNx(); i++) {
            const int v = static_cast<int16_t>(static_cast<uint8_t>(raw[2 * i]) |
                                               (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
            ASSERT_EQ(s.get(i), unit(v)) << i;
        }
    }
}

// A container cut anywhere from the start of its sample-data chunk to the end of that
// chunk's header (for SSND its offset and block size too; for CAF the edit count) is
// refused with one line; with the header whole and no data, the length is the one the
// header announces, silent, by the bounded rule.
TEST(HostileSound, FilesCutInsideTheirSampleDataHeaderAreRefused) {
    struct Container {
        const char* file;
        const char* tag;
        size_t header;
        int silentFrames;
    };
    testutil::TempDir dir;
    for (const Container& c : {Container{"wav-ramp.wav", "data", 8, 100}, Container{"aiff-ramp.aiff", "SSND", 16, 100},
                               Container{"8svx-ramp.8svx", "BODY", 8, 100}, Container{"caf-ramp.caf", "data", 16, 16}}) {
        const std::vector<unsigned char> whole = testutil::readBytes(fixture(c.file));
        const std::string bytes(whole.begin(), whole.end());
        const size_t at = bytes.find(c.tag, 12);
        ASSERT_NE(at, std::string::npos) << c.file;
        const std::string cut = dir.path(std::string("cut-") + c.file);
        for (size_t n = at; n <= at + c.header; n++) {
            SCOPED_TRACE(std::string(c.file) + " cut to " + std::to_string(n) + " bytes");
            testutil::writeBytes(cut, std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(n)));
            Snd s(3);
            std::string err;
            const bool ok = importQuietly(s, cut, err);
            if (n < at + c.header) {
                EXPECT_FALSE(ok);
                EXPECT_EQ(s.getNx(), 0);
                EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            } else {
                ASSERT_TRUE(ok) << err;
                ASSERT_EQ(s.getNx(), c.silentFrames);
                for (int i = 0; i < s.getNx(); i++) ASSERT_EQ(s.get(i), 0.0f) << i;
            }
        }
    }
}

// A Creative Voice file cut inside the fields of its sound block (type 1: rate code and
// codec; type 9: rate, bits, channels, codec): the library would read them from memory the
// file never filled, so each is refused; the whole block imports.
TEST(HostileSound, VoiceFilesCutInsideTheirSoundBlockAreRefused) {
    testutil::TempDir dir;
    for (const char* name : {"voc-type1.voc", "voc-type9.voc"}) {
        const std::vector<unsigned char> whole = testutil::readBytes(fixture(name));
        const size_t fieldsEnd = name[8] == '1' ? 32 : 42;
        for (size_t n = 26; n < fieldsEnd; n++) {
            const std::string cut = dir.path("cut.voc");
            testutil::writeBytes(cut, std::vector<unsigned char>(whole.begin(), whole.begin() + n));
            Snd s(3);
            EXPECT_FALSE(s.importSound(cut, 0, 0)) << name << " cut to " << n << " bytes";
            EXPECT_EQ(s.getNx(), 0);
        }
        Snd s;
        EXPECT_TRUE(s.importSound(fixture(name), 0, 0)) << name;
    }
}

// Run only as the child of the next test: imports the file it is given and writes what
// came of it, every sample's bits included.
TEST(HostileSoundChild, WriteImport) {
    const char* path = std::getenv("QUORVANE_IMPORT_PATH");
    const char* out = std::getenv("QUORVANE_IMPORT_OUT");
    if (!path || !out) GTEST_SKIP() << "run by HeapContentsNeverReachTheSound";
    Snd s(3);
    const bool ok = s.importSound(path, 0, 0);
    std::string text = std::to_string(ok) + " " + std::to_string(s.getNx()) + " " + std::to_string(s.getSampleRate());
    for (int i = 0; i < s.getNx(); i++) {
        const float v = s.get(i);
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        text += " " + std::to_string(bits);
    }
    testutil::writeBytes(out, std::vector<unsigned char>(text.begin(), text.end()));
}

// Each file imported in a fresh process whose heap starts out filled with 77 and then
// with 165: were any sample, rate or length taken from memory the file did not fill, the
// two would differ.
TEST(HostileSound, HeapContentsNeverReachTheSound) {
    testutil::TempDir dir;
    std::vector<std::string> files;
    for (const char* name : {"flac-cut-in-first-frame.flac", "flac-cut-in-second-frame.flac",
                             "flac-junk-before-frames.flac", "flac-comment-length-long.flac",
                             "flac-starts-at-second-frame.flac", "flac-first-frame-damaged.flac",
                             "wav-msadpcm-predictor-9.wav",
                             "wav-msadpcm-block-overrun.wav", "wav-msadpcm-65535-per-block.wav",
                             "wav-msadpcm-block-beyond-buffer.wav", "wav-msadpcm-block-past-bound.wav",
                             "wav-msadpcm-block-at-bound.wav",
                             "fuzz-flac-frames-beyond-data.flac", "wav-cut-short.wav",
                             "smp-magic-only.smp", "smp-no-trailer.smp", "smp-cut-in-rate.smp", "smp-version-2-0.smp",
                             "wav-cut-in-data-size.wav", "wav-cut-in-cue-header.wav", "aiff-cut-after-ssnd-tag.aiff",
                             "aiff-cut-in-ssnd-offset.aiff",
                             "aiff-ssnd-header-only.aiff", "aiff-no-comm.aiff", "8svx-cut-in-body-size.8svx",
                             "au-data-past-end.au", "nist-count-2g.sph", "nist-count-4g-8.sph",
                             "nist-count-negative.sph",
                             "nist-channels-not-a-number.sph", "nist-rate-not-a-number.sph",
                             "caf-alac-valid-frames-negative.caf", "caf-cut-9.caf", "caf-no-desc.caf",
                             "wav-riff-size-unknown.wav",
                             "wav-data-size-unknown.wav", "wav-sizes-unknown-2000.wav", "aiff-ssnd-size-unknown.aiff",
                             "aiff-sizes-unknown.aiff", "wav-riff-wave-only.wav", "wav-no-data-chunk.wav",
                             "wav-sizes-zero.wav", "aifc-no-fver-1000-channels.aifc"})
        files.push_back(fixture(name));
    for (const char* name : {"voc-type1.voc", "voc-type9.voc"}) {
        const std::vector<unsigned char> whole = testutil::readBytes(fixture(name));
        for (size_t n = 30; n <= 37; n++) {
            files.push_back(dir.path(std::to_string(n) + name));
            testutil::writeBytes(files.back(), std::vector<unsigned char>(whole.begin(), whole.begin() + n));
        }
    }
    char self[4096] = {0};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const char* asan = std::getenv("ASAN_OPTIONS");
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        std::string results[2];
        for (int k = 0; k < 2; k++) {
            const std::string fill = k == 0 ? "77" : "165";
            const std::string out = dir.path("result");
            std::remove(out.c_str());
            const std::string cmd = "MALLOC_PERTURB_=" + fill + " ASAN_OPTIONS='" + (asan ? std::string(asan) + ":" : "") +
                                    "malloc_fill_byte=" + fill + ":max_malloc_fill_size=1073741824' QUORVANE_IMPORT_PATH='" +
                                    file + "' QUORVANE_IMPORT_OUT='" + out + "' '" + self +
                                    "' --gtest_filter=HostileSoundChild.WriteImport >/dev/null 2>&1";
            ASSERT_EQ(testutil::runCommand(cmd).status, 0);
            const std::vector<unsigned char> bytes = testutil::readBytes(out);
            results[k].assign(bytes.begin(), bytes.end());
            ASSERT_FALSE(results[k].empty());
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

// Decoding alone tells this stream's length (its header says "unknown"): 32,770 constant
// frames of 65,535 samples, past what a 32-bit count holds. It takes the decoder about 2 s.
TEST(HostileSound, AFlacStreamBeyondA32BitCountIsRefused) {
    Snd s(5);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(s.importSound(fixture("flac-beyond-32-bits.flac"), 0, 0));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.getNx(), 0);
    EXPECT_NE(err.find("more samples than a sound can"), std::string::npos) << err;
}

// Every refusal leaves a line on standard error: the library's own where it fails to open
// the path, ours, naming the file and the reason, where our checks refuse it.
TEST(HostileSound, EveryRefusalSaysWhy) {
    testutil::TempDir dir;
    ASSERT_EQ(mkfifo(dir.path("pipe.wav").c_str(), 0600), 0);
    struct Refusal {
        std::string path;
        bool library;  // the library's message, not ours
    };
    const std::vector<Refusal> refusals = {
        {dir.path("missing.wav"), true},
        {std::string(), true},
        {dir.path("pipe.wav"), false},
        {dir.root(), false},
        {"/dev/null", false},
        {fixture("wav-msadpcm-65535-per-block.wav"), false},
        {fixture("aiff-rate-nan.aiff"), false},
        {fixture("flac-first-frame-damaged.flac"), false},
        {fixture("wav-bits-0.wav"), true},
        // The library refused these without a word.
        {fixture("wav-riff-wave-only.wav"), false},
        {fixture("wav-no-data-chunk.wav"), false},
        {fixture("wav-sizes-zero.wav"), false},
        {fixture("caf-cut-9.caf"), false},
        {fixture("caf-no-desc.caf"), false},
        // The library would decode it; ours, before the library reads the file.
        {fixture("caf-alac.caf"), false},
        {fixture("caf-alac-kuki-empty.caf"), false},
        {fixture("nist-channels-not-a-number.sph"), false},
        {fixture("smp-version-2-0.smp"), false},
        // The library opens it with a remark; our channel check refuses it.
        {fixture("aifc-no-fver-1000-channels.aifc"), false},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.path);
        Snd s;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(s.importSound(r.path, 0, 0));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        if (r.library) {
            EXPECT_EQ(err.rfind("Audio File Library: ", 0), 0u) << err;
        } else {
            EXPECT_EQ(err.rfind("Quorvane: cannot import \"" + r.path + "\": ", 0), 0u) << err;
            EXPECT_EQ(err.find("Audio File Library"), std::string::npos) << err;
        }
    }
}

// ALAC in CAF never reaches the library's decoder, honest or not: it writes past its buffers
// on packets whose header is the honest one. The refusal says it is ALAC.
TEST(HostileSound, AlacInCafIsRefusedAsAlac) {
    for (const char* name : {"caf-alac.caf", "caf-alac-valid-frames-negative.caf",
                             "caf-alac-partial-frame-beyond-buffer.caf", "caf-alac-kuki-empty.caf",
                             "caf-alac-frame-length-0.caf", "caf-alac-frames-per-packet-beyond-cookie.caf"}) {
        SCOPED_TRACE(name);
        Snd s(3);
        std::string err;
        EXPECT_FALSE(importQuietly(s, fixture(name), err));
        EXPECT_EQ(s.getNx(), 0);
        EXPECT_EQ(err, "Quorvane: cannot import \"" + fixture(name) +
                           "\": it is ALAC, which the audiofile library decodes past its buffers on damaged packets\n");
    }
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
