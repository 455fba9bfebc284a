#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestUtil.h"
#include "signal/Img.h"
#include "signal/ImgReader.h"
#include "signal/Snd.h"

// Image files: every fixture that is read is made at test time by ImageMagick, netpbm or
// libjpeg's command-line tools (or written out byte by byte for the parser's corners), and
// every file that is written is checked by those tools.

namespace {

using Bytes = std::vector<unsigned char>;

struct Pgm {
    int w = -1;
    int h = -1;
    Bytes pixels;
};

// Reads an 8-bit binary PGM as the outside tools write it (no comments).
Pgm parsePgm(const Bytes& b) {
    Pgm p;
    size_t i = 0;
    auto token = [&]() {
        while (i < b.size() && isspace(b[i])) i++;
        std::string t;
        while (i < b.size() && !isspace(b[i])) t += static_cast<char>(b[i++]);
        return t;
    };
    if (token() != "P5") return p;
    p.w = std::atoi(token().c_str());
    p.h = std::atoi(token().c_str());
    if (token() != "255") return Pgm();
    i++;
    p.pixels.assign(b.begin() + static_cast<long>(i), b.end());
    return p;
}

Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The grey byte an imported pixel came from: pixels are (byte - 128) / 128 exactly.
int byteOf(float v) {
    return static_cast<int>(v * 128.0f) + 128;
}

// Compares an imported image with a reference grey picture, allowing tol steps; reports
// the count of differing pixels and the first one instead of one line each.
void expectMatches(const Img& img, const Pgm& ref, int tol, const std::string& what) {
    ASSERT_EQ(img.getNx(), ref.w) << what;
    ASSERT_EQ(img.getNy(), ref.h) << what;
    ASSERT_EQ(ref.pixels.size(), static_cast<size_t>(ref.w) * ref.h) << what;
    int bad = 0;
    int worst = 0;
    std::string first;
    for (int y = 0; y < ref.h; y++) {
        for (int x = 0; x < ref.w; x++) {
            const float v = img.get(x, y);
            const int want = ref.pixels[static_cast<size_t>(y) * ref.w + x];
            ASSERT_EQ(static_cast<float>((byteOf(v) - 128) * 0.0078125), v) << what << ": not a grey step";
            const int d = std::abs(byteOf(v) - want);
            if (d > worst) worst = d;
            if (d > tol && bad++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                        std::to_string(byteOf(v)) + " vs " + std::to_string(want);
        }
    }
    EXPECT_EQ(bad, 0) << what << ": " << bad << " pixels off by more than " << tol << ", first " << first
                      << ", worst " << worst;
}

uint32_t crc32(const unsigned char* p, size_t n) {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i;
            for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++) c = table[(c ^ p[i]) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

Bytes big32(uint32_t v) {
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

// A PNG chunk with its true length and checksum.
Bytes pngChunk(const char* type, const Bytes& body) {
    Bytes typed = concat(Bytes(type, type + 4), body);
    return concat(concat(big32(static_cast<uint32_t>(body.size())), typed), big32(crc32(typed.data(), typed.size())));
}

std::string hostile(const std::string& name) {
    return std::string(QUORVANE_SOURCE_DIR) + "/tests/fixtures/hostile/" + name;
}

// Runs fn in a child process and gives up on it after the given seconds, so that a reader
// that blocks fails the test instead of stalling it. -1 when the child crashed or ran out
// of time.
int inChild(const std::function<int()>& fn, unsigned seconds) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(seconds);
        const int out = fn();
        if (write(fds[1], &out, sizeof out) != static_cast<ssize_t>(sizeof out)) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    int result = -1;
    if (pid > 0 && read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result = -1;
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return result;
}

// Imports in a child: 1 and the first pixel's grey byte * 1000 when it imports as a 1 x 1
// image, 2 for any other size, 0 when refused into an empty image, 3 when refused otherwise.
int importOutcome(const std::string& path) {
    Img img(4, 4);
    if (!img.importImage(path, 0, 0, 0, 0)) return img.getNx() == 0 && img.getNy() == 0 && img.getCount() == 0 ? 0 : 3;
    if (img.getNx() != 1 || img.getNy() != 1) return 2;
    return 1 + 1000 * byteOf(img.get(0, 0));
}

// The peak resident memory of this process's address space, in KiB. Unlike ru_maxrss, which
// keeps the peak of the process it was forked from across the exec, it starts afresh with
// the exec.
long peakResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

struct MeasuredImport {
    int outcome = -1;    // as importOutcome gives it; -1 when the child failed
    long grownKiB = -1;  // how far the peak resident memory rose while it imported
};

// Imports in a freshly executed copy of this test program (ImageFilesChild.MeasureImport).
// A forked child would reuse heap pages its parent has already touched, and an import that
// takes megabytes could hide in them once other tests have run before it.
MeasuredImport importInFreshProcess(const std::string& path, const testutil::TempDir& dir) {
    char self[4096] = {0};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return {};
    const std::string out = dir.path("measured");
    std::remove(out.c_str());
    const std::string cmd = "QUORVANE_IMPORT_PATH='" + path + "' QUORVANE_IMPORT_OUT='" + out + "' '" + self +
                            "' --gtest_filter=ImageFilesChild.MeasureImport >/dev/null 2>&1";
    MeasuredImport m;
    if (testutil::runCommand(cmd).status != 0) return m;
    std::ifstream in(out);
    if (!(in >> m.outcome >> m.grownKiB)) return {};
    return m;
}

void putBig32(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<unsigned char>(v >> 24);
    b[at + 1] = static_cast<unsigned char>(v >> 16);
    b[at + 2] = static_cast<unsigned char>(v >> 8);
    b[at + 3] = static_cast<unsigned char>(v);
}

// A PNG with the size in its header replaced and the header's checksum made right again, so
// that only the size lies.
Bytes pngWithSize(Bytes b, uint32_t w, uint32_t h) {
    putBig32(b, 16, w);
    putBig32(b, 20, h);
    putBig32(b, 29, crc32(&b[12], 17));
    return b;
}

// A JPEG with the size in its frame header replaced.
Bytes jpegWithSize(Bytes b, unsigned w, unsigned h) {
    size_t i = 2;
    while (i + 9 < b.size() && b[i] == 0xFF) {
        const int marker = b[i + 1];
        if (marker >= 0xC0 && marker <= 0xC2) {
            b[i + 5] = static_cast<unsigned char>(h >> 8);
            b[i + 6] = static_cast<unsigned char>(h);
            b[i + 7] = static_cast<unsigned char>(w >> 8);
            b[i + 8] = static_cast<unsigned char>(w);
            return b;
        }
        i += 2 + (static_cast<size_t>(b[i + 2]) << 8 | b[i + 3]);
    }
    ADD_FAILURE() << "no frame header found";
    return b;
}

// A progressive JPEG of one 8 x 8 block per component whose coefficients are all zero,
// written scan by scan: one DC scan at Al 10 and its ten refinements over all components,
// then for every component and every AC coefficient its own first scan and ten refinements.
// Every scan is legal, so the count of scans alone decides: 11 + 693 per component.
Bytes manyScanJpeg(int components) {
    Bytes b = {0xFF, 0xD8};
    // Quantisation table 0, all ones.
    Bytes dqt = {0xFF, 0xDB, 0x00, 0x43, 0x00};
    dqt.resize(dqt.size() + 64, 1);
    b = concat(b, dqt);
    // Progressive frame: 8 bits, 8 x 8, each component sampled 1 x 1 with table 0.
    const unsigned char len = static_cast<unsigned char>(8 + 3 * components);
    Bytes sof = {0xFF, 0xC2, 0x00, len, 8, 0, 8, 0, 8, static_cast<unsigned char>(components)};
    for (int c = 0; c < components; c++)
        sof.insert(sof.end(), {static_cast<unsigned char>(c + 1), 0x11, 0});
    b = concat(b, sof);
    // DC and AC tables 0 with one code of one bit each: difference category 0, and EOB.
    Bytes dht = {0xFF, 0xC4, 0x00, 0x26};
    for (unsigned char cls : {0x00, 0x10}) {
        dht.push_back(cls);
        dht.push_back(1);
        dht.insert(dht.end(), 15, 0);
        dht.push_back(0);
    }
    b = concat(b, dht);
    auto scan = [&](const std::vector<int>& comps, int ss, int se, int ah, int al) {
        Bytes sos = {0xFF, 0xDA, 0x00, static_cast<unsigned char>(6 + 2 * comps.size()),
                     static_cast<unsigned char>(comps.size())};
        for (int c : comps) sos.insert(sos.end(), {static_cast<unsigned char>(c + 1), 0x00});
        sos.insert(sos.end(), {static_cast<unsigned char>(ss), static_cast<unsigned char>(se),
                               static_cast<unsigned char>(ah << 4 | al)});
        // One zero bit per block, padded with ones.
        const int bits = ss == 0 ? static_cast<int>(comps.size()) : 1;
        sos.push_back(static_cast<unsigned char>(0xFF >> bits));
        b = concat(b, sos);
    };
    std::vector<int> all;
    for (int c = 0; c < components; c++) all.push_back(c);
    scan(all, 0, 0, 0, 10);
    for (int a = 10; a > 0; a--) scan(all, 0, 0, a, a - 1);
    for (int c = 0; c < components; c++) {
        for (int k = 1; k < 64; k++) {
            scan({c}, k, k, 0, 10);
            for (int a = 10; a > 0; a--) scan({c}, k, k, a, a - 1);
        }
    }
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

class ImageFiles : public ::testing::Test {
protected:
    testutil::TempDir dir;

    std::string at(const std::string& name) const { return dir.path(name); }

    // Runs a shell command inside the scratch directory; it must succeed.
    std::string sh(const std::string& cmd) const {
        return testutil::mustRun("cd '" + dir.root() + "' && " + cmd);
    }

    Pgm pgmOf(const std::string& cmd) const {
        const std::string out = sh(cmd);
        return parsePgm(Bytes(out.begin(), out.end()));
    }

    // A colour picture with gradients in every channel and some noise, 8 and 16 bits deep,
    // and its grey version by netpbm.
    void makeSources() {
        const std::string picture =
            "convert -size 37x29 xc: -sparse-color Bilinear "
            "'0,0 red 36,0 lime 0,28 blue 36,28 white' -seed 3 -attenuate 0.6 +noise Uniform";
        sh(picture + " -depth 8 src.ppm");
        sh(picture + " -depth 16 src16.ppm");
        sh("ppmtopgm src.ppm > grey.pgm");
        sh("ppmtopgm src16.ppm > grey16.pgm");
    }

    void expectRefused(const std::string& path, const std::string& what) const {
        ImgReader reader;
        EXPECT_FALSE(reader.open(path)) << what;
        Img img(5, 5);
        EXPECT_FALSE(img.importImage(path, 0, 0, 0, 0)) << what;
        EXPECT_EQ(img.getNx(), 0) << what;
        EXPECT_EQ(img.getNy(), 0) << what;
        EXPECT_EQ(img.getCount(), 0) << what;
    }
};

struct Case {
    const char* name;
    const char* make;       // writes the file "in" in the scratch directory
    const char* reference;  // prints the expected grey picture as a binary PGM
};

}  // namespace

TEST_F(ImageFiles, GreyFilesGiveExactlyTheirBytes) {
    makeSources();
    // 16-bit files scale to 8 bits as netpbm's depth conversion rounds, so they compare exactly too.
    const std::vector<Case> cases = {
        {"raw PGM", "cp grey.pgm in", "cat grey.pgm"},
        {"plain PGM", "pnmtoplainpnm grey.pgm > in", "cat grey.pgm"},
        {"raw PGM, maxval 65535", "cp grey16.pgm in", "pnmdepth 255 grey16.pgm"},
        {"plain PGM, maxval 65535", "pnmtoplainpnm grey16.pgm > in", "pnmdepth 255 grey16.pgm"},
        {"raw PGM, maxval 1000", "pnmdepth 1000 grey16.pgm > in", "pnmdepth 255 in"},
        {"raw PGM, maxval 3", "pnmdepth 3 grey.pgm > in", "pnmdepth 255 in"},
        {"PNG grey", "pnmtopng grey.pgm > in", "cat grey.pgm"},
        {"PNG grey, 16 bits", "pnmtopng grey16.pgm > in", "pnmdepth 255 grey16.pgm"},
        {"PNG grey, interlaced", "pnmtopng -interlace grey.pgm > in", "cat grey.pgm"},
        {"PNG grey with alpha", "convert grey.pgm -alpha set -channel A -evaluate set 40% +channel PNG32:x.png"
         " && convert x.png -define png:color-type=4 in.png && mv in.png in", "cat grey.pgm"},
        {"PNG grey, 4 bits", "pnmdepth 15 grey.pgm | pnmtopng > in", "pnmdepth 15 grey.pgm | pnmdepth 255"},
        {"JPEG grey", "cjpeg -grayscale src.ppm > in", "djpeg -grayscale -pnm in"},
    };
    for (const Case& c : cases) {
        sh(c.make);
        const Pgm ref = pgmOf(c.reference);
        ASSERT_GT(ref.w, 0) << c.name << ": no reference";
        Img img;
        ASSERT_TRUE(img.importImage(at("in"), 0, 0, 0, 0)) << c.name;
        expectMatches(img, ref, 0, c.name);
    }
}

TEST_F(ImageFiles, ColourFilesGiveLumaWithinOneStepOfNetpbm) {
    makeSources();
    // The reference is netpbm's own grey conversion of the same colours (0.299, 0.587, 0.114).
    const std::vector<Case> cases = {
        {"raw PPM", "cp src.ppm in", "ppmtopgm src.ppm"},
        {"plain PPM", "pnmtoplainpnm src.ppm > in", "ppmtopgm src.ppm"},
        {"raw PPM, maxval 65535", "cp src16.ppm in", "pnmdepth 255 src16.ppm | ppmtopgm"},
        {"plain PPM, maxval 65535", "pnmtoplainpnm src16.ppm > in", "pnmdepth 255 src16.ppm | ppmtopgm"},
        {"raw PPM, maxval 1000", "pnmdepth 1000 src16.ppm > in", "pnmdepth 255 in | ppmtopgm"},
        {"PNG RGB", "pnmtopng src.ppm > in", "ppmtopgm src.ppm"},
        {"PNG RGB, 16 bits", "pnmtopng src16.ppm > in", "pnmdepth 255 src16.ppm | ppmtopgm"},
        {"PNG RGB, interlaced", "pnmtopng -interlace src.ppm > in", "ppmtopgm src.ppm"},
        {"PNG RGBA, alpha dropped", "convert src.ppm -alpha set -channel A -evaluate set 30% +channel PNG32:in",
         "ppmtopgm src.ppm"},
        {"PNG RGBA, 16 bits, interlaced",
         "convert src16.ppm -alpha set -channel A -evaluate set 70% +channel -interlace PNG PNG64:in",
         "pnmdepth 255 src16.ppm | ppmtopgm"},
        {"PNG palette", "convert src.ppm -colors 16 PNG8:in", "pngtopnm in | ppmtopgm"},
        {"PNG palette, 2 bits, transparent entry", "pnmquant 4 src.ppm 2>/dev/null | pnmtopng -transparent red > in",
         "pngtopnm in | ppmtopgm"},
    };
    for (const Case& c : cases) {
        sh(c.make);
        const Pgm ref = pgmOf(c.reference);
        ASSERT_GT(ref.w, 0) << c.name << ": no reference";
        Img img;
        ASSERT_TRUE(img.importImage(at("in"), 0, 0, 0, 0)) << c.name;
        expectMatches(img, ref, 1, c.name);
    }
}

TEST_F(ImageFiles, BitmapsAreBlackAndWhite) {
    makeSources();
    // A width of 37 leaves unused bits at the end of every raw bitmap row.
    sh("pgmtopbm -threshold grey.pgm > b.pbm");
    const Pgm ref = pgmOf("convert b.pbm -depth 8 pgm:-");
    for (const Case& c : std::vector<Case>{{"raw PBM", "cp b.pbm in", ""},
                                           {"plain PBM", "pnmtoplainpnm b.pbm > in", ""},
                                           {"PNG, 1 bit grey", "pnmtopng b.pbm > in", ""}}) {
        sh(c.make);
        Img img;
        ASSERT_TRUE(img.importImage(at("in"), 0, 0, 0, 0)) << c.name;
        expectMatches(img, ref, 0, c.name);
    }
}

TEST_F(ImageFiles, JpegGivesWhatDjpegGives) {
    makeSources();
    sh("convert -size 16x16 xc: -sparse-color Bilinear '0,0 red 15,0 lime 0,15 blue 15,15 white' "
       "-depth 8 small.ppm");
    const std::vector<Case> cases = {
        {"baseline 4:2:0", "cjpeg src.ppm > in", ""},
        {"4:4:4, quality 95", "cjpeg -quality 95 -sample 1x1 src.ppm > in", ""},
        {"progressive", "cjpeg -progressive src.ppm > in", ""},
        {"progressive grey", "cjpeg -progressive -grayscale src.ppm > in", ""},
        {"RGB colour space", "cjpeg -rgb src.ppm > in", ""},
        {"arithmetic coding", "cjpeg -arithmetic src.ppm > in", ""},
        {"restart markers", "cjpeg -restart 1 -optimize src.ppm > in", ""},
        {"made by ImageMagick", "convert src.ppm -quality 60 -interlace JPEG jpg:in", ""},
        {"one pixel", "convert src.ppm -crop 1x1+3+3 +repage jpg:in", ""},
    };
    for (const Case& c : cases) {
        sh(c.make);
        const Pgm ref = pgmOf("djpeg -grayscale -pnm in");
        Img img;
        ASSERT_TRUE(img.importImage(at("in"), 0, 0, 0, 0)) << c.name;
        expectMatches(img, ref, 0, c.name);
    }
    // A colour JPEG against the colour decode made grey by netpbm: the luma channel is that
    // grey within one step.
    sh("cjpeg -quality 95 -sample 1x1 src.ppm > in");
    Img img;
    ASSERT_TRUE(img.importImage(at("in"), 0, 0, 0, 0));
    expectMatches(img, pgmOf("djpeg -pnm in | ppmtopgm"), 1, "colour JPEG against netpbm grey");
}

TEST_F(ImageFiles, CmykJpegIsMadeGrey) {
    makeSources();
    sh("convert src.ppm -colorspace CMYK cmyk.jpg");
    ASSERT_EQ(sh("identify -format '%[colorspace]' cmyk.jpg"), "CMYK");
    // djpeg turns inverted CMYK into RGB as (C * K / 255, ...); netpbm makes that grey.
    Img img;
    ASSERT_TRUE(img.importImage(at("cmyk.jpg"), 0, 0, 0, 0));
    expectMatches(img, pgmOf("djpeg -pnm cmyk.jpg | ppmtopgm"), 1, "CMYK JPEG");
    // And the picture is still the source's within JPEG's loss.
    expectMatches(img, pgmOf("cat grey.pgm"), 24, "CMYK JPEG against the source");
}

TEST_F(ImageFiles, ManyScansUpToTheLimitDecode) {
    // 704 scans on one component: legal, and below the limit.
    testutil::writeBytes(at("scans.jpg"), manyScanJpeg(1));
    const Pgm ref = pgmOf("djpeg -grayscale -pnm scans.jpg");
    ASSERT_EQ(ref.w, 8);
    Img img;
    ASSERT_TRUE(img.importImage(at("scans.jpg"), 0, 0, 0, 0));
    expectMatches(img, ref, 0, "704 scans");
}

TEST_F(ImageFiles, TooManyScansAreRefused) {
    // 2090 legal scans on three components: djpeg decodes it, the reader stops at its limit.
    testutil::writeBytes(at("scans.jpg"), manyScanJpeg(3));
    ASSERT_EQ(pgmOf("djpeg -grayscale -pnm scans.jpg").w, 8);
    expectRefused(at("scans.jpg"), "2090 scans");
}

TEST_F(ImageFiles, DecoderIsChosenByContentNotName) {
    makeSources();
    sh("cp grey.pgm grey.jpg && pnmtopng grey.pgm > grey.pgm.png && mv grey.pgm.png noext && "
       "cjpeg -grayscale grey.pgm > picture.pgm");
    const Pgm grey = pgmOf("cat grey.pgm");
    for (const char* name : {"grey.jpg", "noext"}) {
        Img img;
        ASSERT_TRUE(img.importImage(at(name), 0, 0, 0, 0)) << name;
        expectMatches(img, grey, 0, name);
    }
    Img img;
    ASSERT_TRUE(img.importImage(at("picture.pgm"), 0, 0, 0, 0));
    expectMatches(img, pgmOf("djpeg -grayscale -pnm picture.pgm"), 0, "JPEG named .pgm");
}

TEST_F(ImageFiles, GreyMappingAndPadding) {
    // Bytes 0, 128 and 255 become -1, 0 and 0.9921875; the padding beyond the file is 0.
    testutil::writeBytes(at("a.pgm"), concat(text("P5\n3 2\n255\n"), {0, 128, 255, 1, 127, 129}));
    ASSERT_EQ(sh("identify -format '%w %h' a.pgm"), "3 2");

    Img img;
    ASSERT_TRUE(img.importImage(at("a.pgm"), 0, 0, 4, 0));
    ASSERT_EQ(img.getNx(), 4);
    ASSERT_EQ(img.getNy(), 2);
    const float want[2][4] = {{-1.0f, 0.0f, 0.9921875f, 0.0f}, {-0.9921875f, -0.0078125f, 0.0078125f, 0.0f}};
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 4; x++) EXPECT_EQ(img.get(x, y), want[y][x]) << x << ", " << y;

    ASSERT_TRUE(img.importImage(at("a.pgm"), 0, 0, 0, 5));
    EXPECT_EQ(img.getNx(), 3);
    EXPECT_EQ(img.getNy(), 5);
    EXPECT_EQ(img.get(2, 1), 0.0078125f);
    for (int y = 2; y < 5; y++)
        for (int x = 0; x < 3; x++) EXPECT_EQ(img.get(x, y), 0.0f);

    // Minimum sizes below the file's change nothing.
    ASSERT_TRUE(img.importImage(at("a.pgm"), 7, 9, 2, 1));
    EXPECT_EQ(img.getNx(), 3);
    EXPECT_EQ(img.getNy(), 2);
    EXPECT_EQ(img.get(0, 0), -1.0f);

    // Padding that would take the image or its spectrum past the 32-bit counts is refused.
    Img big;
    EXPECT_FALSE(big.importImage(at("a.pgm"), 0, 0, 70000, 70000));
    EXPECT_EQ(big.getNx(), 0);
    EXPECT_EQ(big.getCount(), 0);
    EXPECT_FALSE(big.importImage(at("a.pgm"), 0, 0, 2147483647, 0));
    EXPECT_EQ(big.getNx(), 0);
}

TEST_F(ImageFiles, NetpbmHeaderCorners) {
    struct Text {
        const char* name;
        Bytes file;
        int w, h;
        Bytes want;
    };
    const std::vector<Text> cases = {
        {"comments everywhere", text("P2\n# made by hand\n3 # width\n# height next\n1\n255\n0 # first\n128 255\n"),
         3, 1, {0, 128, 255}},
        {"comment ends the header of a raw file", concat(text("P5 2 1 255#note\n"), {10, 20}), 2, 1, {10, 20}},
        {"tabs and carriage returns", concat(text("P5\t2\r\n1\r255\n"), {10, 20}), 2, 1, {10, 20}},
        {"plain bitmap digits run together", text("P1\n4 2\n0110\n1 0\n0 1"), 4, 2, {255, 0, 0, 255, 0, 255, 255, 0}},
        {"maxval 1", text("P2 3 1 1 0 1 1\n"), 3, 1, {0, 255, 255}},
        {"last plain sample ended by a comment", text("P2 2 1 255 7 90#end"), 2, 1, {7, 90}},
        {"plain bitmap ends with its last digit", text("P1\n2 1\n01"), 2, 1, {255, 0}},
        {"16-bit raw, big-endian", concat(text("P5 3 1 65535\n"), {0x00, 0x00, 0x80, 0x00, 0xFF, 0xFF}), 3, 1,
         {0, 128, 255}},
        {"raw colour", concat(text("P6 2 1 255\n"), {255, 0, 0, 0, 0, 255}), 2, 1, {76, 29}},
        {"second image in the file ignored", concat(text("P5 1 1 255\n"), concat({7}, text("P5 1 1 255\n\x09"))),
         1, 1, {7}},
    };
    for (const Text& c : cases) {
        testutil::writeBytes(at("t.pnm"), c.file);
        ImgReader reader;
        ASSERT_TRUE(reader.open(at("t.pnm"))) << c.name;
        ASSERT_EQ(reader.width, c.w) << c.name;
        ASSERT_EQ(reader.height, c.h) << c.name;
        Bytes got;
        Bytes row(static_cast<size_t>(c.w));
        for (int y = 0; y < c.h; y++) {
            ASSERT_TRUE(reader.readRow(0, 0, y, row.data())) << c.name;
            got.insert(got.end(), row.begin(), row.end());
        }
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_FALSE(reader.readRow(0, 0, c.h, row.data())) << c.name;
        EXPECT_FALSE(reader.readRow(0, 0, -1, row.data())) << c.name;
    }
}

TEST_F(ImageFiles, BrokenNetpbmFilesAreRefused) {
    const Bytes rows12(12, 100);
    struct Broken {
        const char* name;
        Bytes file;
    };
    const std::vector<Broken> cases = {
        {"empty file", {}},
        {"magic only", text("P5")},
        {"header only", text("P5\n3 4\n255\n")},
        {"raw raster ends early", concat(text("P5\n3 4\n255\n"), Bytes(11, 100))},
        {"raw colour ends early", concat(text("P6\n2 2\n255\n"), Bytes(11, 100))},
        {"16-bit raster ends early", concat(text("P5\n3 2\n65535\n"), Bytes(11, 100))},
        {"raw bitmap ends early", concat(text("P4\n9 3\n"), Bytes(5, 0))},
        {"plain raster ends early", text("P2\n2 2\n255\n1 2 3")},
        {"plain bitmap ends early", text("P1\n2 2\n0 1 1")},
        {"plain value above maxval", text("P2\n2 1\n100\n50 101\n")},
        // Cut inside the last number ("9" of "90"): netpbm finds the end of the file there.
        {"plain grey cut inside its last sample", text("P2\n3 1\n255\n151 116 9")},
        {"plain colour cut inside its last sample", text("P3\n1 1\n255\n151 116 9")},
        {"plain grey fixture cut inside its last sample",
         testutil::readBytes(hostile("images/plain-pgm-cut-in-last-number.pgm"))},
        {"plain colour fixture cut inside its last sample",
         testutil::readBytes(hostile("images/plain-ppm-cut-in-last-number.ppm"))},
        {"raw value above maxval", concat(text("P5\n2 1\n100\n"), {50, 200})},
        {"16-bit value above maxval", concat(text("P5\n1 1\n1000\n"), {0x03, 0xE9})},
        {"plain colour value above maxval", text("P3\n1 1\n15\n1 2 16\n")},
        {"plain bitmap with a 2", text("P1\n2 1\n0 2")},
        {"plain value not a number", text("P2\n2 1\n255\n1 x")},
        {"maxval 0", concat(text("P5\n2 1\n0\n"), {0, 0})},
        {"maxval 65536", concat(text("P5\n1 1\n65536\n"), {0, 0})},
        {"width 0", concat(text("P5\n0 4\n255\n"), rows12)},
        {"height 0", concat(text("P5\n4 0\n255\n"), rows12)},
        {"negative width", concat(text("P5\n-3 4\n255\n"), rows12)},
        {"width of twenty digits", concat(text("P5\n99999999999999999999 1\n255\n"), rows12)},
        {"width past 32 bits", concat(text("P5\n4294967299 1\n255\n"), rows12)},
        {"no separator after the magic", concat(text("P53 4\n255\n"), rows12)},
        {"letter in the size", concat(text("P5\n3x 4\n255\n"), rows12)},
        {"unknown kind", concat(text("P7\n3 4\n255\n"), rows12)},
        {"text", text("hello, world\n")},
    };
    for (const Broken& c : cases) {
        testutil::writeBytes(at("bad"), c.file);
        expectRefused(at("bad"), c.name);
    }
    expectRefused(at("missing"), "missing file");
    expectRefused("", "empty path (a cancelled chooser)");
    expectRefused(dir.root(), "a directory");
}

TEST_F(ImageFiles, HugeClaimedSizesAreRefusedQuickly) {
    makeSources();
    sh("cjpeg src.ppm > c.jpg && cjpeg -progressive src.ppm > p.jpg && pnmtopng src.ppm > c.png");
    const Bytes jpeg = testutil::readBytes(at("c.jpg"));
    const Bytes progressive = testutil::readBytes(at("p.jpg"));
    const Bytes png = testutil::readBytes(at("c.png"));
    struct Lie {
        const char* name;
        Bytes file;
    };
    const std::vector<Lie> cases = {
        // Beyond the pixel budget, or past the 32-bit counts of the image or its spectrum.
        {"PGM of 100000 x 100000", concat(text("P5\n100000 100000\n255\n"), Bytes(100, 1))},
        {"PGM of 2147483647 x 1", concat(text("P5\n2147483647 1\n255\n"), Bytes(100, 1))},
        {"PGM of 1 x 2147483647", concat(text("P5\n1 2147483647\n255\n"), Bytes(100, 1))},
        {"JPEG of 65500 x 65500", jpegWithSize(jpeg, 65500, 65500)},
        {"PNG of 2^30 x 2^30", pngWithSize(png, 1u << 30, 1u << 30)},
        {"PNG of 2^31 - 1 x 1", pngWithSize(png, 0x7FFFFFFFu, 1)},
        // Within the budget, but more than the file can hold: refused before decoding.
        {"PGM of 5000 x 5000 in 100 bytes", concat(text("P5\n5000 5000\n255\n"), Bytes(100, 1))},
        {"plain PGM of 5000 x 5000", text("P2\n5000 5000\n255\n1 2 3 4 5 6 7 8 9\n")},
        {"JPEG of 8000 x 8000", jpegWithSize(jpeg, 8000, 8000)},
        {"progressive JPEG of 8000 x 8000", jpegWithSize(progressive, 8000, 8000)},
        {"PNG of 8000 x 8000", pngWithSize(png, 8000, 8000)},
        // Empty images.
        {"JPEG of height 0", jpegWithSize(jpeg, 37, 0)},
        {"JPEG of width 0", jpegWithSize(jpeg, 0, 29)},
        {"PNG of width 0", pngWithSize(png, 0, 29)},
    };
    for (const Lie& c : cases) {
        testutil::writeBytes(at("lie"), c.file);
        const auto start = std::chrono::steady_clock::now();
        expectRefused(at("lie"), c.name);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 0.5) << c.name;
    }
}

TEST_F(ImageFiles, PixelBudgetIsTwoToThe26Pixels) {
    // Raw bitmaps holding their whole raster, with counts that fit 32 bits, so only the
    // budget decides. 2^26 + 1 = 265 * 253241.
    struct Bitmap {
        const char* name;
        int w, h;
        bool accepted;
    };
    const std::vector<Bitmap> cases = {
        {"2^26 pixels", 8192, 8192, true},
        {"2^26 + 1 pixels", 265, 253241, false},
        {"2^27 pixels", 16384, 8192, false},
    };
    for (const Bitmap& c : cases) {
        const size_t rowBytes = static_cast<size_t>(c.w + 7) / 8;
        Bytes file = text("P4\n" + std::to_string(c.w) + " " + std::to_string(c.h) + "\n");
        const size_t raster = file.size();
        file.resize(raster + rowBytes * static_cast<size_t>(c.h), 0);
        // The first and the last pixel black, every other one white.
        file[raster] = 0x80;
        file.back() = static_cast<unsigned char>(0x80 >> ((c.w - 1) % 8));
        testutil::writeBytes(at("big.pbm"), file);
        const auto start = std::chrono::steady_clock::now();
        if (!c.accepted) {
            expectRefused(at("big.pbm"), c.name);
            EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5) << c.name;
            continue;
        }
        // Read through the reader alone: the pixels take 64 MB, an image of floats four times that.
        ImgReader reader;
        ASSERT_TRUE(reader.open(at("big.pbm"))) << c.name;
        ASSERT_EQ(reader.width, c.w);
        ASSERT_EQ(reader.height, c.h);
        Bytes row(static_cast<size_t>(c.w));
        ASSERT_TRUE(reader.readRow(0, 0, 0, row.data()));
        EXPECT_EQ(row[0], 0);
        EXPECT_EQ(row[1], 255);
        ASSERT_TRUE(reader.readRow(0, 0, c.h - 1, row.data()));
        EXPECT_EQ(row[static_cast<size_t>(c.w) - 2], 255);
        EXPECT_EQ(row[static_cast<size_t>(c.w) - 1], 0);
    }
}

TEST_F(ImageFiles, WhatIsNoRegularFileIsRefusedAtOnce) {
    // A FIFO without a writer blocks a plain open for ever; the child gives up after 5 s.
    ASSERT_EQ(mkfifo(at("f.png").c_str(), 0600), 0);
    for (const std::string& path : {at("f.png"), std::string("/dev/zero"), dir.root()})
        EXPECT_EQ(inChild([&] { return importOutcome(path); }, 5), 0) << path;
}

// Run only as the child of the next test: imports the image it is given and writes the
// outcome and how far the peak resident memory rose meanwhile.
TEST(ImageFilesChild, MeasureImport) {
    const char* path = std::getenv("QUORVANE_IMPORT_PATH");
    const char* out = std::getenv("QUORVANE_IMPORT_OUT");
    if (!path || !out) GTEST_SKIP() << "run by HostilePngsTakeLittleMemory";
    alarm(10);
    const long before = peakResidentKiB();
    const int outcome = importOutcome(path);
    const long grown = peakResidentKiB() - before;
    std::ofstream(out) << outcome << " " << (before < 0 ? -1 : grown) << "\n";
}

TEST_F(ImageFiles, HostilePngsTakeLittleMemory) {
    // Peak memory beyond what the importing process had, for a picture of one pixel: a few
    // MiB at most.
    const long limitKiB = 8 * 1024;
    struct Hostile {
        const char* name;
        int outcome;  // as importOutcome gives it
    };
    const std::vector<Hostile> cases = {
        // A chunk length past the end of the file: libpng allocated it before finding out.
        {"png-text-2g.png", 0},
        {"png-ztxt-1g.png", 0},
        {"png-itxt-2g.png", 0},
        {"png-itxt-1g-after-idat.png", 0},
        {"png-splt-2g.png", 0},
        {"png-pcal-2g.png", 0},
        {"png-unknown-2g.png", 0},
        {"png-idat-past-end.png", 0},
        {"png-no-iend.png", 0},
        // Whole pictures with chunks that would inflate to 40 MB: the pixel imports.
        {"png-ztxt-bomb.png", 1 + 200 * 1000},
        {"png-iccp-bomb.png", 1 + 200 * 1000},
        {"png-itxt-bomb.png", 1 + 200 * 1000},
    };
    for (const Hostile& c : cases) {
        const std::string path = hostile(std::string("images/") + c.name);
        ASSERT_TRUE(testutil::fileExists(path)) << path;
        const MeasuredImport m = importInFreshProcess(path, dir);
        EXPECT_EQ(m.outcome, c.outcome) << c.name;
        EXPECT_GE(m.grownKiB, 0) << c.name;
        EXPECT_LT(m.grownKiB, limitKiB) << c.name;
    }

    // Text chunks that are whole and in the file are read past, not kept: six of 2 MB each.
    Bytes png = Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png = concat(png, pngChunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0}));
    for (int i = 0; i < 6; i++) png = concat(png, pngChunk("tEXt", concat(text("k"), Bytes(2 << 20, 'v'))));
    // The one row (filter 0, grey 200) in a stored deflate block, with its Adler-32.
    png = concat(png, pngChunk("IDAT", {0x78, 0x01, 0x01, 0x02, 0x00, 0xFD, 0xFF, 0x00, 200, 0x00, 0xCA, 0x00, 0xC9}));
    png = concat(png, pngChunk("IEND", {}));
    testutil::writeBytes(at("texts.png"), png);
    const MeasuredImport m = importInFreshProcess(at("texts.png"), dir);
    EXPECT_EQ(m.outcome, 1 + 200 * 1000);
    EXPECT_GE(m.grownKiB, 0);
    EXPECT_LT(m.grownKiB, limitKiB);
}

