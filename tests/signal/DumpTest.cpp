#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

// What a container shows through its accessors: type, rate, sizes, count and every value
// in reach, with a few bilinear reads and the normaliser where the class has them.
struct Seen {
    int type = -1;
    int rate = 0;
    std::vector<int> sizes;
    int count = -1;
    std::vector<float> values;
};

Seen seen(const Snd& s) {
    Seen v{s.getType(), s.getSampleRate(), {s.getNx()}, s.getCount(), {}};
    for (int i = 0; i < s.getNx(); i++) v.values.push_back(s.get(i));
    return v;
}

Seen seen(const SndFreq& f) {
    Seen v{f.getType(), f.getSampleRate(), {f.getNx()}, f.getCount(), {}};
    // Bin 0 too for an empty spectrum: it is always stored.
    for (int k = 0; k <= f.getNx() / 2; k++) {
        float re, im;
        f.get(k, re, im);
        v.values.insert(v.values.end(), {re, im});
    }
    return v;
}

Seen seen(const Img& img) {
    Seen v{img.getType(), img.getSampleRate(), {img.getNx(), img.getNy()}, img.getCount(), {}};
    for (int y = 0; y < img.getNy(); y++)
        for (int x = 0; x < img.getNx(); x++) v.values.push_back(img.get(x, y));
    v.values.push_back(img.getInterpolated(0.5f, 0.5f));
    v.values.push_back(img.getInterpolated(2.5f, 1.5f));  // the spare row of a 3 x 2 image
    return v;
}

Seen seen(const ImgFreq& g) {
    Seen v{g.getType(), g.getSampleRate(), {g.getNx(), g.getNy()}, g.getCount(), {}};
    for (int y = 0; y <= g.getNy() / 2; y++)
        for (int x = -((g.getNx() + 1) / 2); x < g.getNx() / 2; x++) {
            float re, im;
            g.get(x, y, re, im);
            v.values.insert(v.values.end(), {re, im});
        }
    float re, im;
    g.getInterpolated(0.5f, 0.5f, re, im);
    v.values.insert(v.values.end(), {re, im, g.getMaxAmplitude()});
    return v;
}
void expectSeen(const Seen& got, const Seen& want, const std::string& what) {
    EXPECT_EQ(got.type, want.type) << what;
    EXPECT_EQ(got.rate, want.rate) << what;
    EXPECT_EQ(got.sizes, want.sizes) << what;
    EXPECT_EQ(got.count, want.count) << what;
    EXPECT_EQ(got.values, want.values) << what;
}

// A container of each class as the path constructor leaves it, and one that held data
// before its load (with what the load returned).
template <class T>
Seen throughPath(const std::string& path) {
    T t(path);
    return seen(t);
}

template <class T>
std::unique_ptr<T> holdingData();
template <>
std::unique_ptr<Snd> holdingData<Snd>() {
    auto s = std::make_unique<Snd>(4);
    s->set(0, 0.5f);
    return s;
}
template <>
std::unique_ptr<SndFreq> holdingData<SndFreq>() {
    auto f = std::make_unique<SndFreq>(4);
    f->set(0, 0.5f, 0.0f);
    return f;
}
template <>
std::unique_ptr<Img> holdingData<Img>() {
    auto img = std::make_unique<Img>(3, 3);
    img->set(1, 1, 0.5f);
    return img;
}
template <>
std::unique_ptr<ImgFreq> holdingData<ImgFreq>() {
    auto g = std::make_unique<ImgFreq>(4, 4);
    g->set(-2, 2, 0.5f, 0.5f);
    return g;
}

template <class T>
Seen intoHeldData(const std::string& path, bool& loaded) {
    const std::unique_ptr<T> t = holdingData<T>();
    loaded = t->load(path);
    return seen(*t);
}

