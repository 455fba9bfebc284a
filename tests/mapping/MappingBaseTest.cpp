// The mapping base: slot types per mode, the grid it chooses, the sizing of the output,
// the copy of one path point in each mode, and the records, ids and shown flags of the
// three mappings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "MappingTestUtil.h"

namespace {

using namespace maptest;

// A mapping that visits a given list of points and records the grids it was handed.
class ListMapping final : public Mapping {
public:
    explicit ListMapping(int mode) : Mapping("MAP_LIST", "List", mode) {}

    void adjustSize(int& nx, int& ny) override {
        seenNx = nx;
        seenNy = ny;
        if (resize) {
            nx = newNx;
            ny = newNy;
        }
    }
    void generatePath(int nx, int ny) override {
        pathNx = nx;
        pathNy = ny;
        for (const Point& p : points) visitPixel(p.x, p.y);
    }

    std::vector<Point> points;
    bool resize = false;
    int newNx = 0, newNy = 0;
    int seenNx = -1, seenNy = -1, pathNx = -1, pathNy = -1;
};

TEST(MappingBase, SlotTypesFollowTheMode) {
    struct Row {
        int mode;
        int in;
        int out;
    };
    const Row rows[] = {
        {MAPPING_SND_TO_IMG, OBJ_SND, OBJ_IMG},
        {MAPPING_IMG_TO_SND, OBJ_IMG, OBJ_SND},
        {MAPPING_SNDFREQ_TO_IMGFREQ, OBJ_SNDFREQ, OBJ_IMGFREQ},
        {MAPPING_IMGFREQ_TO_SNDFREQ, OBJ_IMGFREQ, OBJ_SNDFREQ},
        {4, OBJ_NONE, OBJ_NONE},
        {-1, OBJ_NONE, OBJ_NONE},
    };
    Snd snd;
    Img img;
    SndFreq sndFreq;
    ImgFreq imgFreq;
    Object* objects[] = {&snd, &img, &sndFreq, &imgFreq};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        ListMapping m(r.mode);
        EXPECT_EQ(m.getMode(), r.mode);
        EXPECT_EQ(m.getNumInputs(), 1);
        EXPECT_EQ(m.getNumOutputs(), 1);
        EXPECT_EQ(m.getInputType(0), r.in);
        EXPECT_EQ(m.getOutputType(0), r.out);
        EXPECT_EQ(m.getInputType(1), OBJ_NONE);
        EXPECT_EQ(m.getOutputType(-1), OBJ_NONE);
        // Only the mode's own kinds connect, so a mapping never runs in place.
        for (Object* o : objects) {
            EXPECT_EQ(m.setInput(0, o), o->getType() == r.in);
            EXPECT_EQ(m.setOutput(0, o), o->getType() == r.out);
        }
        EXPECT_EQ(m.isConnected(), r.in != OBJ_NONE);
    }
}

TEST(MappingBase, GridFromASoundLength) {
    struct Row {
        int n;
        int side;
    };
    // The root is rounded to single precision before truncation.
    const Row rows[] = {{88200, 296}, {44100, 210}, {99999999, 10000}, {99980001, 9999},
                        {0, 1},       {1, 1},       {3, 1},            {4, 2}};
    for (const Row& r : rows) {
        int nx = 0, ny = 0;
        Mapping::chooseGrid(r.n, 1.0f, nx, ny);
        EXPECT_EQ(nx, r.side) << r.n;
        EXPECT_EQ(ny, r.side) << r.n;
    }
    int nx = 0, ny = 0;
    Mapping::chooseGrid(100, 2.0f, nx, ny);
    EXPECT_EQ(nx, 20);
    EXPECT_EQ(ny, 5);
}