TEST_F(ImageFiles, TruncatedAndCorruptCompressedFilesAreRefused) {
    makeSources();
    sh("cjpeg src.ppm > c.jpg && cjpeg -progressive src.ppm > p.jpg && pnmtopng src.ppm > c.png && "
       "pnmtopng -interlace src.ppm > i.png");
    const Bytes jpeg = testutil::readBytes(at("c.jpg"));
    const Bytes progressive = testutil::readBytes(at("p.jpg"));
    const Bytes png = testutil::readBytes(at("c.png"));
    const Bytes interlaced = testutil::readBytes(at("i.png"));
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + static_cast<long>(n)); };
    auto flip = [](Bytes b, size_t at) {
        b[at] ^= 0x55;
        return b;
    };
    struct Broken {
        const char* name;
        Bytes file;
    };
    const std::vector<Broken> cases = {
        {"JPEG magic only", cut(jpeg, 3)},
        {"JPEG cut in the header", cut(jpeg, 100)},
        {"JPEG cut in the scan", cut(jpeg, jpeg.size() / 2)},
        {"JPEG without its end marker", cut(jpeg, jpeg.size() - 2)},
        {"progressive JPEG cut after some scans", cut(progressive, progressive.size() * 2 / 3)},
        {"JPEG frame header damaged", flip(jpegWithSize(jpeg, 37, 29), 2 + 1)},
        {"PNG signature only", cut(png, 8)},
        {"PNG cut in the header", cut(png, 20)},
        {"PNG cut in the image data", cut(png, png.size() / 2)},
        {"interlaced PNG cut in the image data", cut(interlaced, interlaced.size() * 3 / 4)},
        {"PNG without its end chunk", cut(png, png.size() - 12)},
        {"PNG header checksum wrong", flip(png, 30)},
        {"PNG image data checksum wrong", flip(png, png.size() - 14)},
        {"PNG with an unknown bit depth", [&] {
             Bytes b = png;
             b[24] = 5;
             putBig32(b, 29, crc32(&b[12], 17));
             return b;
         }()},
    };
    for (const Broken& c : cases) {
        testutil::writeBytes(at("bad"), c.file);
        expectRefused(at("bad"), c.name);
    }
}

