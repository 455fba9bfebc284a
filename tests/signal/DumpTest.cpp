#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"

// The container dump file: magic "S2I2", version 0, the class header (tag and sizes), the
// float size 4, the count and the floats in use, all little-endian.

namespace {

using Bytes = std::vector<unsigned char>;

// Builds a dump file field by field, so that each refused case changes one field only.
struct Dump {
    Bytes b;
    Dump& raw(const char* s, size_t n) {
        b.insert(b.end(), s, s + n);
        return *this;
    }
    Dump& i32(int32_t v) {
        const uint32_t u = static_cast<uint32_t>(v);
        for (int k = 0; k < 4; k++) b.push_back(static_cast<unsigned char>(u >> (8 * k)));
        return *this;
    }
    Dump& f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return i32(static_cast<int32_t>(u));
    }
    Dump& floats(int n, float v = 0.0f) {
        for (int i = 0; i < n; i++) f32(v);
        return *this;
    }
};

Dump start() {
    Dump d;
    d.raw("S2I2", 4).i32(0);
    return d;
}

float floatAt(const Bytes& b, size_t offset) {
    float v;
    std::memcpy(&v, &b[offset], 4);
    return v;
}

}  // namespace

TEST(Dump, SndFileLayout) {
    testutil::TempDir dir;
    Snd s(2);
    s.set(0, 0.5f);
    s.set(1, -1.0f);
    ASSERT_TRUE(s.save(dir.path("s.dump")));
    const Dump want = Dump(start()).raw("Snd\0", 4).i32(2).i32(4).i32(2).f32(0.5f).f32(-1.0f);
    EXPECT_EQ(testutil::readBytes(dir.path("s.dump")), want.b);
    EXPECT_EQ(want.b.size(), 32u);
}

TEST(Dump, EmptyImgFreqWritesItsFourFloats) {
    testutil::TempDir dir;
    ImgFreq f;
    ASSERT_TRUE(f.save(dir.path("f.dump")));
    EXPECT_EQ(testutil::readBytes(dir.path("f.dump")), Dump(start()).raw("ImgF", 4).i32(0).i32(0).i32(4).i32(4).floats(4).b);
}

TEST(Dump, ImageFloatsInStorageOrder) {
    testutil::TempDir dir;
    // Img 3 x 2: pixels row by row, then the spare row of zeros; count 3 * 2 + 3.
    Img img(3, 2);
    for (int i = 0; i < 6; i++) img.set(i % 3, i / 3, static_cast<float>(i + 1));
    ASSERT_TRUE(img.save(dir.path("i.dump")));
    EXPECT_EQ(testutil::readBytes(dir.path("i.dump")),
              Dump(start()).raw("Img\0", 4).i32(3).i32(2).i32(4).i32(9)
                  .f32(1).f32(2).f32(3).f32(4).f32(5).f32(6).floats(3).b);

    // ImgFreq 5 x 2: bin (x, y) at slot x + 2 + 5 y, floats 2k + 2 and 2k + 3; the extra
    // negative column of the odd width takes floats 0 and 1.
    ImgFreq f(5, 2);
    f.set(-3, 0, 1.0f, 2.0f);
    f.set(1, 1, 3.0f, 4.0f);
    ASSERT_TRUE(f.save(dir.path("f.dump")));
    const Bytes b = testutil::readBytes(dir.path("f.dump"));
    const size_t floats = 4 + 4 + 12 + 4 + 4;
    ASSERT_EQ(b.size(), floats + 4 * 34u);
    EXPECT_EQ(floatAt(b, floats + 0), 1.0f);
    EXPECT_EQ(floatAt(b, floats + 4), 2.0f);
    EXPECT_EQ(floatAt(b, floats + 4 * 18), 3.0f);
    EXPECT_EQ(floatAt(b, floats + 4 * 19), 4.0f);
}