// What the pass hands to adjustSize and the path, and how the output is sized, for a few
// sound lengths in both sound directions; the fractal rounding follows "MODE".
TEST(MappingBase, SoundDirectionsSizeTheOutputFromTheGrid) {
    struct Row {
        int n;
        int grid;
        int hilbert;
        int peano;
    };
    const Row rows[] = {{88200, 296, 256, 243}, {44100, 210, 256, 243}, {0, 1, 1, 1}, {1, 1, 1, 1}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        {
            ListMapping m(MAPPING_SNDFREQ_TO_IMGFREQ);
            SndFreq in(r.n);
            ImgFreq out;
            m.setInput(0, &in);
            m.setOutput(0, &out);
            EXPECT_TRUE(m.run());
            EXPECT_EQ(m.seenNx, r.grid);
            EXPECT_EQ(m.seenNy, r.grid);
            EXPECT_EQ(m.pathNx, r.grid / 2);
            EXPECT_EQ(m.pathNy, r.grid / 2);
            EXPECT_EQ(out.getNx(), r.grid);
            EXPECT_EQ(out.getNy(), r.grid);
        }
        {
            ListMapping m(MAPPING_SND_TO_IMG);
            Snd in(r.n);
            Img out;
            m.setInput(0, &in);
            m.setOutput(0, &out);
            EXPECT_TRUE(m.run());
            EXPECT_EQ(m.pathNx, r.grid);
            EXPECT_EQ(out.getNx(), r.grid);
            EXPECT_EQ(out.getNy(), r.grid);
        }
        for (const char* curve : {"Hilbert", "Peano"}) {
            MapFractal m(MAPPING_SNDFREQ_TO_IMGFREQ);
            setParam(m, "MODE", curve);
            SndFreq in(r.n);
            ImgFreq out;
            m.setInput(0, &in);
            m.setOutput(0, &out);
            EXPECT_TRUE(m.run());
            const int side = std::string(curve) == "Hilbert" ? r.hilbert : r.peano;
            EXPECT_EQ(out.getNx(), side) << curve;
            EXPECT_EQ(out.getNy(), side) << curve;
        }
    }
}

TEST(MappingBase, ImageDirectionsKeepTheImageSize) {
    ListMapping m(MAPPING_IMGFREQ_TO_SNDFREQ);
    ImgFreq in(6, 5);
    SndFreq out;
    m.setInput(0, &in);
    m.setOutput(0, &out);
    EXPECT_TRUE(m.run());
    EXPECT_EQ(m.seenNx, 6);
    EXPECT_EQ(m.seenNy, 5);
    EXPECT_EQ(m.pathNx, 3);
    EXPECT_EQ(m.pathNy, 2);
    EXPECT_EQ(out.getNx(), 30);

    ListMapping n(MAPPING_IMG_TO_SND);
    Img img(6, 5);
    Snd snd;
    n.setInput(0, &img);
    n.setOutput(0, &snd);
    EXPECT_TRUE(n.run());
    EXPECT_EQ(n.pathNx, 6);
    EXPECT_EQ(n.pathNy, 5);
    EXPECT_EQ(snd.getNx(), 30);
}