TEST_F(ImageFiles, ExportWritesNormalisedBytes) {
    struct Export {
        const char* name;
        int w, h;
        std::vector<float> pixels;
        bool logScale;
        Bytes want;
    };
    const std::vector<Export> cases = {
        // Normalised by 0.5: 128 + 127, and 128 - 63 since -0.5 * 127 = -63.5 truncates.
        {"linear", 2, 1, {0.5f, -0.25f}, false, {255, 65}},
        {"all zero", 3, 2, std::vector<float>(6, 0.0f), false, Bytes(6, 128)},
        {"full scale both ways", 3, 1, {-2.0f, 0.0f, 2.0f}, false, {1, 128, 255}},
        // 1/1000 of the maximum is 0.4 on the log scale: 128 + 50; below 1e-5 it is 128.
        {"log scale", 5, 1, {1.0f, 0.001f, -0.001f, 1e-6f, -1.0f}, true, {255, 178, 78, 128, 1}},
        {"NaN written as 0", 2, 1, {std::nanf(""), -0.5f}, false, {128, 1}},
    };
    testutil::TempDir tmp;
    for (const Export& c : cases) {
        Img img(c.w, c.h);
        for (int i = 0; i < c.w * c.h; i++) img.set(i % c.w, i / c.w, c.pixels[static_cast<size_t>(i)]);
        const std::string path = tmp.path("out.pgm");
        img.exportImage(path, c.logScale);
        const Bytes file = testutil::readBytes(path);
        const std::string header = "P5\n" + std::to_string(c.w) + " " + std::to_string(c.h) + "\n255\n";
        EXPECT_EQ(file, concat(text(header), c.want)) << c.name;
        // The outside tools read it as the same picture.
        const Pgm back = pgmOf("pamtopnm " + path);
        EXPECT_EQ(back.w, c.w) << c.name;
        EXPECT_EQ(back.h, c.h) << c.name;
        EXPECT_EQ(back.pixels, c.want) << c.name;
        EXPECT_EQ(sh("convert " + path + " -depth 8 gray:- | od -An -tu1 -v | tr -s ' \\n' ' '"),
                  [&] {
                      std::string s;
                      for (unsigned char b : c.want) s += " " + std::to_string(b);
                      return s + " ";
                  }())
            << c.name;
    }

    // An empty image writes the header alone; an unwritable path writes nothing.
    Img empty;
    empty.exportImage(tmp.path("empty.pgm"), false);
    EXPECT_EQ(testutil::readBytes(tmp.path("empty.pgm")), text("P5\n0 0\n255\n"));
    Img one(1, 1);
    one.exportImage(tmp.path("no/such/dir.pgm"), false);
    EXPECT_FALSE(testutil::fileExists(tmp.path("no/such/dir.pgm")));
}