struct Container {
    std::function<Seen(const std::string&)> throughPath;
    std::function<Seen(const std::string&, bool&)> intoHeldData;
    Seen empty;  // what an empty container of the class shows
    Seen held;   // what the container with data shows before its load
};

template <class T>
Container container(Seen empty) {
    return {throughPath<T>, intoHeldData<T>, std::move(empty), seen(*holdingData<T>())};
}

// The class a refused dump is loaded into, an index into containers().
enum Kind { SND, SNDFREQ, IMG, IMGFREQ };

const std::vector<Container>& containers() {
    static const std::vector<Container> all = {
        container<Snd>({OBJ_SND, 44100, {0}, 0, {}}),
        container<SndFreq>({OBJ_SNDFREQ, 44100, {0}, 2, {0.0f, 0.0f}}),
        container<Img>({OBJ_IMG, 44100, {0, 0}, 0, {0.0f, 0.0f}}),
        container<ImgFreq>({OBJ_IMGFREQ, 44100, {0, 0}, 4, {0.0f, 0.0f, static_cast<float>(1e-8)}}),
    };
    return all;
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
    // The class header holds the width first: nx 5, then ny 2; count (2 + 4) * 5 + 4.
    EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<long>(floats)),
              Dump(start()).raw("ImgF", 4).i32(5).i32(2).i32(4).i32(34).b);
    EXPECT_EQ(floatAt(b, floats + 0), 1.0f);
    EXPECT_EQ(floatAt(b, floats + 4), 2.0f);
    EXPECT_EQ(floatAt(b, floats + 4 * 18), 3.0f);
    EXPECT_EQ(floatAt(b, floats + 4 * 19), 4.0f);
}

