// Properties of the paths on grids too large to write out: every grid point is visited
// exactly once, the space-filling curves only ever step to a neighbouring point, and the
// Peano curve's truncation on the half-size path grid of the spectrum modes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

#include "MappingTestUtil.h"

namespace {

using namespace maptest;

// Empty when the path visits each point of the nx by ny grid exactly once.
std::string coverageFault(const std::vector<Point>& path, int nx, int ny) {
    // A point that is never visited gets no message of its own: with the count right, no point off
    // the grid and none visited twice, nx * ny visits must fill nx * ny places. A sample that
    // decoded to no point arrives as (-1, -1) and is reported as off the grid.
    std::ostringstream s;
    if (path.size() != static_cast<size_t>(nx) * ny) s << "visits " << path.size() << " points; ";
    std::vector<int> seen(static_cast<size_t>(nx) * ny, 0);
    for (size_t n = 0; n < path.size(); n++) {
        const Point& p = path[n];
        if (p.x < 0 || p.x >= nx || p.y < 0 || p.y >= ny) {
            s << "point " << n << " off the grid; ";
            continue;
        }
        // Testing for exactly 2 reports a repeated point once, however often the path comes back
        // to it.
        if (++seen[static_cast<size_t>(p.x + p.y * nx)] == 2) s << p.x << "," << p.y << " twice; ";
    }
    return s.str();
}

// Empty when every step goes to one of the four neighbours.
std::string stepFault(const std::vector<Point>& path) {
    // The first bad step ends the search. The distance is the sum of both coordinate differences,
    // so a diagonal step gives 2 and standing still gives 0, and both are faults. A path of one
    // point has no steps and passes.
    for (size_t n = 1; n < path.size(); n++) {
        const int d = std::abs(path[n].x - path[n - 1].x) + std::abs(path[n].y - path[n - 1].y);
        if (d != 1) {
            std::ostringstream s;
            s << "step " << n << " from " << path[n - 1].x << "," << path[n - 1].y << " to " << path[n].x
              << "," << path[n].y;
            return s.str();
        }
    }
    return "";
}

// There is no expected order here, unlike in the worked cases, because only coverage is checked.
struct CoverCase {
    Family family;
    Settings settings;
    int nx;
    int ny;
};

TEST(PathProperty, EveryPointExactlyOnce) {
    std::vector<CoverCase> cases;
    // The two oblong sizes swap their sides, so both the wider and the taller grid are walked; 64
    // by 64 adds the square case.
    for (const char* mode : {"Linear", "Square"})
        for (const char* dir : {"Horizontal", "Vertical"})
            for (const char* alt : {"No", "Yes"})
                for (auto size : {std::make_pair(37, 23), std::make_pair(23, 37), std::make_pair(64, 64)})
                    cases.push_back({SCANNING,
                                     {{"MODE", mode}, {"DIRECTION", dir}, {"ALTERNATIVE", alt}},
                                     size.first,
                                     size.second});
    // Grids one point wide or one point high are added here, where a diagonal holds a single
    // point.
    for (const char* dir : {"Normal", "Inverse"})
        for (const char* alt : {"No", "Yes"})
            for (auto size : {std::make_pair(37, 23), std::make_pair(23, 37), std::make_pair(64, 64),
                              std::make_pair(1, 9), std::make_pair(9, 1)}) {
                cases.push_back({ZIGZAG,
                                 {{"MODE", "Normal"}, {"DIRECTION", dir}, {"ALTERNATIVE", alt}},
                                 size.first,
                                 size.second});
                // Both ends of the angle range are included, together with 45 degrees and angles
                // on either side of it.
                for (const char* angle : {"0", "7.5", "30", "45", "59", "80", "90"})
                    cases.push_back({ZIGZAG,
                                     {{"MODE", "Arbitrary angle"},
                                      {"DIRECTION", dir},
                                      {"ALTERNATIVE", alt},
                                      {"ANGLE", angle}},
                                     size.first,
                                     size.second});
            }
    // The fractal curves get square grids whose side is a power of 2 for Hilbert and of 3 for
    // Peano, since other sides are not covered in full. The flip setting 341 is 256 + 64 + 16 + 4
    // + 1, so every second one of the nine bits is set.
    for (const char* dir : {"Horizontal", "Vertical"}) {
        for (int side : {64, 256}) cases.push_back({FRACTAL, {{"MODE", "Hilbert"}, {"DIRECTION", dir}}, side, side});
        for (int side : {81, 243})
            cases.push_back({FRACTAL, {{"MODE", "Peano"}, {"DIRECTION", dir}, {"PEANOMAPPING", "341"}}, side, side});
    }

    for (const CoverCase& c : cases) {
        // A new mapping for each case keeps settings from leaking into the next one; a parameter
        // the case does not name stays at its default.
        AnyMapping m(c.family, MAPPING_IMG_TO_SND);
        applySettings(*m, c.settings);
        std::ostringstream what;
        what << familyName(c.family) << " " << c.nx << "x" << c.ny;
        for (const auto& kv : c.settings) what << " " << kv.first << "=" << kv.second;
        EXPECT_EQ(coverageFault(walkImage(*m, c.nx, c.ny), c.nx, c.ny), "") << what.str();
    }
}

TEST(PathProperty, HilbertStepsToNeighbours) {
    for (const char* dir : {"Horizontal", "Vertical"})
        for (int side : {2, 8, 64, 256}) {
            // MODE is not set, so this test also relies on Hilbert being the default curve.
            MapFractal m(MAPPING_IMG_TO_SND);
            setParam(m, "DIRECTION", dir);
            const std::vector<Point> path = walkImage(m, side, side);
            EXPECT_EQ(coverageFault(path, side, side), "") << dir << " " << side;
            EXPECT_EQ(stepFault(path), "") << dir << " " << side;
        }
}

// Whatever the nine flip bits, the Peano curve covers its square in neighbour steps.
TEST(PathProperty, PeanoStepsToNeighboursForEveryFlipSetting) {
    for (const char* dir : {"Horizontal", "Vertical"}) {
        // One mapping serves all the runs for a direction, so a changed PEANOMAPPING has to take
        // effect at the next run.
        MapFractal m(MAPPING_IMG_TO_SND);
        setParam(m, "MODE", "Peano");
        setParam(m, "DIRECTION", dir);
        for (int bits = 0; bits < 512; bits++) {
            setParam(m, "PEANOMAPPING", std::to_string(bits));
            // A side of 27 is three levels of thirds, so the flips act on sub-squares that are
            // themselves subdivided, while 512 runs stay affordable.
            const std::vector<Point> path = walkImage(m, 27, 27);
            const std::string fault = coverageFault(path, 27, 27) + stepFault(path);
            // The two texts are joined, so an empty result means that both checks passed. The
            // break leaves only the loop over the bits: one report per direction is enough, and
            // the larger sides below still run.
            if (!fault.empty()) {
                ADD_FAILURE() << dir << " bits " << bits << ": " << fault;
                break;
            }
        }
        // The larger sides take a sample of the settings: no bit, only the first, the four
        // odd-numbered bits (170), the five even-numbered ones (341) and all nine.
        for (int bits : {0, 1, 170, 341, 511}) {
            setParam(m, "PEANOMAPPING", std::to_string(bits));
            for (int side : {81, 243}) {
                const std::vector<Point> path = walkImage(m, side, side);
                EXPECT_EQ(coverageFault(path, side, side) + stepFault(path), "")
                    << dir << " bits " << bits << " side " << side;
            }
        }
    }
}

// In the spectrum modes a Peano side of 27 gives a path grid of 13, whose truncated thirds
// visit 81 points in rows and columns 0, 1, 2, 4, 5, 6, 8, 9, 10.
TEST(PathProperty, PeanoTruncationOnTheSpectrumPathGrid) {
    const std::set<int> lines = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    std::set<std::pair<int, int>> expected;
    for (int y : lines)
        for (int x : lines) expected.insert({x, y});

    {
        SCOPED_TRACE("image spectrum to sound spectrum");
        MapFractal m(MAPPING_IMGFREQ_TO_SNDFREQ);
        setParam(m, "MODE", "Peano");
        ImgFreq in(27, 27);
        // Only the quadrant is filled. Its points come out in the even bins, so the mirrors, which
        // go to the odd bins, are not needed here.
        for (int y = 0; y < 13; y++)
            for (int x = 0; x < 13; x++) in.set(x, y, code(x, y, 13), 0.0f);
        SndFreq out;
        m.setInput(0, &in);
        m.setOutput(0, &out);
        ASSERT_TRUE(m.run());
        ASSERT_EQ(out.getNx(), 729);
        std::set<std::pair<int, int>> visited;
        // The 81 points take the even bins 0 to 160, and from bin 162 up to the last bin, 729 / 2
        // = 364, the output must stay 0. A failed insert means that a point was visited twice.
        for (int k = 0; k <= 364; k += 2) {
            float re = 0, im = 0;
            out.get(k, re, im);
            if (k < 162) {
                const Point p = decode(re, 13);
                EXPECT_TRUE(visited.insert({p.x, p.y}).second) << p.x << "," << p.y;
            } else {
                EXPECT_EQ(re, 0.0f) << "bin " << k;
            }
        }
        EXPECT_EQ(visited, expected);
    }
    {
        SCOPED_TRACE("sound spectrum to image spectrum");
        MapFractal m(MAPPING_SNDFREQ_TO_IMGFREQ);
        setParam(m, "MODE", "Peano");
        // All flips are on here, while the other direction runs with the default setting; flips
        // change the order of the visits but not the set of points.
        setParam(m, "PEANOMAPPING", "511");
        SndFreq in(729);  // a 27 by 27 grid
        // Bin k holds k + 1, so bin 0 is not mistaken for an empty place when zeros are skipped
        // below.
        for (int k = 0; k <= 364; k++) in.set(k, static_cast<float>(k + 1), 0.0f);
        ImgFreq out;
        m.setInput(0, &in);
        m.setOutput(0, &out);
        ASSERT_TRUE(m.run());
        ASSERT_EQ(out.getNx(), 27);
        std::set<std::pair<int, int>> visited;
        // Row 13 lies just past the path grid and is read as well; a value found there would make
        // the sets differ.
        for (int y = 0; y <= 13; y++)
            for (int x = 0; x < 13; x++) {
                float re = 0, im = 0;
                out.get(x, y, re, im);
                if (re == 0.0f) continue;
                visited.insert({x, y});
                // Bin 161 is the last one the 81 points can take, and it holds 162.
                EXPECT_LE(re, 162.0f);
            }
        EXPECT_EQ(visited, expected);
    }
}

// A sound of 88200 samples: the Hilbert path grid of 128 covers all its 16384 points; the
// Peano path grid of 121 visits 6561 of them.
TEST(PathProperty, SpectrumPathsOfA88200SampleSound) {
    struct Row {
        const char* curve;
        int side;
        int visited;
    };
    // The sides are the largest powers of 2 and 3 whose squares fit in 88200 samples. The Peano
    // path side 243 / 2 = 121 shrinks through 40, 13 and 4 to 1, four levels of thirds, which
    // leaves 81 lines each way and 81 * 81 = 6561 points.
    for (const Row& r : {Row{"Hilbert", 256, 128 * 128}, Row{"Peano", 243, 6561}}) {
        MapFractal m(MAPPING_SNDFREQ_TO_IMGFREQ);
        setParam(m, "MODE", r.curve);
        SndFreq in(88200);
        for (int k = 0; k <= 44100; k++) in.set(k, static_cast<float>(k + 1), 0.0f);
        ImgFreq out;
        m.setInput(0, &in);
        m.setOutput(0, &out);
        ASSERT_TRUE(m.run());
        ASSERT_EQ(out.getNx(), r.side);
        int visited = 0;
        float largest = 0;
        // Only the quadrant is read, so each point counts once and its mirror does not.
        for (int y = 0; y < r.side / 2; y++)
            for (int x = 0; x < r.side / 2; x++) {
                float re = 0, im = 0;
                out.get(x, y, re, im);
                if (re != 0.0f) visited++;
                if (re > largest) largest = re;
            }
        EXPECT_EQ(visited, r.visited) << r.curve;
        // The largest value shows that the path used consecutive even bins without gaps: 32767 for
        // Hilbert and 13121 for Peano.
        EXPECT_EQ(largest, static_cast<float>(2 * r.visited - 1)) << r.curve;  // bin 2 (n - 1)
    }
}

}  // namespace
