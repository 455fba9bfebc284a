// The limits a sound file must keep, each tried on both sides of its bound: the channel
// count, the rate, the missing frames a cut file may keep as silence, and the frame count.
// The files are written here byte by byte, so that only the field under test is at its bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "TestUtil.h"
#include "signal/Snd.h"
#include "signal/SndReader.h"

namespace {

using Bytes = std::vector<unsigned char>;

void putLe(Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; i++) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putBe(Bytes& b, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; i--) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putTag(Bytes& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// A PCM WAVE file whose data chunk announces dataSize bytes, of which data is there.
Bytes wave(int channels, uint32_t rate, int bits, uint32_t dataSize, const Bytes& data) {
    const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
    Bytes b;
    putTag(b, "RIFF");
    putLe(b, 36u + dataSize, 4);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    putLe(b, 16, 4);
    putLe(b, 1, 2);
    putLe(b, static_cast<uint64_t>(channels), 2);
    putLe(b, rate, 4);
    putLe(b, static_cast<uint32_t>(rate * block), 4);
    putLe(b, block, 2);
    putLe(b, static_cast<uint64_t>(bits), 2);
    putTag(b, "data");
    putLe(b, dataSize, 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// 16-bit little-endian samples, frame by frame.
Bytes pcm16(const std::vector<int>& samples) {
    Bytes b;
    for (int v : samples) putLe(b, static_cast<uint16_t>(v), 2);
    return b;
}

// A positive finite rate as AIFF stores it, an 80-bit extended float.
Bytes extended(double x) {
    int e = 0;
    const double m = std::frexp(x, &e);  // x = m * 2^e, 0.5 <= m < 1
    Bytes b;
    putBe(b, static_cast<uint64_t>(e - 1 + 16383), 2);
    putBe(b, static_cast<uint64_t>(std::ldexp(m, 64)), 8);
    return b;
}

// A mono 16-bit AIFF file of the given samples and rate.
Bytes aiff(double rate, const std::vector<int>& samples) {
    Bytes comm;
    putTag(comm, "COMM");
    putBe(comm, 18, 4);
    putBe(comm, 1, 2);
    putBe(comm, samples.size(), 4);
    putBe(comm, 16, 2);
    const Bytes r = extended(rate);
    comm.insert(comm.end(), r.begin(), r.end());
    Bytes ssnd;
    putTag(ssnd, "SSND");
    putBe(ssnd, 8 + 2 * samples.size(), 4);
    putBe(ssnd, 0, 8);
    for (int v : samples) putBe(ssnd, static_cast<uint16_t>(v), 2);
    Bytes b;
    putTag(b, "FORM");
    putBe(b, 4 + comm.size() + ssnd.size(), 4);
    putTag(b, "AIFF");
    b.insert(b.end(), comm.begin(), comm.end());
    b.insert(b.end(), ssnd.begin(), ssnd.end());
    return b;
}

float unit(int v) {
    return static_cast<float>(v * 3.0517578124e-05);
}

// A refusal of ours: one line on standard error, naming the file, not the library's.
void expectOurRefusal(const std::string& err, const std::string& path, const std::string& what) {
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << ": " << err;
    EXPECT_NE(err.find("\"" + path + "\": "), std::string::npos) << what << ": " << err;
    EXPECT_EQ(err.find("Audio File Library"), std::string::npos) << what << ": " << err;
}

}  // namespace

TEST(SoundLimits, ChannelsAndRatesOnBothSidesOfTheirBounds) {
    testutil::TempDir dir;
    // Channel c of frame f holds 100 c + f, so the channel taken shows in its samples.
    auto channels = [](int n) {
        std::vector<int> v;
        for (int f = 0; f < 2; f++)
            for (int c = 0; c < n; c++) v.push_back(100 * c + f);
        return v;
    };
    struct Limit {
        const char* name;
        Bytes file;
        int channel;              // the one imported
        std::vector<int> values;  // when it imports: its 16-bit values; empty: refused
        int rate;
    };
    const std::vector<Limit> cases = {
        {"256 channels, the last one taken", wave(256, 8000, 16, 1024, pcm16(channels(256))), 255, {25500, 25501}, 8000},
        {"257 channels", wave(257, 8000, 16, 1028, pcm16(channels(257))), 0, {}, 0},
        {"1 Hz", wave(1, 1, 16, 4, pcm16({7, -7})), 0, {7, -7}, 1},
        {"1 Hz as a float", aiff(1.0, {7, -7}), 0, {7, -7}, 1},
        {"just below 1 Hz", aiff(std::nextafter(1.0, 0.0), {7, -7}), 0, {}, 0},
        {"2^31 - 1 Hz", wave(1, 2147483647u, 16, 4, pcm16({7, -7})), 0, {7, -7}, 2147483647},
        {"just below 2^31 Hz, truncated", aiff(2147483647.75, {7, -7}), 0, {7, -7}, 2147483647},
        {"2^31 Hz", wave(1, 2147483648u, 16, 4, pcm16({7, -7})), 0, {}, 0},
        {"2^31 Hz as a float", aiff(2147483648.0, {7, -7}), 0, {}, 0},
    };
    for (const Limit& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.path("limit");
        testutil::writeBytes(path, c.file);
        Snd s(5);
        testing::internal::CaptureStderr();
        const bool ok = s.importSound(path, c.channel, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.values.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(s.getNx(), 0);
            expectOurRefusal(err, path, c.name);
            continue;
        }
        ASSERT_TRUE(ok) << err;
        EXPECT_EQ(s.getSampleRate(), c.rate);
        ASSERT_EQ(s.getNx(), static_cast<int>(c.values.size()));
        for (int i = 0; i < s.getNx(); i++) EXPECT_EQ(s.get(i), unit(c.values[static_cast<size_t>(i)])) << i;
    }
}

// A file cut short keeps its announced length, silent past its data, when the missing part
// is no larger than the part there or than KEPT_MISSING_FRAMES; beyond both it is as long
// as its data.
TEST(SoundLimits, MissingFramesAreKeptUpToTheirBound) {
    testutil::TempDir dir;
    const int kept = SndReader::KEPT_MISSING_FRAMES;
    ASSERT_EQ(kept, 65536);
    struct Cut {
        const char* name;
        int present;
        int missing;
        int nx;
    };
    const std::vector<Cut> cases = {
        {"65,536 missing, 16 there", 16, kept, 16 + kept},
        {"65,537 missing, 16 there", 16, kept + 1, 16},
        {"as many missing as there", 100000, 100000, 200000},
        {"one more missing than there", 100000, 100001, 100000},
    };
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.name);
        // 8-bit unsigned mono: every frame there is loud (byte 200), silence is byte 128.
        const std::string path = dir.path("cut.wav");
        testutil::writeBytes(path, wave(1, 8000, 8, static_cast<uint32_t>(c.present + c.missing),
                                        Bytes(static_cast<size_t>(c.present), 200)));
        SndReader r;
        ASSERT_TRUE(r.open(path));
        EXPECT_EQ(r.frames, c.nx);
        EXPECT_EQ(r.framesPresent, c.present);
        r.close();
        Snd s;
        ASSERT_TRUE(s.importSound(path, 0, 0));
        ASSERT_EQ(s.getNx(), c.nx);
        EXPECT_EQ(s.get(c.present - 1), unit(72 * 256));
        EXPECT_EQ(s.get(c.present), 0.0f);
        EXPECT_EQ(s.get(c.nx - 1), c.nx > c.present ? 0.0f : unit(72 * 256));
    }
}

// The data of 2^31 - 1 and of 2^31 one-byte frames, in sparse files that take no room on
// disk: the first is as long as a sound can be, the second one frame too long. Only the
// reader opens the first, as an import would allocate 8 GB.
TEST(SoundLimits, TheFrameCountEndsAt2To31Minus1) {
    testutil::TempDir dir;
    for (const uint32_t frames : {0x7FFFFFFFu, 0x80000000u}) {
        SCOPED_TRACE(frames);
        const std::string path = dir.path("long.wav");
        const Bytes head = wave(1, 8000, 8, frames, {130, 140, 150});
        testutil::writeBytes(path, head);
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(head.size() - 3 + frames)), 0);
        if (frames == 0x7FFFFFFFu) {
            SndReader r;
            ASSERT_TRUE(r.open(path));
            EXPECT_EQ(r.frames, 0x7FFFFFFF);
            EXPECT_EQ(r.framesPresent, 0x7FFFFFFF);
            short block[1024];
            ASSERT_EQ(r.read(1024, block), 1024);
            EXPECT_EQ(block[0], 2 * 256);
            EXPECT_EQ(block[2], 22 * 256);
            EXPECT_EQ(block[3], -128 * 256);  // a zero byte of the hole
            continue;
        }
        Snd s(5);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(s.importSound(path, 0, 0));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.getNx(), 0);
        expectOurRefusal(err, path, "2^31 frames");
    }
}