TEST(Dump, EveryContainerRoundTrips) {
    testutil::TempDir dir;
    struct RoundTrip {
        const char* name;
        std::function<Seen(const std::string&)> save;  // fills, saves and shows the original
        std::function<Seen(const std::string&)> load;
        int type;
        std::vector<int> sizes;
        int count;
    };
    // The rate is not stored: every loaded container has 44100, whatever was saved.
    auto saved = [](auto& t, const std::string& path) {
        t.setSampleRate(8000);
        EXPECT_TRUE(t.save(path));
        return seen(t);
    };
    const std::vector<RoundTrip> cases = {
        {"Snd", [&](const std::string& path) {
             Snd s(3);
             s.set(0, 0.25f);
             s.set(2, -0.75f);
             return saved(s, path);
         }, throughPath<Snd>, OBJ_SND, {3}, 3},
        {"SndFreq", [&](const std::string& path) {
             SndFreq f(5);
             f.set(1, 0.5f, -0.5f);
             f.set(2, 1.5f, 2.5f);
             f.set(0, 3.0f, 0.0f);
             return saved(f, path);
         }, throughPath<SndFreq>, OBJ_SNDFREQ, {5}, 7},
        {"Img", [&](const std::string& path) {
             Img img(3, 2);
             for (int i = 0; i < 6; i++) img.set(i % 3, i / 3, 0.125f * static_cast<float>(i) - 0.5f);
             return saved(img, path);
         }, throughPath<Img>, OBJ_IMG, {3, 2}, 9},
        {"ImgFreq", [&](const std::string& path) {
             ImgFreq g(5, 4);
             g.set(-3, 2, 1.0f, -1.0f);
             g.set(0, 0, 0.5f, 0.25f);
             g.set(1, 1, -2.0f, 3.0f);
             return saved(g, path);
         }, throughPath<ImgFreq>, OBJ_IMGFREQ, {5, 4}, 44},
        // Empty containers round-trip too, also into one that held data.
        {"empty ImgFreq", [&](const std::string& path) {
             ImgFreq g;
             return saved(g, path);
         }, throughPath<ImgFreq>, OBJ_IMGFREQ, {0, 0}, 4},
        {"empty Img into a 6 x 6 one", [&](const std::string& path) {
             Img img;
             return saved(img, path);
         }, [](const std::string& path) {
             Img img(6, 6);
             EXPECT_TRUE(img.load(path));
             return seen(img);
         }, OBJ_IMG, {0, 0}, 0},
    };
    for (const RoundTrip& c : cases) {
        const std::string path = dir.path("dump");
        const Seen original = c.save(path);
        ASSERT_EQ(original.rate, 8000) << c.name;
        const Seen loaded = c.load(path);
        expectSeen(loaded, {c.type, 44100, c.sizes, c.count, original.values}, c.name);
    }
}
TEST(Dump, ImgFreqHeaderIsReadWidthFirst) {
    // Built by hand: nx 5, ny 2, bin (1, 1) at slot 1 + 2 + 5 = 8, floats 18 and 19.
    testutil::TempDir dir;
    testutil::writeBytes(dir.path("f"), Dump(start()).raw("ImgF", 4).i32(5).i32(2).i32(4).i32(34)
                                            .floats(18).f32(3.0f).f32(4.0f).floats(14).b);
    ImgFreq f(dir.path("f"));
    EXPECT_EQ(f.getNx(), 5);
    EXPECT_EQ(f.getNy(), 2);
    float re, im;
    f.get(1, 1, re, im);
    EXPECT_EQ(re, 3.0f);
    EXPECT_EQ(im, 4.0f);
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

// What a refused dump does to a container that held data: nothing, where it is refused
// before the sizes of its class header (the open, the magic, the version, the class tag);
// after them its sizes would not fit its floats, so it is emptied.
enum Held { KEPT, EMPTIED };

TEST(Dump, ARefusedDumpLeavesTheObjectAsItWasOrEmpty) {
    testutil::TempDir dir;
    struct Refused {
        const char* name;
        Kind kind;  // the container that loads it
        Held held;
        Bytes file;
        std::string path = "";  // read from here instead of a file holding the bytes
    };
    Dump goodImg = Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(6).floats(6, 0.5f);
    ASSERT_EQ(mkfifo(dir.path("fifo").c_str(), 0600), 0);
    const std::vector<Refused> cases = {
        // The file does not open: a spectrum that kept nx 0 beside the base's single float
        // would read bin 0 past its array.
        {"missing file", SNDFREQ, KEPT, {}, dir.path("missing")},
        {"missing file into a sound", SND, KEPT, {}, dir.path("missing")},
        {"missing file into an image", IMG, KEPT, {}, dir.path("missing")},
        {"missing file into an image spectrum", IMGFREQ, KEPT, {}, dir.path("missing")},
        {"directory", SNDFREQ, KEPT, {}, dir.root()},
        {"FIFO without a writer", IMGFREQ, KEPT, {}, dir.path("fifo")},
        {"device", SND, KEPT, {}, "/dev/zero"},
        {"empty file", IMG, KEPT, {}},
        {"bad magic", IMG, KEPT, Dump().raw("S2I3", 4).i32(0).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(6).floats(6).b},
        {"bad magic for a spectrum", SNDFREQ, KEPT, testutil::readBytes(std::string(QUORVANE_SOURCE_DIR) +
                                                                        "/tests/fixtures/hostile/dumps/magic-wrong.bin")},
        {"magic cut short", IMG, KEPT, Dump().raw("S2", 2).b},
        {"version 1", IMG, KEPT, Dump().raw("S2I2", 4).i32(1).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(6).floats(6).b},
        {"version 1 for a spectrum", SNDFREQ, KEPT,
         Dump().raw("S2I2", 4).i32(1).raw("SndF", 4).i32(2).i32(4).i32(4).floats(4).b},
        {"version cut short", IMG, KEPT, Dump().raw("S2I2\0\0", 6).b},
        {"tag of another class", IMGFREQ, KEPT, goodImg.b},
        {"Snd tag for a SndFreq", SNDFREQ, KEPT, Dump(start()).raw("Snd\0", 4).i32(2).i32(4).i32(4).floats(4).b},
        {"tag cut short", SND, KEPT, Dump(start()).raw("Sn", 2).b},
        {"first size cut short", IMG, KEPT, Dump(start()).raw("Img\0", 4).raw("\2\0\0", 3).b},
        {"first size cut short in a spectrum", SNDFREQ, KEPT, Dump(start()).raw("SndF", 4).raw("\2\0", 2).b},
        {"second size cut short", IMG, EMPTIED, Dump(start()).raw("Img\0", 4).i32(2).b},
        {"float size 8", IMG, EMPTIED, Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(8).i32(6).floats(12).b},
        {"count cut short", IMG, EMPTIED, Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).raw("\6", 1).b},
        {"count smaller than the sizes need", IMG, EMPTIED, Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(4).floats(4).b},
        {"count smaller than the sizes need, the file longer", IMG, EMPTIED,
         Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(4).floats(6).b},
        {"Snd count smaller than nx", SND, EMPTIED, Dump(start()).raw("Snd\0", 4).i32(4).i32(4).i32(2).floats(2).b},
        {"SndFreq count of nx, not nx + 2", SNDFREQ, EMPTIED, Dump(start()).raw("SndF", 4).i32(4).i32(4).i32(4).floats(4).b},
        {"ImgFreq count of the bins only", IMGFREQ, EMPTIED, Dump(start()).raw("ImgF", 4).i32(2).i32(2).i32(4).i32(8).floats(8).b},
        {"negative count", SND, EMPTIED, Dump(start()).raw("Snd\0", 4).i32(-1).i32(4).i32(-1).b},
        {"negative count beyond sizes 0", SND, EMPTIED, Dump(start()).raw("Snd\0", 4).i32(0).i32(4).i32(-5).floats(2).b},
        {"negative image sizes matching count 0", IMG, EMPTIED, Dump(start()).raw("Img\0", 4).i32(-1).i32(-1).i32(4).i32(0).b},
        {"negative spectrum sizes matching count 4", IMGFREQ, EMPTIED,
         Dump(start()).raw("ImgF", 4).i32(-2).i32(-4).i32(4).i32(4).floats(4).b},
        {"negative spectrum length matching count 0", SNDFREQ, EMPTIED, Dump(start()).raw("SndF", 4).i32(-2).i32(4).i32(0).b},
        {"negative sound length matching count -1", SND, EMPTIED, Dump(start()).raw("Snd\0", 4).i32(-1).i32(4).i32(-1).b},
        {"image height -1 matching count 0", IMG, EMPTIED, Dump(start()).raw("Img\0", 4).i32(5).i32(-1).i32(4).i32(0).b},
        {"oversized count the file cannot hold", SND, EMPTIED,
         Dump(start()).raw("Snd\0", 4).i32(0x7FFFFFFF).i32(4).i32(0x7FFFFFFF).floats(8).b},
        {"count above the sizes' need the file cannot hold", SND, EMPTIED,
         Dump(start()).raw("Snd\0", 4).i32(2).i32(4).i32(1000).floats(8).b},
        {"image sizes past 32 bits", IMG, EMPTIED, Dump(start()).raw("Img\0", 4).i32(65536).i32(65536).i32(4).i32(65536).floats(4).b},
        {"floats cut short", IMG, EMPTIED, Dump(start()).raw("Img\0", 4).i32(2).i32(2).i32(4).i32(6).floats(5).b},
        {"spectrum floats cut short", SNDFREQ, EMPTIED, Dump(start()).raw("SndF", 4).i32(4).i32(4).i32(6).floats(3).b},
    };
    for (const Refused& c : cases) {
        std::string path = c.path;
        if (path.empty()) {
            path = dir.path("bad");
            testutil::writeBytes(path, c.file);
        }
        // Through the path constructor, always an empty container of its class, and into
        // one that already held data. An open that waits on the FIFO ends the test.
        const Container& into = containers()[c.kind];
        alarm(10);
        const Seen fresh = into.throughPath(path);
        bool loaded = true;
        const Seen held = into.intoHeldData(path, loaded);
        alarm(0);
        EXPECT_FALSE(loaded) << c.name;
        expectSeen(fresh, into.empty, std::string(c.name) + ", through the path constructor");
        expectSeen(held, c.held == KEPT ? into.held : into.empty, std::string(c.name) + ", into a container with data");
    }
    // An empty image from a refusal exports as an empty picture.
    Img empty(dir.path("missing"));
    empty.exportImage(dir.path("out.pgm"), false);
    EXPECT_EQ(testutil::readBytes(dir.path("out.pgm")).size(), std::string("P5\n0 0\n255\n").size());

    // And the good dump next to them loads.
    testutil::writeBytes(dir.path("good"), goodImg.b);
    Img good(dir.path("good"));
    EXPECT_EQ(good.getNx(), 2);
    EXPECT_EQ(good.get(1, 1), 0.5f);
}

