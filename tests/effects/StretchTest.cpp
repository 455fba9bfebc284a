#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ImageFixtures.h"
#include "effects/StretchI.h"
#include "effects/StretchIF.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"

using imgfix::fillRandom;
using imgfix::forEachBin;
using imgfix::wrap;

namespace {

struct Setting {
    std::string key;
    std::string value;
};
using Settings = std::vector<Setting>;

// Entries are applied in list order to the parameters with a matching key. A key that matches no
// parameter is skipped without an error, so a misspelt setting leaves the default in force.
// Parameters that are not listed also keep their defaults.
template <class P>
void configure(P& p, const Settings& settings) {
    for (const Setting& kv : settings)
        for (Par& r : p.pars)
            if (r.key == kv.key) {
                // Choice parameters take the text as it is. The others go through std::stof, which
                // throws if the text does not start with a number.
                if (r.kind == PAR_CHOICE)
                    r.setString(kv.value);
                else
                    r.setReal(std::stof(kv.value));
            }
}

// Runs process P on a copy of in, in place or into a separate output.
template <class P, class T>
void runStretch(const T& in, T& out, const Settings& settings, bool inPlace) {
    P p;
    configure(p, settings);
    T src(in);
    if (inPlace) {
        // A failed ASSERT returns from this helper only, so the calling test goes on with whatever
        // out holds. ASSERT also requires the function to return void, which is why the result
        // comes back through out.
        ASSERT_TRUE(p.setInput(0, &src));
        ASSERT_TRUE(p.setOutput(0, &src));
        ASSERT_TRUE(p.run());
        out.setSize(src.getNx(), src.getNy());
        out.copyFrom(src);
    } else {
        ASSERT_TRUE(p.setInput(0, &src));
        ASSERT_TRUE(p.setOutput(0, &out));
        ASSERT_TRUE(p.run());
    }
}

// Compares without a tolerance, so it suits only warps that should return stored values unchanged.
// The sizes are asserted first because the loop uses the bounds of a to read b.
void expectSamePixels(const Img& a, const Img& b) {
    ASSERT_EQ(a.getNx(), b.getNx());
    ASSERT_EQ(a.getNy(), b.getNy());
    for (int y = 0; y < a.getNy(); y++)
        for (int x = 0; x < a.getNx(); x++) EXPECT_EQ(a.get(x, y), b.get(x, y)) << x << ", " << y;
}

// The empty list checks that the defaults alone are an identity. In the others TYPE has to come
// first, since the tests label their traces with s[0].value. The Wobble row has a nonzero PHASE,
// which must have no effect while AMOUNT is 0.
const std::vector<Settings> kIdentities = {
    {},
    {{"TYPE", "Stretch"}, {"STRETCHX", "1"}, {"STRETCHY", "1"}},
    {{"TYPE", "Move"}, {"MOVEX", "0"}, {"MOVEY", "0"}},
    {{"TYPE", "Rotate"}, {"ANGLE", "0"}},
    {{"TYPE", "Slant"}, {"SLANTX", "0"}, {"SLANTY", "0"}},
    {{"TYPE", "Wobble"}, {"AMOUNT", "0"}, {"PHASE", "1"}},
};

// Each mapping with settings that differ between the axes, and each signed setting once
// below 0, so that a sign dropped or an axis swapped moves the point read.
const std::vector<Settings> kWarps = {
    {{"TYPE", "Stretch"}, {"STRETCHX", "1.7"}, {"STRETCHY", "0.6"}},
    {{"TYPE", "Move"}, {"MOVEX", "1.5"}, {"MOVEY", "-2.25"}},
    {{"TYPE", "Rotate"}, {"ANGLE", "30"}},
    {{"TYPE", "Rotate"}, {"ANGLE", "-30"}},
    {{"TYPE", "Slant"}, {"SLANTX", "0.8"}, {"SLANTY", "-1.1"}},
    {{"TYPE", "Slant"}, {"SLANTX", "-0.7"}, {"SLANTY", "0.9"}},
    {{"TYPE", "Wobble"}, {"AMOUNT", "2"}, {"WOBBLEX", "3"}, {"WOBBLEY", "1.5"}, {"PHASE", "0.4"}},
    {{"TYPE", "Wobble"}, {"AMOUNT", "1.5"}, {"WOBBLEX", "2.5"}, {"WOBBLEY", "4"},
     {"PHASE", "-1.2"}},
};

const int kSizes[][2] = {{8, 6}, {5, 7}, {1, 1}, {2, 3}, {16, 16}};

// Returns the first match, whereas configure applies every match in order. A key should therefore
// appear once in a list, or the expectation and the process could use different values.
float setting(const Settings& settings, const std::string& key, float def) {
    for (const Setting& kv : settings)
        if (kv.key == key) return std::stof(kv.value);
    return def;
}

// The point a warp reads for the destination coordinates (X, Y) of an nx x ny signal, from
// the table of mappings: the settings cached in single precision (the pixel stretch caching
// the reciprocal factors), each row's arithmetic in double, the point rounded. Every
// setting a row reads is given in kWarps.
std::pair<float, float> sourcePoint(const Settings& settings, bool pixels, double X, double Y,
                                    int nx, int ny) {
    const double pi = 3.14159265358979;
    std::string type = "Stretch";
    for (const Setting& kv : settings)
        if (kv.key == "TYPE") type = kv.value;
    auto get = [&](const char* key) { return setting(settings, key, 0.0f); };
    // The product is formed in double and rounded to float once, and the sign survives: 0.8 gives
    // about 0.512 and -1.1 about -1.331.
    auto cube = [](float a) { return static_cast<float>(static_cast<double>(a) * a * a); };
    double sx = X, sy = Y;
    if (type == "Move") {
        sx = X + get("MOVEX");
        sy = Y + get("MOVEY");
    } else if (type == "Rotate") {
        // Degrees become radians in double and are then rounded to float before the sine and
        // cosine. With ANGLE 30, the destination (4, 0) reads from about (3.46, -2).
        const double a = static_cast<float>(get("ANGLE") / 180.0 * pi);
        sx = X * std::cos(a) + Y * std::sin(a);
        sy = Y * std::cos(a) - X * std::sin(a);
    } else if (type == "Slant") {
        sx = X + Y * cube(get("SLANTX"));
        sy = Y + X * cube(get("SLANTY"));
    } else if (type == "Stretch") {
        const float fx = get("STRETCHX"), fy = get("STRETCHY");
        // The two processes use the factor in opposite ways. With STRETCHX 1.7, X = 10 reads at
        // about 5.88 in the picture but at 17 in the spectrum. A factor missing from the settings
        // would come back as 0 and make the pixel case divide by zero.
        sx = X * (pixels ? 1.0f / fx : fx);
        sy = Y * (pixels ? 1.0f / fy : fy);
    } else if (type == "Wobble") {
        // Each axis is displaced by a sine of the other axis's relative position, rounded to float
        // first. For the kWarps row at Y = 0, every X moves by 2 * sin(0.4), about 0.78.
        const double u = static_cast<float>(X / nx), v = static_cast<float>(Y / ny);
        sx = X + get("AMOUNT") * std::sin(2.0 * pi * get("WOBBLEX") * v + get("PHASE"));
        sy = Y + get("AMOUNT") * std::sin(2.0 * pi * get("WOBBLEY") * u + get("PHASE"));
    }
    return {static_cast<float>(sx), static_cast<float>(sy)};
}

// Contents that are linear in the position, so that a bilinear read between four stored
// neighbours gives the linear value at the point read.
double linearRe(double x, double y) {
    return 0.5 + 0.03 * x - 0.02 * y;
}
// The slopes and offset differ from those of linearRe, so swapped parts or swapped axes would show
// up. At (2, 1) the real part is 0.54 and the imaginary part -0.19.
double linearIm(double x, double y) {
    return -0.25 + 0.01 * x + 0.04 * y;
}

void fillLinear(ImgFreq& s, int nx, int ny) {
    s.setSize(nx, ny);
    forEachBin(s, [&](int x, int y) {
        s.set(x, y, static_cast<float>(linearRe(x, y)), static_cast<float>(linearIm(x, y)));
    });
}

// Positions here count from the corner pixel, while the warps work from the centre, so the
// expected read point must have nx / 2 and ny / 2 added back.
void fillLinear(Img& img, int nx, int ny) {
    img.setSize(nx, ny);
    for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++) img.set(x, y, static_cast<float>(linearRe(x, y)));
}

}  // namespace