TEST(Dump, EveryContainerRoundTrips) {
    testutil::TempDir dir;

    Snd s(3);
    s.set(0, 0.25f);
    s.set(2, -0.75f);
    s.setSampleRate(8000);
    ASSERT_TRUE(s.save(dir.path("snd")));
    Snd s2(dir.path("snd"));
    EXPECT_EQ(s2.getType(), OBJ_SND);
    EXPECT_EQ(s2.getSampleRate(), 44100);  // the rate is not stored
    ASSERT_EQ(s2.getNx(), 3);
    EXPECT_EQ(s2.getCount(), 3);
    for (int i = 0; i < 3; i++) EXPECT_EQ(s2.get(i), s.get(i));

    SndFreq f(5);
    f.set(1, 0.5f, -0.5f);
    f.set(2, 1.5f, 2.5f);
    f.set(0, 3.0f, 0.0f);
    f.setSampleRate(8000);
    ASSERT_TRUE(f.save(dir.path("sndf")));
    SndFreq f2(dir.path("sndf"));
    EXPECT_EQ(f2.getType(), OBJ_SNDFREQ);
    EXPECT_EQ(f2.getSampleRate(), 44100);
    ASSERT_EQ(f2.getNx(), 5);
    EXPECT_EQ(f2.getCount(), 7);
    for (int k = 0; k <= 2; k++) {
        float re0, im0, re1, im1;
        f.get(k, re0, im0);
        f2.get(k, re1, im1);
        EXPECT_EQ(re1, re0) << k;
        EXPECT_EQ(im1, im0) << k;
    }

    Img img(3, 2);
    for (int i = 0; i < 6; i++) img.set(i % 3, i / 3, 0.125f * static_cast<float>(i) - 0.5f);
    ASSERT_TRUE(img.save(dir.path("img")));
    Img img2(dir.path("img"));
    EXPECT_EQ(img2.getType(), OBJ_IMG);
    ASSERT_EQ(img2.getNx(), 3);
    ASSERT_EQ(img2.getNy(), 2);
    EXPECT_EQ(img2.getCount(), 9);
    for (int i = 0; i < 6; i++) EXPECT_EQ(img2.get(i % 3, i / 3), img.get(i % 3, i / 3));
    EXPECT_EQ(img2.getInterpolated(2.5f, 1.5f), img.getInterpolated(2.5f, 1.5f));

    ImgFreq g(5, 4);
    g.set(-3, 2, 1.0f, -1.0f);
    g.set(0, 0, 0.5f, 0.25f);
    g.set(1, 1, -2.0f, 3.0f);
    ASSERT_TRUE(g.save(dir.path("imgf")));
    ImgFreq g2(dir.path("imgf"));
    EXPECT_EQ(g2.getType(), OBJ_IMGFREQ);
    ASSERT_EQ(g2.getNx(), 5);
    ASSERT_EQ(g2.getNy(), 4);
    EXPECT_EQ(g2.getCount(), 44);
    for (int y = 0; y <= 2; y++) {
        for (int x = -3; x <= 1; x++) {
            float re0, im0, re1, im1;
            g.get(x, y, re0, im0);
            g2.get(x, y, re1, im1);
            EXPECT_EQ(re1, re0) << x << ", " << y;
            EXPECT_EQ(im1, im0) << x << ", " << y;
        }
    }

    // Empty containers round-trip too.
    ImgFreq emptyF;
    ASSERT_TRUE(emptyF.save(dir.path("emptyf")));
    ImgFreq emptyF2(dir.path("emptyf"));
    EXPECT_EQ(emptyF2.getNx(), 0);
    EXPECT_EQ(emptyF2.getCount(), 4);
    Img emptyI;
    ASSERT_TRUE(emptyI.save(dir.path("emptyi")));
    Img emptyI2(6, 6);
    ASSERT_TRUE(emptyI2.load(dir.path("emptyi")));
    EXPECT_EQ(emptyI2.getNx(), 0);
    EXPECT_EQ(emptyI2.getCount(), 0);
}