// One path point in each mode: which values it copies where, and that every point spends
// a path index, also when the containers drop it.
TEST(MappingBase, VisitCopiesOnePointPerMode) {
    // Sample modes: the points (5, 0) and (-1, 1) lie outside a 2 by 2 image.
    const std::vector<Point> path = {{1, 0}, {5, 0}, {0, 1}, {-1, 1}, {1, 1}};
    {
        ListMapping m(MAPPING_IMG_TO_SND);
        m.points = path;
        Img in(2, 2);
        in.set(0, 0, 0.1f);
        in.set(1, 0, 0.2f);
        in.set(0, 1, 0.3f);
        in.set(1, 1, 0.4f);
        Snd out;
        m.setInput(0, &in);
        m.setOutput(0, &out);
        EXPECT_TRUE(m.run());
        ASSERT_EQ(out.getNx(), 4);
        EXPECT_EQ(out.get(0), 0.2f);
        EXPECT_EQ(out.get(1), 0.0f);
        EXPECT_EQ(out.get(2), 0.3f);
        EXPECT_EQ(out.get(3), 0.0f);  // the fifth point's sample 4 lies past the sound
    }
    {
        ListMapping m(MAPPING_SND_TO_IMG);
        m.points = path;
        Snd in(4);
        for (int i = 0; i < 4; i++) in.set(i, 0.1f * static_cast<float>(i + 1));
        Img out;
        m.setInput(0, &in);
        m.setOutput(0, &out);
        EXPECT_TRUE(m.run());
        ASSERT_EQ(out.getNx(), 2);
        EXPECT_EQ(out.get(1, 0), 0.1f);
        EXPECT_EQ(out.get(0, 1), 0.3f);
        EXPECT_EQ(out.get(1, 1), 0.0f);  // sample 4 does not exist
        EXPECT_EQ(out.get(0, 0), 0.0f);
    }

    // Spectrum modes on a 6 by 6 image spectrum (sound of 36 samples, bins 0..18).
    const std::vector<Point> spectrumPath = {{0, 0}, {2, 1}, {0, 2}, {3, 0}, {1, 3}, {1, 0}};
    {
        ListMapping m(MAPPING_SNDFREQ_TO_IMGFREQ);
        m.points = spectrumPath;
        SndFreq in(36);
        for (int k = 0; k <= 18; k++) in.set(k, static_cast<float>(k + 1), -static_cast<float>(k + 1));
        ImgFreq out;
        m.setInput(0, &in);
        m.setOutput(0, &out);
        EXPECT_TRUE(m.run());
        ASSERT_EQ(out.getNx(), 6);
        float re = 0, im = 0;
        std::set<std::pair<int, int>> written;
        auto expectBin = [&](int x, int y, float r, float i) {
            out.get(x, y, re, im);
            EXPECT_EQ(re, r) << x << "," << y;
            EXPECT_EQ(im, i) << x << "," << y;
            written.insert({x, y});
        };
        expectBin(0, 0, 1, 0);    // bin 0, no imaginary part; bin 1 has nowhere to go
        expectBin(2, 1, 3, -3);   // bin 2
        expectBin(-2, 1, 4, -4);  // bin 3 in the mirrored column
        expectBin(0, 2, 5, -5);   // bin 4; bin 5 dropped
        // (3, 0) lies right of the stored columns; its mirror (-3, 0) is stored.
        expectBin(-3, 0, 8, -8);  // bin 7
        // Row 3 = ny/2 is the last stored row.
        expectBin(1, 3, 9, -9);
        expectBin(-1, 3, 10, -10);
        expectBin(1, 0, 11, -11);
        expectBin(-1, 0, 12, -12);
        for (int y = 0; y <= 3; y++)
            for (int x = -3; x <= 2; x++) {
                if (written.count({x, y})) continue;
                out.get(x, y, re, im);
                EXPECT_EQ(re, 0.0f) << x << "," << y;
                EXPECT_EQ(im, 0.0f) << x << "," << y;
            }
    }
    {
        ListMapping m(MAPPING_IMGFREQ_TO_SNDFREQ);
        m.points = spectrumPath;
        ImgFreq in(6, 6);
        for (int y = 0; y <= 3; y++)
            for (int x = -3; x <= 2; x++) in.set(x, y, static_cast<float>(10 * x), static_cast<float>(y + 1));
        SndFreq out;
        m.setInput(0, &in);
        m.setOutput(0, &out);
        EXPECT_TRUE(m.run());
        ASSERT_EQ(out.getNx(), 36);
        const float expected[][2] = {
            {0, 0},    {0, 0},    // (0, 0): bin 0 keeps no imaginary part, no mirror
            {20, 2},   {-20, 2},  // (2, 1) and (-2, 1)
            {0, 3},    {0, 0},    // (0, 2), no mirror
            {0, 0},    {-30, 1},  // (3, 0) is not stored, (-3, 0) is
            {10, 4},   {-10, 4},  // (1, 3)
            {10, 1},   {-10, 1},  // (1, 0)
        };
        for (int k = 0; k <= 18; k++) {
            float re = 0, im = 0;
            out.get(k, re, im);
            const float er = k < 12 ? expected[k][0] : 0.0f;
            const float ei = k < 12 ? expected[k][1] : 0.0f;
            EXPECT_EQ(re, er) << "bin " << k;
            EXPECT_EQ(im, ei) << "bin " << k;
        }
    }
}