TEST(StretchIProcess, IdentitySettingsReproduceEveryPixel) {
    for (const auto& sz : kSizes) {
        Img in;
        fillRandom(in, sz[0], sz[1], 3);
        in.setSampleRate(777);
        for (const Settings& s : kIdentities) {
            SCOPED_TRACE(std::to_string(sz[0]) + "x" + std::to_string(sz[1]) +
                         (s.empty() ? " defaults" : " " + s[0].value));
            Img out;
            runStretch<StretchI>(in, out, s, false);
            expectSamePixels(out, in);
            EXPECT_EQ(out.getSampleRate(), 777);
        }
    }
}

TEST(StretchIProcess, MoveByOnePixelWrapsAround) {
    const int nx = 7, ny = 4;
    Img in;
    fillRandom(in, nx, ny, 5);
    Img left, up;
    // A destination pixel reads from x + 1, so the content moves left and the last column, x = 6,
    // takes column 0. The second run moves vertically and in place, where the expected values
    // still come from the untouched in.
    runStretch<StretchI>(in, left, {{"TYPE", "Move"}, {"MOVEX", "1"}}, false);
    runStretch<StretchI>(in, up, {{"TYPE", "Move"}, {"MOVEY", "1"}}, true);
    for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++) {
            EXPECT_EQ(left.get(x, y), in.get(wrap(x + 1, nx), y)) << x << ", " << y;
            EXPECT_EQ(up.get(x, y), in.get(x, wrap(y + 1, ny))) << x << ", " << y;
        }
}