TEST_F(ImageFiles, ExportThenImportKeepsTheGreySteps) {
    // A picture already on the grey steps of 1/127 around 0 comes back within one import step.
    Img img(6, 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) img.set(x, y, static_cast<float>((x * 4 + y * 7) % 21 - 10) / 10.0f);
    img.exportImage(at("round.pgm"), false);
    Img back;
    ASSERT_TRUE(back.importImage(at("round.pgm"), 0, 0, 0, 0));
    ASSERT_EQ(back.getNx(), 6);
    ASSERT_EQ(back.getNy(), 4);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++) EXPECT_NEAR(back.get(x, y), img.get(x, y), 1.5 / 127) << x << ", " << y;
}

TEST_F(ImageFiles, WaveformPlotRows) {
    Snd s(4);
    const float samples[4] = {0.5f, 0.0f, -0.25f, 1.0f};
    for (int i = 0; i < 4; i++) s.set(i, samples[i]);
    s.exportWaveformPlot(at("wave.pgm"));
    const Bytes file = testutil::readBytes(at("wave.pgm"));
    const std::string header = "P5\n300 4\n255\n";
    ASSERT_EQ(file.size(), header.size() + 1200);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + static_cast<long>(header.size())), text(header));
    EXPECT_EQ(sh("identify -format '%w %h' wave.pgm"), "300 4");
    // Each row: white, the grey centre line at 150 and its own black dot only.
    const int dots[4] = {223, 150, 113, 297};
    for (int y = 0; y < 4; y++) {
        Bytes want(300, 255);
        want[150] = 200;
        want[static_cast<size_t>(dots[y])] = 0;
        const auto row = file.begin() + static_cast<long>(header.size()) + y * 300;
        EXPECT_EQ(Bytes(row, row + 300), want) << "row " << y;
    }

    // A silent sound keeps its dots on the centre line; an unwritable path writes nothing.
    Snd quiet(2);
    quiet.exportWaveformPlot(at("quiet.pgm"));
    const Bytes q = testutil::readBytes(at("quiet.pgm"));
    ASSERT_EQ(q.size(), std::string("P5\n300 2\n255\n").size() + 600);
    EXPECT_EQ(q[q.size() - 150], 0);
    s.exportWaveformPlot(at("no/such/dir.pgm"));
    EXPECT_FALSE(testutil::fileExists(at("no/such/dir.pgm")));
}