TEST(Dump, ACountBeyondWhatTheSizesNeedIsAllowedAndTheSizesDecide) {
    testutil::TempDir dir;
    // Snd nx 2 with count 5 (tests/fixtures/hostile/make-image-fixtures.py): the two
    // samples, count 2.
    const std::string fixture = std::string(QUORVANE_SOURCE_DIR) + "/tests/fixtures/hostile/dumps/count-larger.bin";
    Snd s(fixture);
    expectSeen(seen(s), {OBJ_SND, 44100, {2}, 2, {0.5f, -1.0f}}, "Snd");
    // Every class, with extra floats of 9 after the ones its sizes need.
    testutil::writeBytes(dir.path("img"), Dump(start()).raw("Img\0", 4).i32(2).i32(1).i32(4).i32(8)
                                              .f32(0.25f).f32(-0.5f).floats(2).floats(4, 9.0f).b);
    Img img(dir.path("img"));
    expectSeen(seen(img), {OBJ_IMG, 44100, {2, 1}, 4, {0.25f, -0.5f, -0.0625f, -0.0625f}}, "Img");
    // The bilinear read of the last pixel reaches the first spare float, still 0.
    EXPECT_EQ(img.getInterpolated(1.5f, 0.5f), -0.125f);
    testutil::writeBytes(dir.path("sndf"), Dump(start()).raw("SndF", 4).i32(2).i32(4).i32(6)
                                               .f32(1.0f).f32(0.0f).f32(2.0f).f32(3.0f).floats(2, 9.0f).b);
    SndFreq f(dir.path("sndf"));
    expectSeen(seen(f), {OBJ_SNDFREQ, 44100, {2}, 4, {1.0f, 0.0f, 2.0f, 3.0f}}, "SndFreq");
    // ImgFreq 2 x 0: columns -1 and 0 of row 0, bin (0, 0) at floats 4 and 5; 12 floats;
    // its largest magnitude is that of (0.5, -2).
    testutil::writeBytes(dir.path("imgf"), Dump(start()).raw("ImgF", 4).i32(2).i32(0).i32(4).i32(14)
                                               .floats(4).f32(0.5f).f32(-2.0f).floats(6).floats(2, 9.0f).b);
    ImgFreq g(dir.path("imgf"));
    expectSeen(seen(g), {OBJ_IMGFREQ, 44100, {2, 0}, 12, {0.0f, 0.0f, 0.5f, -2.0f, 0.0f, 0.0f, static_cast<float>(std::sqrt(4.25))}},
               "ImgFreq");
}

TEST(Dump, FilesThatCannotBeCreated) {
    testutil::TempDir dir;
    Snd s(2);
    EXPECT_FALSE(s.save(dir.path("no/such/dir/s.dump")));
    EXPECT_FALSE(testutil::fileExists(dir.path("no/such/dir/s.dump")));
}