TEST(StretchIProcess, FactorsActInversely) {
    // STRETCHX 0.1 caches exactly 10: each row reads across ten widths, wrapped. STRETCHY 2
    // reads half as far from the centre row, so rows pair up about it.
    const int nx = 12, ny = 8;
    Img in;
    fillRandom(in, nx, ny, 6);
    Img shrunk, doubled;
    // No TYPE is given, so these expectations depend on Stretch being the default type and on the
    // unlisted factor defaulting to 1.
    runStretch<StretchI>(in, shrunk, {{"STRETCHX", "0.1"}}, false);
    runStretch<StretchI>(in, doubled, {{"STRETCHY", "2"}}, false);
    for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++) {
            // For x = 7 the read falls at 6 + 10 * 1 = 16, which wraps to column 4.
            EXPECT_EQ(shrunk.get(x, y), in.get(wrap(nx / 2 + 10 * (x - nx / 2), nx), y))
                << x << ", " << y;
            // Only rows an even distance from the centre read exactly on a stored row: y = 6 reads
            // row 5 and y = 2 reads row 3. Odd distances fall halfway between two rows and are
            // skipped.
            if ((y - ny / 2) % 2 == 0) {
                EXPECT_EQ(doubled.get(x, y), in.get(x, ny / 2 + (y - ny / 2) / 2))
                    << x << ", " << y;
            }
        }
}

TEST(StretchIFProcess, IdentitySettingsReproduceTheInterpolatedRange) {
    // The interpolated read answers for -(nx/2) <= x < nx/2 - 1 and 0 <= y < ny/2; the other
    // stored bins come out zero.
    for (const auto& sz : kSizes) {
        ImgFreq in;
        fillRandom(in, sz[0], sz[1], 4);
        in.setSampleRate(555);
        const int nx = sz[0], ny = sz[1];
        for (const Settings& s : kIdentities) {
            SCOPED_TRACE(std::to_string(nx) + "x" + std::to_string(ny) +
                         (s.empty() ? " defaults" : " " + s[0].value));
            ImgFreq out;
            runStretch<StretchIF>(in, out, s, false);
            EXPECT_EQ(out.getSampleRate(), 555);
            ASSERT_EQ(out.getNx(), nx);
            forEachBin(in, [&](int x, int y) {
                // At 8 x 6 this admits x from -4 to 2 and y up to 2. At 1 x 1 it admits nothing,
                // because x would have to be at least 0 and below -1, so the whole output must be
                // zero.
                const bool reachable = x >= -(nx / 2) && x < nx / 2 - 1 && y < ny / 2;
                float r0, i0, r1, i1;
                in.get(x, y, r0, i0);
                out.get(x, y, r1, i1);
                EXPECT_EQ(r1, reachable ? r0 : 0.0f) << x << ", " << y;
                EXPECT_EQ(i1, reachable ? i0 : 0.0f) << x << ", " << y;
            });
        }
    }
}