// A sound of 88200 samples on the scan path: 148 by 148 points carry bins 0..43807, the
// 148 points in column 0 drop their odd bin, bins 43808.. are not placed.
TEST(MappingBase, SoundSpectrumOf88200SamplesOnTheScanPath) {
    MapScanning m(MAPPING_SNDFREQ_TO_IMGFREQ);
    SndFreq in(88200);
    for (int k = 0; k <= 44100; k++) in.set(k, static_cast<float>(k + 1), 1.0f);
    ImgFreq out;
    m.setInput(0, &in);
    m.setOutput(0, &out);
    ASSERT_TRUE(m.run());
    ASSERT_EQ(out.getNx(), 296);
    ASSERT_EQ(out.getNy(), 296);
    std::set<int> placed;
    for (int y = 0; y <= 148; y++)
        for (int x = -148; x < 148; x++) {
            float re = 0, im = 0;
            out.get(x, y, re, im);
            if (re == 0.0f) continue;
            EXPECT_TRUE(y < 148 && x > -148) << x << "," << y;
            EXPECT_TRUE(placed.insert(static_cast<int>(re) - 1).second);
        }
    EXPECT_EQ(placed.size(), 21904u * 2 - 148);
    EXPECT_EQ(*placed.rbegin(), 43807);
    // The missing ones are odd bins, one per point in column 0.
    for (int k = 0; k <= 43807; k++)
        if (!placed.count(k)) {
            EXPECT_EQ(k % 2, 1) << k;
        }
}

TEST(MappingBase, EmptyInputs) {
    for (Family f : {SCANNING, ZIGZAG, FRACTAL}) {
        SCOPED_TRACE(familyName(f));
        {
            // A side of 0: a mapping that keeps the grid gives an empty sound.
            AnyMapping m(f, MAPPING_IMG_TO_SND);
            Img in(0, 3);
            Snd out(5);
            m->setInput(0, &in);
            m->setOutput(0, &out);
            EXPECT_TRUE(m->run());
            EXPECT_EQ(out.getNx(), f == FRACTAL ? 4 * 4 : 0);
            for (int i = 0; i < out.getNx(); i++) EXPECT_EQ(out.get(i), 0.0f);
        }
        {
            AnyMapping m(f, MAPPING_IMGFREQ_TO_SNDFREQ);
            ImgFreq in;
            SndFreq out(8);
            m->setInput(0, &in);
            m->setOutput(0, &out);
            EXPECT_TRUE(m->run());
            EXPECT_EQ(out.getNx(), 0);
        }
        {
            // No samples still give a 1 by 1 grid, holding 0.
            AnyMapping m(f, MAPPING_SND_TO_IMG);
            Snd in;
            Img out(4, 4);
            out.set(0, 0, 1.0f);
            m->setInput(0, &in);
            m->setOutput(0, &out);
            EXPECT_TRUE(m->run());
            EXPECT_EQ(out.getNx(), 1);
            EXPECT_EQ(out.getNy(), 1);
            EXPECT_EQ(out.get(0, 0), 0.0f);
        }
        {
            // In the spectrum direction the 1 by 1 grid has an empty path grid.
            AnyMapping m(f, MAPPING_SNDFREQ_TO_IMGFREQ);
            SndFreq in;
            in.set(0, 1.0f, 0.0f);
            ImgFreq out;
            m->setInput(0, &in);
            m->setOutput(0, &out);
            EXPECT_TRUE(m->run());
            EXPECT_EQ(out.getNx(), 1);
            EXPECT_EQ(out.getNy(), 1);
            float re = 1, im = 1;
            out.get(-1, 0, re, im);
            EXPECT_EQ(re, 0.0f);
            EXPECT_EQ(im, 0.0f);
        }
    }
}