TEST(ReverseCompare, ReadsTheStringBackwards) {
    struct Compare {
        const char* s;
        const char* chars;
        int n;
        bool want;
    };
    const std::vector<Compare> cases = {
        {"abc", "cba", 3, true},
        {"bbc", "cba", 3, false},   // character 0 'b' is greater than chars[2] 'a'
        {"xxbc", "cb", 2, false},   // the repeated last character must match down to index 1
        {"bbbc", "cb", 2, true},
        {"abc", "cbz", 3, true},    // character 0 need only be no greater than the last char
        {"abc", "cbaaaa", 6, true}, // n beyond the string: only its length counts
        {"a", "b", 1, true},
        {"c", "b", 1, false},
        {"abc", "xba", 3, false},
        {"", "a", 1, false},
        {"abc", "cba", 0, false},
    };
    for (const Compare& c : cases)
        EXPECT_EQ(reverseCompare(c.chars, c.n, c.s), c.want) << c.s << " / " << c.chars << " / " << c.n;
    // Signed 8-bit comparison: a character above 127 is below every plain one.
    const char high[] = {'b', static_cast<char>(0xE9)};
    EXPECT_TRUE(reverseCompare("a", 1, std::string(1, static_cast<char>(0xE9))));
    EXPECT_FALSE(reverseCompare(high + 1, 1, "a"));
}