TEST(StretchIFProcess, MoveByTheSizeGivesZeros) {
    ImgFreq in;
    fillRandom(in, 10, 8, 8);
    // Each move carries every read out of range. With MOVEX 10 even bin -5 reads at 5, past the
    // limit of 4. Unlike the pixel stretch, nothing wraps round.
    for (const Settings& s : std::vector<Settings>{{{"TYPE", "Move"}, {"MOVEX", "10"}},
                                                   {{"TYPE", "Move"}, {"MOVEX", "-10"}},
                                                   {{"TYPE", "Move"}, {"MOVEY", "8"}},
                                                   {{"TYPE", "Move"}, {"MOVEY", "-100"}}}) {
        SCOPED_TRACE(s[1].key + " " + s[1].value);
        ImgFreq out;
        runStretch<StretchIF>(in, out, s, true);
        forEachBin(out, [&](int x, int y) {
            float re, im;
            out.get(x, y, re, im);
            EXPECT_EQ(re, 0.0f) << x << ", " << y;
            EXPECT_EQ(im, 0.0f) << x << ", " << y;
        });
    }
}

TEST(StretchIFProcess, StretchTwoDrawsTowardTheConstantBin) {
    ImgFreq in;
    fillRandom(in, 16, 16, 9);
    ImgFreq out;
    runStretch<StretchIF>(in, out, {{"STRETCHX", "2"}, {"STRETCHY", "2"}}, false);
    // The loop covers just the bins whose doubled position can be read: 2 * x runs from -8 to 6,
    // below the limit of 7, and 2 * y from 0 to 6, below 8. These points are whole bins, so
    // equality is exact.
    for (int y = 0; y < 4; y++)
        for (int x = -4; x < 4; x++) {
            float r0, i0, r1, i1;
            in.get(2 * x, 2 * y, r0, i0);
            out.get(x, y, r1, i1);
            EXPECT_EQ(r1, r0) << x << ", " << y;
            EXPECT_EQ(i1, i0) << x << ", " << y;
        }
}

TEST(StretchTwins, QuarterTurnsByHand) {
    // Rotate reads (X cos a + Y sin a, Y cos a - X sin a): +90 degrees reads (Y, -X) and
    // -90 reads (-Y, X). On 8 x 6 the spectrum's coordinates are its own signed column and
    // row, and a source in a row below 0 reads nothing; the picture's are taken about the
    // pixel (4, 3), so +90 reads pixel (y + 1, 7 - x) and -90 pixel (7 - y, x - 1).
    // cos(pi/2) in single precision is about -4e-8, so a read leans that far toward a
    // neighbour: 1e-6 covers it.
    struct Case {
        const char* angle;
        int x, y;    // the output element
        int sx, sy;  // the element it reads
    };
    const Case bins[] = {
        {"90", -2, 1, 1, 2},  {"90", -1, 2, 2, 1},  {"90", 1, 1, 1, -1},
        {"-90", 1, 2, -2, 1}, {"-90", 2, 1, -1, 2}, {"-90", -1, 1, -1, -1},
    };
    const Case pixels[] = {
        {"90", 5, 4, 5, 2},  {"90", 3, 2, 3, 4},  {"90", 6, 3, 4, 1},
        {"-90", 5, 4, 3, 4}, {"-90", 3, 2, 5, 2}, {"-90", 6, 3, 4, 5},
    };
    const int nx = 8, ny = 6;
    ImgFreq spectrum;
    fillRandom(spectrum, nx, ny, 12);
    Img img;
    fillRandom(img, nx, ny, 13);
    for (const Case& c : bins) {
        SCOPED_TRACE(std::string("spectrum ") + c.angle + " at " + std::to_string(c.x) + ", " +
                     std::to_string(c.y));
        ImgFreq out;
        runStretch<StretchIF>(spectrum, out, {{"TYPE", "Rotate"}, {"ANGLE", c.angle}}, false);
        float re, im, wantRe = 0.0f, wantIm = 0.0f;
        if (c.sy >= 0) spectrum.get(c.sx, c.sy, wantRe, wantIm);
        out.get(c.x, c.y, re, im);
        EXPECT_NEAR(re, wantRe, 1e-6);
        EXPECT_NEAR(im, wantIm, 1e-6);
    }
    for (const Case& c : pixels) {
        SCOPED_TRACE(std::string("picture ") + c.angle + " at " + std::to_string(c.x) + ", " +
                     std::to_string(c.y));
        Img out;
        runStretch<StretchI>(img, out, {{"TYPE", "Rotate"}, {"ANGLE", c.angle}}, false);
        EXPECT_NEAR(out.get(c.x, c.y), img.get(c.sx, c.sy), 1e-6);
    }
}