TEST(MappingBase, OutputTakesTheInputRate) {
    for (int mode = 0; mode < 4; mode++) {
        SCOPED_TRACE(mode);
        MapScanning m(mode);
        Snd snd(16);
        Img img(4, 4);
        SndFreq sndFreq(16);
        ImgFreq imgFreq(4, 4);
        Object* objects[] = {&snd, &img, &sndFreq, &imgFreq};
        for (Object* o : objects) {
            o->setSampleRate(22050);
            if (m.getInputType(0) == o->getType()) m.setInput(0, o);
        }
        for (Object* o : objects)
            if (m.getOutputType(0) == o->getType()) {
                o->setSampleRate(8000);
                m.setOutput(0, o);
                EXPECT_TRUE(m.run());
                EXPECT_EQ(o->getSampleRate(), 22050);
            }
    }
}

// Each pass starts again: the output is resized and zero-filled, the path index restarts
// and the parameters are read again.
TEST(MappingBase, EveryPassStartsAfresh) {
    MapScanning m(MAPPING_IMG_TO_SND);
    setParam(m, "MODE", "Linear");
    EXPECT_EQ(format(walkImage(m, 3, 2)), "0,0 1,0 2,0 2,1 1,1 0,1");
    EXPECT_EQ(format(walkImage(m, 3, 2)), "0,0 1,0 2,0 2,1 1,1 0,1");
    setParam(m, "ALTERNATIVE", "No");
    EXPECT_EQ(format(walkImage(m, 2, 2)), "0,0 1,0 0,1 1,1");
}

// A grid whose output could not be counted in 32 bits (a long thin image rounded up to a
// square, say) leaves the output empty and reports failure instead of overflowing.
TEST(MappingBase, OversizedGridLeavesTheOutputEmpty) {
    struct Row {
        int mode;
        int nx;
        int ny;
        bool fits;
    };
    const Row rows[] = {
        {MAPPING_IMG_TO_SND, 65536, 65536, false},
        {MAPPING_IMGFREQ_TO_SNDFREQ, 65536, 32768, false},
        {MAPPING_SNDFREQ_TO_IMGFREQ, 46340, 46340, false},
        {MAPPING_SND_TO_IMG, 46341, 46340, false},
        {MAPPING_IMG_TO_SND, -1, 4, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        ListMapping m(r.mode);
        m.resize = true;
        m.newNx = r.nx;
        m.newNy = r.ny;
        m.points = {{0, 0}};
        Snd snd(4);
        Img img(2, 2);
        SndFreq sndFreq(4);
        ImgFreq imgFreq(2, 2);
        Object* objects[] = {&snd, &img, &sndFreq, &imgFreq};
        Object* out = nullptr;
        for (Object* o : objects) {
            if (o->getType() == m.getInputType(0)) m.setInput(0, o);
            if (o->getType() == m.getOutputType(0)) {
                m.setOutput(0, o);
                out = o;
            }
        }
        EXPECT_FALSE(m.run());
        EXPECT_EQ(m.pathNx, -1);  // no path walked
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->getCount(), out->getType() == OBJ_IMGFREQ ? 4 : out->getType() == OBJ_SNDFREQ ? 2 : 0);
    }
}