TEST_F(ImageFiles, DecodersPrintNothing) {
    // The libraries' default handlers write to standard error (and libjpeg's exits); every
    // message is silenced, also for files that decode despite a warning.
    makeSources();
    sh("cjpeg src.ppm > c.jpg && pnmtopng src.ppm > c.png");
    const Bytes jpeg = testutil::readBytes(at("c.jpg"));
    const Bytes png = testutil::readBytes(at("c.png"));
    testutil::writeBytes(at("cut.jpg"), Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)));
    testutil::writeBytes(at("cut.png"), Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
    // Stray bytes between the first segment and the next marker: libjpeg warns and goes on.
    Bytes stray = jpeg;
    const long afterFirst = 4 + (jpeg[4] << 8 | jpeg[5]);
    stray.insert(stray.begin() + afterFirst, {0x00, 0x01, 0x02});
    testutil::writeBytes(at("stray.jpg"), stray);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ImgReader reader;
    const bool cutJpeg = reader.open(at("cut.jpg"));
    const bool cutPng = reader.open(at("cut.png"));
    const bool strayJpeg = reader.open(at("stray.jpg"));
    const int strayWidth = reader.width;
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(cutJpeg);
    EXPECT_FALSE(cutPng);
    EXPECT_TRUE(strayJpeg);
    EXPECT_EQ(strayWidth, 37);
    EXPECT_EQ(err, "");
    EXPECT_EQ(out, "");

    Img img;
    ASSERT_TRUE(img.importImage(at("stray.jpg"), 0, 0, 0, 0));
    expectMatches(img, pgmOf("djpeg -grayscale -pnm c.jpg"), 0, "JPEG with stray bytes");
}