TEST(StretchTwins, EveryWarpReadsItsSourcePoint) {
    // The spectrum stretch gives each stored bin the read at its source point, or zero where
    // the interpolated read has no answer. The pixel stretch is checked at the pixels whose
    // source lies inside the picture, away from the wrapped edges.
    std::vector<std::pair<int, int>> sizes = {{32, 24}};
    for (const auto& sz : kSizes) sizes.emplace_back(sz[0], sz[1]);
    for (const auto& sz : sizes) {
        const int nx = sz.first, ny = sz.second;
        Img img;
        fillLinear(img, nx, ny);
        ImgFreq spectrum;
        fillLinear(spectrum, nx, ny);
        for (const Settings& s : kWarps) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(std::to_string(nx) + "x" + std::to_string(ny) + " " + s[0].value +
                             (inPlace ? " in place" : " out of place"));
                ImgFreq bins;
                runStretch<StretchIF>(spectrum, bins, s, inPlace);
                forEachBin(spectrum, [&](int x, int y) {
                    const auto p = sourcePoint(s, false, x, y, nx, ny);
                    // The test uses the rounded point, and the upper limits are exclusive, as in
                    // the identity test. A fractional point just below a limit still counts as
                    // readable.
                    const bool readable = p.first >= -(nx / 2) && p.second >= 0 &&
                                          p.first < nx / 2 - 1 && p.second < ny / 2;
                    float re, im;
                    bins.get(x, y, re, im);
                    EXPECT_NEAR(re, readable ? linearRe(p.first, p.second) : 0.0, 1e-5)
                        << x << ", " << y;
                    EXPECT_NEAR(im, readable ? linearIm(p.first, p.second) : 0.0, 1e-5)
                        << x << ", " << y;
                });

                Img pixels;
                runStretch<StretchI>(img, pixels, s, inPlace);
                ASSERT_EQ(pixels.getNx(), nx);
                ASSERT_EQ(pixels.getNy(), ny);
                int inside = 0;
                for (int y = 0; y < ny; y++)
                    for (int x = 0; x < nx; x++) {
                        // Integer division fixes the centre, so a width of 5 has its centre at
                        // column 2 and x = 0 becomes -2.
                        const auto p = sourcePoint(s, true, x - nx / 2, y - ny / 2, nx, ny);
                        const float rx = static_cast<float>(nx / 2 + p.first);
                        const float ry = static_cast<float>(ny / 2 + p.second);
                        // The strict upper limits keep the right and lower neighbours inside the
                        // picture. A 1 x 1 picture has no such pixel, so only its size is checked.
                        if (!(rx >= 0 && ry >= 0 && rx < nx - 1 && ry < ny - 1)) continue;
                        inside++;
                        EXPECT_NEAR(pixels.get(x, y), linearRe(rx, ry), 1e-5) << x << ", " << y;
                    }
                // Guards against a pass in which nearly every pixel was skipped: at 32 x 24 more
                // than 256 pixels must have been compared. Smaller sizes may have few or none.
                if (nx == 32) {
                    EXPECT_GT(inside, nx * ny / 3);
                }
            }
        }
    }
}

TEST(StretchTwins, EmptyInputsGiveEmptyOutputs) {
    for (const auto& sz : {std::make_pair(0, 0), std::make_pair(3, 0)}) {
        ImgFreq spectrum(sz.first, sz.second), specOut;
        // The output starts with contents of another size, so the check fails unless warp resizes
        // it. The 3 x 0 case also requires the width to be kept when there are no rows.
        fillRandom(specOut, 4, 4, 1);
        StretchIF f;
        f.warp(spectrum, specOut);
        EXPECT_EQ(specOut.getNx(), sz.first);
        EXPECT_EQ(specOut.getNy(), sz.second);
    }
    Img img, imgOut(5, 5);
    StretchI s;
    s.warp(img, imgOut);
    EXPECT_EQ(imgOut.getNx(), 0);
    EXPECT_EQ(imgOut.getNy(), 0);
}
