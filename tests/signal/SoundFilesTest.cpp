/*
 * Checks Snd's import and export against sox, which acts as the independent second opinion. Import
 * tests let sox or raw bytes build a fixture in a TempDir, load it with importSound, then compare
 * get() with an integer sample times SCALE, taken from a known input or from sox's own decoding.
 * Export tests go the other way: samples are set, exportSound writes them, and soxi, sox or a
 * second import reads the result. Both programs must be runnable from the shell.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "signal/Snd.h"

using testutil::mustRun;
using testutil::TempDir;

namespace {

// Marginally below 1/32768, yet close enough that rounding to float lands on the exact fractions:
// 16384 * SCALE becomes 0.5f and -32768 * SCALE becomes -1.0f. Products are formed in double and
// narrowed once, because the tests compare floats for equality.
const double SCALE = 3.0517578124e-05;

// Writes raw little-endian samples and lets sox wrap them in a sound file, so that no
// fixture passes through our own writer.
std::string soxFile(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& raw,
                    const std::string& rawFormat, const std::string& outOptions = "") {
    // The raw file has no header, so rawFormat must state rate, encoding, depth and channels ahead
    // of the input path. outOptions sits just before the output path and so affects only the file
    // written. Single quotes let paths hold spaces, though not a quote character.
    const std::string rawPath = dir.path(name + ".raw");
    testutil::writeBytes(rawPath, raw);
    const std::string out = dir.path(name);
    mustRun("sox -t raw " + rawFormat + " '" + rawPath + "' " + outOptions + " '" + out + "'");
    return out;
}

// Low byte first whatever the host's byte order: -2 is 0xfffe and becomes fe ff.
std::vector<uint8_t> pcm16(const std::vector<int16_t>& v) {
    std::vector<uint8_t> b;
    for (int16_t s : v) {
        b.push_back(static_cast<uint8_t>(s & 0xff));
        b.push_back(static_cast<uint8_t>((s >> 8) & 0xff));
    }
    return b;
}

// What sox itself reads back from a file, as signed 16-bit mono values.
std::vector<int16_t> soxSamples(const std::string& path, const std::string& type = "") {
    // The type goes in front of the input path, where it overrides what sox would conclude from
    // the extension. The output is headerless, so the bytes are samples from the first one on; a
    // stereo file would come back interleaved, left before right.
    const std::string out = mustRun("sox " + type + " '" + path + "' -t raw -e signed -b 16 -L -");
    std::vector<int16_t> v;
    // Testing i + 1 rather than size() - 1 keeps empty output from wrapping round to a huge
    // unsigned bound, and ignores an odd last byte.
    for (size_t i = 0; i + 1 < out.size(); i += 2)
        v.push_back(static_cast<int16_t>(static_cast<uint8_t>(out[i]) | (static_cast<uint8_t>(out[i + 1]) << 8)));
    return v;
}

}  // namespace

// Import must depend on neither container nor depth: the same seven 16-bit values are expected
// from WAV, AIFF, FLAC and an AIFF file named .wav, so the format has to be found from the
// content.
TEST(SoundImport, FormatsAndDepthsGiveTheSpecifiedValues) {
    TempDir dir;
    const std::vector<int16_t> v16 = {0, 16384, -16384, 32767, -32768, 1, -1};
    std::vector<float> expected16;
    for (int16_t s : v16) expected16.push_back(static_cast<float>(s * SCALE));
    // 8-bit files reach us scaled by 256, 24-bit ones with their low byte dropped.
    const std::vector<uint8_t> u8 = {0, 64, 128, 192, 255};
    std::vector<float> expected8;
    // Unsigned 8-bit audio has its silence at 128: 0 gives -128 * 256 = -32768, 128 gives 0, and
    // 255 gives 127 * 256 = 32512, short of full scale.
    for (uint8_t u : u8) expected8.push_back(static_cast<float>((u - 128) * 256 * SCALE));
    const std::vector<int32_t> s24 = {0x7fffff, -0x800000, 0x123456, -0x123456, 255, -1};
    std::vector<uint8_t> raw24;
    std::vector<float> expected24;
    for (int32_t s : s24) {
        raw24.push_back(static_cast<uint8_t>(s & 0xff));
        raw24.push_back(static_cast<uint8_t>((s >> 8) & 0xff));
        raw24.push_back(static_cast<uint8_t>((s >> 16) & 0xff));
        // The shift rounds towards minus infinity, not towards zero: 255 becomes 0 but -1 stays
        // -1, and -0x123456 becomes -4661, where a division by 256 would give -4660.
        expected24.push_back(static_cast<float>((s >> 8) * SCALE));
    }
    const std::string r16 = "-r 44100 -e signed -b 16 -c 1";

    struct Case {
        std::string name;
        std::string path;
        std::vector<float> expected;
    };
    const std::vector<Case> cases = {
        {"16-bit WAV", soxFile(dir, "a.wav", pcm16(v16), r16), expected16},
        {"8-bit WAV", soxFile(dir, "b.wav", u8, "-r 44100 -e unsigned -b 8 -c 1"), expected8},
        {"24-bit WAV", soxFile(dir, "c.wav", raw24, "-r 44100 -e signed -b 24 -c 1"), expected24},
        {"AIFF", soxFile(dir, "d.aiff", pcm16(v16), r16), expected16},
        {"FLAC", soxFile(dir, "e.flac", pcm16(v16), r16), expected16},
        {"wrong extension", soxFile(dir, "f.wav", pcm16(v16), r16, "-t aiff"), expected16},
    };
    for (const Case& c : cases) {
        Snd s;
        ASSERT_TRUE(s.importSound(c.path, 0, 0)) << c.name;
        ASSERT_EQ(s.getNx(), static_cast<int>(c.expected.size())) << c.name;
        EXPECT_EQ(s.getSampleRate(), 44100) << c.name;
        for (size_t i = 0; i < c.expected.size(); i++)
            EXPECT_EQ(s.get(static_cast<int>(i)), c.expected[i]) << c.name << " sample " << i;
    }
    Snd s;
    ASSERT_TRUE(s.importSound(cases[0].path, 0, 0));
    // Literal values, so that a wrong SCALE shared by the expectations above cannot go unnoticed.
    EXPECT_EQ(s.get(1), 0.5f);
    EXPECT_EQ(s.get(4), -1.0f);
    EXPECT_EQ(s.get(3), 0.99996948f);
}

TEST(SoundImport, ChannelsLengthsAndRate) {
    TempDir dir;
    // 3000 stereo frames: left counts up, right counts down.
    std::vector<int16_t> stereo;
    for (int i = 0; i < 3000; i++) {
        stereo.push_back(static_cast<int16_t>(i));
        stereo.push_back(static_cast<int16_t>(-i));
    }
    const std::string st = soxFile(dir, "st.wav", pcm16(stereo), "-r 48000 -e signed -b 16 -c 2");
    struct Case {
        int channel;
        int minLength;
        int nx;
        float sign;
    };
    // Channel numbers past the last one wrap round: in a stereo file 2 means left and 3 means
    // right. The minimum length only ever extends, so 5000 adds 2000 silent samples while 10
    // leaves the 3000 frames alone.
    for (const Case& c : {Case{0, 0, 3000, 1.0f}, Case{1, 0, 3000, -1.0f}, Case{3, 0, 3000, -1.0f},
                          Case{2, 5000, 5000, 1.0f}, Case{0, 10, 3000, 1.0f}}) {
        Snd s;
        ASSERT_TRUE(s.importSound(st, c.channel, c.minLength));
        ASSERT_EQ(s.getNx(), c.nx);
        EXPECT_EQ(s.getSampleRate(), 48000);
        EXPECT_EQ(s.get(2999), c.sign * static_cast<float>(2999 * SCALE)) << c.channel;
        EXPECT_EQ(s.get(1234), c.sign * static_cast<float>(1234 * SCALE)) << c.channel;
        for (int i = 3000; i < c.nx; i++) ASSERT_EQ(s.get(i), 0.0f) << i;
    }

    // Exactly two blocks, then a read that returns nothing.
    std::vector<int16_t> ramp(2048);
    // The largest value is 2047 * 7 = 14329, which still fits in 16 bits.
    for (int i = 0; i < 2048; i++) ramp[i] = static_cast<int16_t>(i * 7);
    Snd two;
    ASSERT_TRUE(two.importSound(soxFile(dir, "2048.wav", pcm16(ramp), "-r 44100 -e signed -b 16 -c 1"), 0, 0));
    ASSERT_EQ(two.getNx(), 2048);
    EXPECT_EQ(two.get(2047), static_cast<float>(2047 * 7 * SCALE));

    // No frames at all still imports.
    Snd empty;
    const std::string none = dir.path("none.wav");
    // Trimming to zero length leaves a valid header with no samples. That counts as success,
    // unlike a file that cannot be read, and the minimum length still applies to it.
    mustRun("sox -n -r 44100 -b 16 -c 1 '" + none + "' trim 0 0");
    EXPECT_TRUE(empty.importSound(none, 0, 0));
    EXPECT_EQ(empty.getNx(), 0);
    EXPECT_TRUE(empty.importSound(none, 0, 7));
    EXPECT_EQ(empty.getNx(), 7);

    // AIFF keeps a fractional rate; we truncate it.
    Snd odd;
    ASSERT_TRUE(odd.importSound(soxFile(dir, "rate.aiff", pcm16({1, 2, 3}), "-r 22050.7 -e signed -b 16 -c 1"), 0, 0));
    // Rounding to nearest would give 22051 here.
    EXPECT_EQ(odd.getSampleRate(), 22050);
}

TEST(SoundImport, UnreadablePathsFailWithAnEmptySound) {
    TempDir dir;
    testutil::writeBytes(dir.path("junk.wav"), {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'u', 'n', 'd'});
    for (const std::string& path : {std::string(), dir.path("missing.wav"), dir.root(), dir.path("junk.wav")}) {
        // The sound starts with content, so the checks below prove that a failed import clears it
        // instead of leaving old samples behind. The minimum length of 100 must not produce a
        // silent sound either.
        Snd s(10);
        s.set(3, 0.5f);
        // Failure is reported by the return value alone, with nothing printed. googletest permits
        // one stdout capture at a time, so it has to be ended in the same pass that began it.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(s.importSound(path, 0, 100)) << path;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << path;
        EXPECT_EQ(s.getNx(), 0) << path;
        EXPECT_EQ(s.getCount(), 0) << path;
        EXPECT_EQ(s.get(3), 0.0f) << path;
    }
}

TEST(SoundExport, NormalisedMono16BitWave) {
    TempDir dir;
    struct Case {
        std::string name;
        std::vector<float> samples;
        std::vector<int16_t> expected;
    };
    // The largest magnitude is scaled to 32767 and the rest is cut towards zero. With a peak of 4,
    // 2.0 gives 16383.5 and is stored as 16383, and 1.0 gives 8191.75, stored as 8191. Quiet
    // sounds are raised the same way. A peak of zero has nothing to scale by and stays silent, and
    // the .aiff name still yields a WAV.
    const std::vector<Case> cases = {
        {"half.wav", {0.5f, -0.25f}, {32767, -16383}},
        {"loud.wav", {2.0f, -4.0f, 1.0f}, {16383, -32767, 8191}},
        {"quiet.wav", {0.001f, -0.0005f, 0.0f}, {32767, -16383, 0}},
        {"zero.wav", {0.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}},
        {"empty.wav", {}, {}},
        {"named.aiff", {0.5f, -0.25f}, {32767, -16383}},
    };
    for (const Case& c : cases) {
        Snd s(static_cast<int>(c.samples.size()));
        for (size_t i = 0; i < c.samples.size(); i++) s.set(static_cast<int>(i), c.samples[i]);
        s.setSampleRate(22050);
        const std::string path = dir.path(c.name);
        ASSERT_TRUE(s.exportSound(path)) << c.name;
        const std::vector<unsigned char> bytes = testutil::readBytes(path);
        // A plain PCM WAV header takes 44 bytes, so even the empty sound reaches this size; the
        // check also makes the two tag reads below stay within the buffer.
        ASSERT_GE(bytes.size(), 44u) << c.name;
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF") << c.name;
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 12), "WAVE") << c.name;
        // soxi goes by the name, so let it look at a copy named as what the file is.
        const std::string wav = dir.path("check.wav");
        mustRun("cp '" + path + "' '" + wav + "'");
        EXPECT_EQ(mustRun("soxi -t '" + wav + "'"), "wav\n") << c.name;
        EXPECT_EQ(mustRun("soxi -c '" + wav + "'"), "1\n") << c.name;
        EXPECT_EQ(mustRun("soxi -r '" + wav + "'"), "22050\n") << c.name;
        EXPECT_EQ(mustRun("soxi -b '" + wav + "'"), "16\n") << c.name;
        EXPECT_EQ(mustRun("soxi -e '" + wav + "'"), "Signed Integer PCM\n") << c.name;
        // The type is forced because sox would otherwise take named.aiff for an AIFF file.
        EXPECT_EQ(soxSamples(path, "-t wav"), c.expected) << c.name;
        // The sound itself is left as it was.
        for (size_t i = 0; i < c.samples.size(); i++) EXPECT_EQ(s.get(static_cast<int>(i)), c.samples[i]);
    }
}

TEST(SoundExport, BlocksAndRoundTrip) {
    TempDir dir;
    Snd s(2500);
    // Values run from -1.00 to 0.99, so the peak is already 1 and normalising does not change the
    // level; that is why the result can be compared with the source directly.
    for (int i = 0; i < 2500; i++) s.set(i, static_cast<float>((i % 200) - 100) / 100.0f);
    const std::string path = dir.path("blocks.wav");
    ASSERT_TRUE(s.exportSound(path));
    EXPECT_EQ(mustRun("soxi -s '" + path + "'"), "2500\n");
    Snd back;
    ASSERT_TRUE(back.importSound(path, 0, 0));
    ASSERT_EQ(back.getNx(), 2500);
    // Writing scales by 32767 and cuts off less than one step, reading scales by 1/32768. Together
    // they lose at most two steps of 1/32768, which is the 1/16384 allowed.
    for (int i = 0; i < 2500; i++) EXPECT_NEAR(back.get(i), s.get(i), 1.0 / 16384) << i;
}

TEST(SoundExport, UncreatablePathFailsAndWritesNothing) {
    TempDir dir;
    Snd s(4);
    s.set(0, 0.5f);
    for (const std::string& path : {dir.path("no/such/dir/out.wav"), std::string(), dir.root()}) {
        EXPECT_FALSE(s.exportSound(path)) << path;
        EXPECT_EQ(s.getNx(), 4);
        EXPECT_EQ(s.get(0), 0.5f);
    }
    // Missing parent directories are not created on the way to failing.
    EXPECT_FALSE(testutil::fileExists(dir.path("no")));
}

// A WAV cut inside its ADPCM data, as a download that stopped: every complete block
// imports as sox decodes it (the library itself, asked frame by frame, delivers exactly
// those), and the frames the header announced past them stay silent.
TEST(SoundImport, CutAdpcmKeepsEveryCompleteBlock) {
    TempDir dir;
    for (const std::string codec : {"ima-adpcm", "ms-adpcm"}) {
        for (const int channels : {1, 2}) {
            SCOPED_TRACE(codec + " with " + std::to_string(channels) + " channels");
            const std::string full = dir.path("full.wav");
            // One second at 8000 Hz makes the 8000 frames expected below. In stereo the channels
            // carry different tones, so taking the wrong one shows up.
            mustRun("sox -D -n -r 8000 -c " + std::to_string(channels) + " -e " + codec + " '" + full +
                    "' synth 1 sine 440 sine 1234");
            const std::vector<unsigned char> bytes = testutil::readBytes(full);
            // Reads an n-byte little-endian number from its top byte down: the bytes 00 01 give 1,
            // then 1 * 256 + 0 = 256.
            auto le = [&](size_t i, int n) {
                unsigned v = 0;
                for (int k = n - 1; k >= 0; k--) v = v * 256 + bytes[i + k];
                return v;
            };
            // The fixed offsets below hold only if the format chunk comes first. Its body then
            // starts at 20, with the block size in bytes at 32 and the frames per block at 38.
            ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "fmt ");
            const size_t blockAlign = le(32, 2);
            const size_t perBlock = le(38, 2);
            // Walks the chunks from the first one after the 12-byte RIFF header, each step being 8
            // bytes of tag and length plus the body. If no data chunk turns up, data ends beyond
            // the file and the assertion below stops the test.
            size_t data = 12;
            while (data + 8 <= bytes.size() && std::string(bytes.begin() + data, bytes.begin() + data + 4) != "data")
                data += 8 + le(data + 4, 4);
            data += 8;
            ASSERT_LT(data, bytes.size());
            const std::vector<int16_t> reference = soxSamples(full);
            ASSERT_GE(reference.size(), 8000u * channels);  // sox decodes the whole last block
            // The cuts leave no complete block, exactly three, three and a piece, and eleven plus
            // all but one byte of the twelfth.
            for (const size_t cut : {data + 1, data + 3 * blockAlign, data + 3 * blockAlign + 100,
                                     data + 11 * blockAlign + blockAlign - 1}) {
                const std::string part = dir.path("part.wav");
                testutil::writeBytes(part, std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
                Snd s;
                ASSERT_TRUE(s.importSound(part, 0, 0)) << cut;
                ASSERT_EQ(s.getNx(), 8000) << cut;
                // Dividing first drops the partial block. With blocks of 256 bytes and 505 frames,
                // a cut 868 bytes into the data gives 3 * 505 = 1515 frames. The block size covers
                // both channels of a stereo file, so no further division is needed.
                const int present = static_cast<int>((cut - data) / blockAlign * perBlock);
                for (int i = 0; i < present; i++)
                    ASSERT_EQ(s.get(i), static_cast<float>(reference[static_cast<size_t>(i) * channels] * SCALE))
                        << "cut " << cut << " sample " << i;
                for (int i = present; i < 8000; i++) ASSERT_EQ(s.get(i), 0.0f) << "cut " << cut << " sample " << i;
            }
        }
    }
}

// MS ADPCM blocks as large as the library can read: sox's at 192 kHz (4,352 bytes a
// channel for 8,692 samples) and blocks of 2,036 samples padded to 4,072 bytes, 2 bytes a
// sample. Each imports whole, as sox decodes it.
TEST(SoundImport, LargeMsAdpcmBlocksDecodeAsSoxDecodesThem) {
    TempDir dir;
    struct Case {
        std::string path;
        int channels;
        int frames;
    };
    const std::string mono = dir.path("mono.wav");
    const std::string stereo = dir.path("stereo.wav");
    mustRun("sox -D -n -r 192000 -c 1 -e ms-adpcm '" + mono + "' synth 1 sine 440");
    mustRun("sox -D -n -r 192000 -c 2 -e ms-adpcm '" + stereo + "' synth 1 sine 440 sine 1234");
    const std::vector<Case> cases = {
        {mono, 1, 192000},
        {stereo, 2, 192000},
        {std::string(QUORVANE_SOURCE_DIR) + "/tests/fixtures/hostile/wav-msadpcm-block-at-bound.wav", 1, 4072},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<int16_t> reference = soxSamples(c.path);
        // The reference may be longer than the sound, as sox decodes the last block to its end
        // while the import stops at the announced frame count.
        ASSERT_GE(reference.size(), static_cast<size_t>(c.frames) * c.channels);
        Snd s;
        ASSERT_TRUE(s.importSound(c.path, 0, 0));
        ASSERT_EQ(s.getNx(), c.frames);
        for (int i = 0; i < c.frames; i++)
            ASSERT_EQ(s.get(i), static_cast<float>(reference[static_cast<size_t>(i) * c.channels] * SCALE)) << i;
    }
}

// A download cut short keeps the length its header announces, FLAC as every other format:
// sox decodes the frames present (for FLAC the frames before the cut; 0.3 s is 13,230
// samples in frames of 4,096), the rest is silent, unless the missing part is larger than
// both what is there and 65,536 frames: then the sound is as long as what is there.
TEST(SoundImport, CutFilesKeepTheirAnnouncedLengthWithinTheBound) {
    TempDir dir;
    struct Case {
        const char* type;
        const char* seconds;
        int percent;  // of the file's bytes kept
        int nx;       // -1: as long as what decodes
        int decoded;  // -1: whatever sox decodes
    };
    // For 2 s of FLAC, 88200 - 24576 = 63624 frames are missing, within 65,536, so the announced
    // length stays. For 3 s, 132300 - 36864 = 95436 exceeds both limits and the sound ends at
    // 36864. A cut that leaves no decodable frame still gives 13230 silent samples.
    const Case cases[] = {
        {"flac", "0.3", 60, 13230, 4096}, {"flac", "0.3", 30, 13230, 0},     {"flac", "2", 30, 88200, 24576},
        {"flac", "3", 30, -1, 36864},     {"wav", "0.3", 30, 13230, -1},     {"aiff", "0.3", 60, 13230, -1},
        {"wav", "3", 30, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " of " + c.seconds + " s cut to " + std::to_string(c.percent) + " %");
        const std::string whole = dir.path(std::string("whole.") + c.type);
        // Repeatable mode fixes sox's random dither, so the compressed size, and with it the frame
        // a percentage cuts into, does not vary between runs.
        mustRun("sox -R -n -r 44100 -b 16 -c 1 '" + whole + "' synth " + c.seconds + " sine 440 vol 0.5");
        const std::vector<unsigned char> bytes = testutil::readBytes(whole);
        const std::string cut = dir.path(std::string("cut.") + c.type);
        testutil::writeBytes(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + bytes.size() * c.percent / 100));
        const std::vector<int16_t> reference = soxSamples(cut);
        // Confirms that the cut fell where the table assumes; otherwise a FLAC case could pass
        // without testing the side of the bound it is there for.
        if (c.decoded >= 0) {
            ASSERT_EQ(reference.size(), static_cast<size_t>(c.decoded));
        }
        Snd s;
        ASSERT_TRUE(s.importSound(cut, 0, 0));
        ASSERT_EQ(s.getNx(), c.nx >= 0 ? c.nx : static_cast<int>(reference.size()));
        for (int i = 0; i < s.getNx(); i++) {
            const float expected = i < static_cast<int>(reference.size()) ? static_cast<float>(reference[i] * SCALE) : 0.0f;
            ASSERT_EQ(s.get(i), expected) << i;
        }
    }
}