TEST(FractalSize, RoundsToTheNearestPower) {
    struct Row {
        int m;
        int hilbert;
        int peano;
    };
    // The boundaries lie at b^k * sqrt(b).
    const Row rows[] = {
        {0, 0, 0},       {1, 1, 1},       {2, 2, 3},       {3, 4, 3},       {5, 4, 3},
        {6, 8, 9},       {11, 8, 9},      {12, 16, 9},     {15, 16, 9},     {16, 16, 27},
        {22, 16, 27},    {23, 32, 27},    {45, 32, 27},    {46, 64, 27},    {47, 64, 81},
        {90, 64, 81},    {91, 128, 81},   {140, 128, 81},  {141, 128, 243}, {181, 128, 243},
        {182, 256, 243}, {296, 256, 243}, {362, 256, 243}, {363, 512, 243}, {420, 512, 243},
        {421, 512, 729}, {1262, 1024, 729}, {1263, 1024, 2187}, {3787, 4096, 2187}, {3788, 4096, 6561},
    };
    for (const Row& r : rows) {
        MapFractal f(MAPPING_IMGFREQ_TO_SNDFREQ);
        for (const char* curve : {"Hilbert", "Peano"}) {
            setParam(f, "MODE", curve);
            const int expected = std::string(curve) == "Hilbert" ? r.hilbert : r.peano;
            // The larger side decides, whichever it is.
            int nx = r.m, ny = r.m / 2;
            f.adjustSize(nx, ny);
            EXPECT_EQ(nx, expected) << curve << " " << r.m;
            EXPECT_EQ(ny, expected) << curve << " " << r.m;
            nx = 1;
            ny = r.m;
            f.adjustSize(nx, ny);
            EXPECT_EQ(nx, r.m == 0 ? 1 : expected) << curve << " " << r.m;
        }
    }
    // Scan and zigzag keep the grid.
    MapScanning s(MAPPING_IMG_TO_SND);
    MapZigzag z(MAPPING_IMG_TO_SND);
    int nx = 300, ny = 7;
    s.adjustSize(nx, ny);
    z.adjustSize(nx, ny);
    EXPECT_EQ(nx, 300);
    EXPECT_EQ(ny, 7);
}

// The rounding uses the curve of the pass that runs, also the first one after
// construction, and any "MODE" but "Hilbert" rounds to powers of 3.
TEST(FractalSize, PassRoundsForTheSelectedCurve) {
    struct Row {
        const char* curve;
        int side;
    };
    for (const Row& r : {Row{"Peano", 9}, Row{"Hilbert", 8}, Row{"Hilbert ", 9}}) {
        MapFractal m(MAPPING_IMG_TO_SND);
        setParam(m, "MODE", r.curve);
        const std::vector<Point> path = walkImage(m, 10, 7);
        ASSERT_EQ(path.size(), static_cast<size_t>(r.side * r.side)) << r.curve;
        // Points beyond the 10 by 7 image read as 0.
        for (const Point& p : path) {
            if (p.x < 0) continue;
            EXPECT_TRUE(p.x < 10 && p.y < 7);
        }
    }
}

// An image spectrum of 300 by 200 on the Hilbert curve: 256 by 256, a sound spectrum for
// 65536 samples; the path points in rows past the stored 0..100 read as 0.
TEST(FractalSize, HilbertOnA300By200ImageSpectrum) {
    MapFractal m(MAPPING_IMGFREQ_TO_SNDFREQ);
    ImgFreq in(300, 200);
    for (int y = 0; y <= 100; y++)
        for (int x = 0; x < 128; x++) in.set(x, y, code(x, y, 128), 0.0f);
    SndFreq out;
    m.setInput(0, &in);
    m.setOutput(0, &out);
    ASSERT_TRUE(m.run());
    ASSERT_EQ(out.getNx(), 65536);
    int zeros = 0;
    std::set<int> seen;
    for (int c = 0; c < 128 * 128; c++) {
        float re = 0, im = 0;
        out.get(2 * c, re, im);
        if (re == 0.0f) {
            zeros++;
            continue;
        }
        const Point p = decode(re, 128);
        EXPECT_LE(p.y, 100);
        seen.insert(p.x + p.y * 128);
    }
    EXPECT_EQ(zeros, 128 * 27);
    EXPECT_EQ(seen.size(), 128u * 101);
}