TEST(Dump, OnlyADumpCanSetTheImaginaryPartOfBinZero) {
    testutil::TempDir dir;
    testutil::writeBytes(dir.path("f"), Dump(start()).raw("SndF", 4).i32(2).i32(4).i32(4)
                                            .f32(1.0f).f32(7.0f).f32(2.0f).f32(3.0f).b);
    SndFreq f(dir.path("f"));
    ASSERT_EQ(f.getNx(), 2);
    float re, im;
    f.get(0, re, im);
    EXPECT_EQ(re, 1.0f);
    EXPECT_EQ(im, 7.0f);
}

TEST(Dump, RefusedDumpsLeaveAnEmptyObject) {
    testutil::TempDir dir;
    struct Refused {
        const char* name;
        int kind;  // 0 Snd, 1 SndFreq, 2 Img, 3 ImgFreq: the container that loads it
        Bytes file;
    };
    Dump goodImg = Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(6).floats(6, 0.5f);
    const std::vector<Refused> cases = {
        {"empty file", 2, {}},
        {"bad magic", 2, Dump().raw("S2I3", 4).i32(0).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(6).floats(6).b},
        {"magic cut short", 2, Dump().raw("S2", 2).b},
        {"version 1", 2, Dump().raw("S2I2", 4).i32(1).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(6).floats(6).b},
        {"version cut short", 2, Dump().raw("S2I2\0\0", 6).b},
        {"tag of another class", 3, goodImg.b},
        {"Snd tag for a SndFreq", 1, Dump(start()).raw("Snd\0", 4).i32(2).i32(4).i32(4).floats(4).b},
        {"header cut short", 2, Dump(start()).raw("Img\0", 4).i32(2).b},
        {"float size 8", 2, Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(8).i32(6).floats(12).b},
        {"count cut short", 2, Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).raw("\6", 1).b},
        {"count smaller than the sizes need", 2, Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(4).floats(4).b},
        {"count larger than the sizes need", 2, Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(7).floats(7).b},
        {"Snd count smaller than nx", 0, Dump(start()).raw("Snd\0", 4).i32(4).i32(4).i32(2).floats(2).b},
        {"SndFreq count of nx, not nx + 2", 1, Dump(start()).raw("SndF", 4).i32(4).i32(4).i32(4).floats(4).b},
        {"ImgFreq count of the bins only", 3, Dump(start()).raw("ImgF", 4).i32(2).i32(2).i32(4).i32(8).floats(8).b},
        {"negative count", 0, Dump(start()).raw("Snd\0", 4).i32(-1).i32(4).i32(-1).b},
        {"negative image sizes matching count 0", 2, Dump(start()).raw("Img\0", 4).i32(-1).i32(-1).i32(4).i32(0).b},
        {"negative spectrum sizes matching count 4", 3,
         Dump(start()).raw("ImgF", 4).i32(-2).i32(-4).i32(4).i32(4).floats(4).b},
        {"negative spectrum length matching count 0", 1, Dump(start()).raw("SndF", 4).i32(-2).i32(4).i32(0).b},
        {"negative sound length matching count -1", 0, Dump(start()).raw("Snd\0", 4).i32(-1).i32(4).i32(-1).b},
        {"image height -1 matching count 0", 2, Dump(start()).raw("Img\0", 4).i32(5).i32(-1).i32(4).i32(0).b},
        {"oversized count the file cannot hold", 0,
         Dump(start()).raw("Snd\0", 4).i32(0x7FFFFFFF).i32(4).i32(0x7FFFFFFF).floats(8).b},
        {"image sizes past 32 bits", 2, Dump(start()).raw("Img\0", 4).i32(65536).i32(65536).i32(4).i32(65536).floats(4).b},
        {"floats cut short", 2, Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(6).floats(5).b},
    };
    for (const Refused& c : cases) {
        const std::string path = dir.path("bad");
        testutil::writeBytes(path, c.file);
        // Through the path constructor, and into an object that already holds data.
        switch (c.kind) {
            case 0: {
                Snd a(path);
                EXPECT_EQ(a.getNx(), 0) << c.name;
                Snd b(4);
                EXPECT_FALSE(b.load(path)) << c.name;
                EXPECT_EQ(b.get(0), 0.0f) << c.name;
                EXPECT_TRUE(b.getNx() == 0 || b.getCount() == b.getNx()) << c.name;
                break;
            }
            case 1: {
                SndFreq a(path);
                EXPECT_EQ(a.getNx(), 0) << c.name;
                SndFreq b(4);
                EXPECT_FALSE(b.load(path)) << c.name;
                EXPECT_TRUE(b.getNx() == 0 || b.getCount() == b.getNx() + 2) << c.name;
                // An empty spectrum still answers for its bin 0.
                float re = 1, im = 1;
                a.get(0, re, im);
                EXPECT_EQ(re, 0.0f) << c.name;
                b.get(0, re, im);
                EXPECT_EQ(re, 0.0f) << c.name;
                break;
            }
            case 2: {
                Img a(path);
                EXPECT_EQ(a.getNx(), 0) << c.name;
                EXPECT_EQ(a.getNy(), 0) << c.name;
                EXPECT_EQ(a.getInterpolated(0.5f, 0.5f), 0.0f) << c.name;
                a.exportImage(dir.path("out.pgm"), false);
                Img b(3, 3);
                b.set(1, 1, 0.5f);
                EXPECT_FALSE(b.load(path)) << c.name;
                EXPECT_TRUE((b.getNx() == 0 && b.getNy() == 0) || b.getCount() == b.getNx() * b.getNy() + b.getNx())
                    << c.name;
                b.getInterpolated(1.5f, 2.5f);
                break;
            }
            default: {
                ImgFreq a(path);
                EXPECT_EQ(a.getNx(), 0) << c.name;
                EXPECT_EQ(a.getNy(), 0) << c.name;
                EXPECT_EQ(a.getMaxAmplitude(), static_cast<float>(1e-8)) << c.name;
                ImgFreq b(4, 4);
                EXPECT_FALSE(b.load(path)) << c.name;
                float re, im;
                b.getInterpolated(0.5f, 0.5f, re, im);
                b.get(-2, 2, re, im);
                break;
            }
        }
    }
    // A refusal after the class header was read leaves sizes 0 and the floats of an empty
    // container: none for an image, the four of an empty spectrum, bin 0 of a sound's.
    testutil::writeBytes(dir.path("short"), Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(6).floats(5).b);
    Img img(3, 3);
    EXPECT_FALSE(img.load(dir.path("short")));
    EXPECT_EQ(img.getNx(), 0);
    EXPECT_EQ(img.getNy(), 0);
    EXPECT_EQ(img.getCount(), 0);
    testutil::writeBytes(dir.path("count"), Dump(start()).raw("ImgF", 4).i32(2).i32(2).i32(4).i32(8).floats(8).b);
    ImgFreq f(4, 4);
    EXPECT_FALSE(f.load(dir.path("count")));
    EXPECT_EQ(f.getNx(), 0);
    EXPECT_EQ(f.getCount(), 4);
    testutil::writeBytes(dir.path("sndf"), Dump(start()).raw("SndF", 4).i32(4).i32(4).i32(6).floats(3).b);
    SndFreq sf(8);
    EXPECT_FALSE(sf.load(dir.path("sndf")));
    EXPECT_EQ(sf.getNx(), 0);
    EXPECT_EQ(sf.getCount(), 2);

    // And the good dump next to them loads.
    testutil::writeBytes(dir.path("good"), goodImg.b);
    Img good(dir.path("good"));
    EXPECT_EQ(good.getNx(), 2);
    EXPECT_EQ(good.get(1, 1), 0.5f);
}

TEST(Dump, FilesThatCannotBeOpened) {
    testutil::TempDir dir;
    Snd s(2);
    EXPECT_FALSE(s.save(dir.path("no/such/dir/s.dump")));
    EXPECT_FALSE(s.load(dir.path("missing")));
    EXPECT_EQ(s.getNx(), 2);  // nothing was read, nothing changed
    Img img(dir.path("missing"));
    EXPECT_EQ(img.getNx(), 0);
    EXPECT_EQ(img.getType(), OBJ_IMG);
}