struct RecordRow {
    std::string key;
    int kind;
    std::string label;
    std::string options;  // choices
    std::string def;      // as text
};

TEST(MappingRecords, IdsTitlesAndRecords) {
    struct Row {
        Family family;
        std::string id;
        std::string title;
        std::vector<RecordRow> records;
    };
    const Row rows[] = {
        {SCANNING,
         "MAP_SCANNING",
         "Scan Mapping",
         {{"DIRECTION", PAR_CHOICE, "Direction", "Horizontal|Vertical", "Horizontal"},
          {"ALTERNATIVE", PAR_CHOICE, "Alternative mode", "No|Yes", "Yes"},
          {"MODE", PAR_CHOICE, "Mode", "Linear|Square", "Square"}}},
        {ZIGZAG,
         "MAP_ZIGZAG",
         "Zigzag",
         {{"DIRECTION", PAR_CHOICE, "Direction", "Normal|Inverse", "Normal"},
          {"ALTERNATIVE", PAR_CHOICE, "Alternative mode", "No|Yes", "Yes"},
          {"MODE", PAR_CHOICE, "Mode", "Normal|Arbitrary angle", "Normal"},
          {"ANGLE", PAR_REAL, "Angle", "", "30"}}},
        {FRACTAL,
         "MAP_FRACTAL",
         "Fractal Mapping",
         {{"DIRECTION", PAR_CHOICE, "Direction", "Horizontal|Vertical", "Horizontal"},
          {"MODE", PAR_CHOICE, "Mode", "Hilbert|Peano", "Hilbert"},
          {"PEANOMAPPING", PAR_INT, "Peano Mapping No.", "", "0"}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        AnyMapping m(r.family, MAPPING_SNDFREQ_TO_IMGFREQ);
        EXPECT_EQ(m->getId(), r.id);
        EXPECT_EQ(m->getTitle(), r.title);
        ASSERT_EQ(m->pars.size(), r.records.size());
        auto it = m->pars.begin();
        for (const RecordRow& e : r.records) {
            const Par& p = *it++;
            EXPECT_EQ(p.getKey(), e.key);
            EXPECT_EQ(p.getKind(), e.kind);
            EXPECT_EQ(p.getLabel(), e.label);
            if (e.kind == PAR_CHOICE) {
                EXPECT_EQ(p.options, e.options);
                EXPECT_EQ(p.getString(), e.def);
            } else if (e.kind == PAR_REAL) {
                EXPECT_EQ(p.getReal(), std::stof(e.def));
            } else {
                EXPECT_EQ(p.getInt(), std::stoi(e.def));
            }
        }
    }
    // The ranges of the two numeric records, and their linear sliders.
    MapZigzag z(MAPPING_SNDFREQ_TO_IMGFREQ);
    const Par& angle = z.pars.back();
    EXPECT_EQ(angle.realMin, 0.0f);
    EXPECT_EQ(angle.realMax, 90.0f);
    EXPECT_EQ(angle.realScale, 0);
    EXPECT_EQ(angle.realCurve, 1.0f);
    MapFractal f(MAPPING_SNDFREQ_TO_IMGFREQ);
    const Par& bits = f.pars.back();
    EXPECT_EQ(bits.intMin, 0);
    EXPECT_EQ(bits.intMax, 511);
    EXPECT_EQ(bits.intCurve, 1.0f);
}

bool shown(const Parameters& p, const std::string& key) {
    for (const Par& r : p.pars)
        if (r.getKey() == key) return r.enabled;
    ADD_FAILURE() << "no parameter " << key;
    return false;
}

TEST(MappingRecords, ShownWhen) {
    // Scanning never hides a record and never asks for a new layout.
    MapScanning s(MAPPING_SNDFREQ_TO_IMGFREQ);
    for (const char* key : {"", "DIRECTION", "ALTERNATIVE", "MODE"}) {
        setParam(s, "MODE", "Linear");
        EXPECT_FALSE(s.parameterChanged(key));
        for (const Par& p : s.pars) EXPECT_TRUE(p.enabled);
    }

    // Zigzag: "ANGLE" only for a "MODE" other than "Normal"; hidden from construction on.
    MapZigzag z(MAPPING_SNDFREQ_TO_IMGFREQ);
    EXPECT_FALSE(shown(z, "ANGLE"));
    struct ZRow {
        const char* mode;
        const char* key;
        bool selector;
        bool angle;
    };
    const ZRow zrows[] = {
        {"Arbitrary angle", "MODE", true, true},
        {"Normal", "MODE", true, false},
        {"normal", "DIRECTION", false, true},  // any key recomputes the flag
        {"Normal", "", false, false},
        {"Arbitrary angle", "ANGLE", false, true},
    };
    for (const ZRow& r : zrows) {
        setParam(z, "MODE", r.mode);
        EXPECT_EQ(z.parameterChanged(r.key), r.selector) << r.mode << " " << r.key;
        EXPECT_EQ(shown(z, "ANGLE"), r.angle) << r.mode << " " << r.key;
        EXPECT_TRUE(shown(z, "DIRECTION") && shown(z, "ALTERNATIVE") && shown(z, "MODE"));
    }

    // Fractal: all shown after construction; "PEANOMAPPING" only for exactly "Peano".
    MapFractal f(MAPPING_SNDFREQ_TO_IMGFREQ);
    EXPECT_TRUE(shown(f, "PEANOMAPPING"));
    struct FRow {
        const char* mode;
        const char* key;
        bool selector;
        bool bits;
    };
    const FRow frows[] = {
        {"Hilbert", "", false, false},
        {"Peano", "MODE", true, true},
        {"peano", "MODE", true, false},
        {"Peano", "DIRECTION", false, true},
        {"Hilbert", "PEANOMAPPING", false, false},
    };
    for (const FRow& r : frows) {
        setParam(f, "MODE", r.mode);
        EXPECT_EQ(f.parameterChanged(r.key), r.selector) << r.mode << " " << r.key;
        EXPECT_EQ(shown(f, "PEANOMAPPING"), r.bits) << r.mode << " " << r.key;
        EXPECT_TRUE(shown(f, "DIRECTION") && shown(f, "MODE"));
    }
}

// The angle walk clamps its angle into 0.001..89.999 and keeps the clamped value; the next
// walk reads "ANGLE" again.
TEST(ZigzagAngle, ClampsAndKeepsTheAngle) {
    struct Row {
        float set;
        float kept;
    };
    const Row rows[] = {{0.0f, 0.001f},
                        {90.0f, static_cast<float>(90.0 - static_cast<double>(0.001f))},
                        {45.0f, 45.0f},
                        {std::numeric_limits<float>::quiet_NaN(), 0.001f}};
    MapZigzag m(MAPPING_IMG_TO_SND);
    setParam(m, "MODE", "Arbitrary angle");
    for (const Row& r : rows) {
        m.pars.back().realValue = r.set;
        const std::vector<Point> path = walkImage(m, 5, 4);
        EXPECT_EQ(m.getAngle(), r.kept) << r.set;
        std::set<std::pair<int, int>> points;
        for (const Point& p : path) points.insert({p.x, p.y});
        EXPECT_EQ(points.size(), 20u) << r.set;
        EXPECT_EQ(points.count({-1, -1}), 0u) << r.set;
    }
    EXPECT_EQ(m.getAngle(), 0.001f);
    EXPECT_FLOAT_EQ(static_cast<float>(90.0 - static_cast<double>(0.001f)), 89.999f);
}

}  // namespace
