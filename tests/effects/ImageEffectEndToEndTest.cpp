// Image effects end to end: a picture drawn by ImageMagick is imported, transformed, run
// through an effect, transformed back and exported as PGM; ImageMagick then reads the
// exported file, and its pixels are compared with a result worked out independently.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "effects/FilterI.h"
#include "effects/PhaseChangeI.h"
#include "effects/StretchIF.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/SpectrumTransform.h"

namespace {

struct Grey {
    int width = 0;
    int height = 0;
    std::vector<int> bytes;  // row by row
    int at(int x, int y) const { return bytes[static_cast<size_t>(x + y * width)]; }
};

// Reads any picture through ImageMagick as a plain PGM.
Grey readWithImageMagick(const std::string& path) {
    Grey g;
    const std::string text = testutil::mustRun("convert '" + path + "' -compress none pgm:-");
    std::istringstream in(text);
    std::string word;
    std::vector<long> numbers;
    in >> word;
    EXPECT_EQ(word, "P2");
    while (in >> word) {
        if (word[0] == '#') {
            std::getline(in, word);
            continue;
        }
        numbers.push_back(std::strtol(word.c_str(), nullptr, 10));
    }
    if (numbers.size() < 3) return g;
    g.width = static_cast<int>(numbers[0]);
    g.height = static_cast<int>(numbers[1]);
    EXPECT_EQ(numbers[2], 255);
    g.bytes.assign(numbers.begin() + 3, numbers.end());
    EXPECT_EQ(g.bytes.size(), static_cast<size_t>(g.width) * g.height);
    return g;
}

// Pixel values as the import gives them.
std::vector<double> levels(const Grey& g) {
    std::vector<double> v;
    for (int b : g.bytes) v.push_back((b - 128) / 128.0);
    return v;
}

// The bytes the export writes for these pixel values: normalised to the largest magnitude,
// 128 + 127 v truncated.
std::vector<int> exportedBytes(const std::vector<double>& v) {
    double m = 1e-8;
    for (double p : v) m = std::max(m, std::fabs(p));
    std::vector<int> b;
    for (double p : v) b.push_back(128 + static_cast<int>(p / m * 127.0));
    return b;
}

void runInPlace(Process& p, ImgFreq& s) {
    ASSERT_TRUE(p.setInput(0, &s));
    ASSERT_TRUE(p.setOutput(0, &s));
    ASSERT_TRUE(p.run());
}

void setValue(Process& p, const std::string& key, const std::string& value) {
    for (Par& r : p.pars)
        if (r.key == key) {
            if (r.kind == PAR_CHOICE)
                r.setString(value);
            else
                r.setReal(std::stof(value));
        }
}

// Import, forward transform, the effect in place, inverse transform, export.
void throughTheImageFlow(const std::string& inPath, const std::string& outPath, Process& effect) {
    Img img;
    ASSERT_TRUE(img.importImage(inPath, 0, 0, 0, 0));
    SpectrumTransform t;
    ImgFreq spectrum;
    t.imgToFreq(img, spectrum, true);
    runInPlace(effect, spectrum);
    t.freqToImg(spectrum, img, true);
    img.exportImage(outPath, false);
}

// The exported file is an 8-bit grey PGM of the input's size whose bytes are within one
// level of the expected ones (the truncation of the export can tip either way on rounding).
void expectExported(const std::string& outPath, int width, int height,
                    const std::vector<int>& want) {
    const std::string id = testutil::mustRun("identify '" + outPath + "'");
    EXPECT_NE(id.find("PGM " + std::to_string(width) + "x" + std::to_string(height)),
              std::string::npos)
        << id;
    EXPECT_NE(id.find("8-bit"), std::string::npos) << id;
    const Grey got = readWithImageMagick(outPath);
    ASSERT_EQ(got.width, width);
    ASSERT_EQ(got.height, height);
    int worst = 0;
    for (size_t i = 0; i < want.size(); i++)
        worst = std::max(worst, std::abs(got.bytes[i] - want[i]));
    EXPECT_LE(worst, 1);
}

// A grey field with a bright rectangle and a dark disc off centre: no symmetry, so any
// wrong shift or reflection shows.
const char* kShapes =
    "-size 64x48 xc:gray60 -fill white -draw 'rectangle 5,7 20,15' -fill black "
    "-draw 'circle 40,30 40,38' -fill gray20 -draw 'rectangle 50,2 62,5'";

}  // namespace

TEST(ImageEffectEndToEnd, PhaseLinearMovesThePicture) {
    // Amount sqrt(2)/4 at 45 degrees: a quarter of the width (16 pixels) to the right and a
    // quarter of the height (12 pixels) down, wrapping around.
    testutil::TempDir dir;
    const std::string in = dir.path("shapes.pgm"), out = dir.path("out.pgm"),
                      ref = dir.path("ref.pgm");
    testutil::mustRun(std::string("convert ") + kShapes + " -depth 8 '" + in + "'");
    testutil::mustRun("convert '" + in + "' -roll +16+12 '" + ref + "'");

    PhaseChangeI p;
    setValue(p, "TYPEPHASE", "Linear");
    setValue(p, "PHAMOUNTLIN", std::to_string(std::sqrt(2.0) / 4));
    setValue(p, "PHANGLELIN", "45");
    throughTheImageFlow(in, out, p);
    expectExported(out, 64, 48, exportedBytes(levels(readWithImageMagick(ref))));
}

TEST(ImageEffectEndToEnd, PhaseReverseReflectsThroughTheOrigin) {
    // Pixel (i, j) goes to ((64 - i) mod 64, (48 - j) mod 48): a flop, a flip and a roll by one.
    testutil::TempDir dir;
    const std::string in = dir.path("shapes.png"), out = dir.path("out.pgm"),
                      ref = dir.path("ref.pgm");
    testutil::mustRun(std::string("convert ") + kShapes + " -depth 8 '" + in + "'");
    testutil::mustRun("convert '" + in + "' -flop -flip -roll +1+1 '" + ref + "'");

    PhaseChangeI p;
    setValue(p, "TYPEPHASE", "Reverse");
    throughTheImageFlow(in, out, p);
    expectExported(out, 64, 48, exportedBytes(levels(readWithImageMagick(ref))));
}

TEST(ImageEffectEndToEnd, LowPassBlursACheckerboard) {
    // Squares of 16 pixels on 64 x 64: the default corner 0.02 keeps the columns |x| <= 2
    // and the rows y <= 2, so only the fundamental of the pattern survives. The reference
    // keeps the same frequencies of a direct DFT of the picture.
    testutil::TempDir dir;
    const std::string in = dir.path("check.pgm"), out = dir.path("out.pgm");
    const std::string squares = "-fx '(floor(i/16)+floor(j/16))%2'";
    testutil::mustRun("convert -size 64x64 xc: " + squares + " -depth 8 '" + in + "'");
    const Grey src = readWithImageMagick(in);
    ASSERT_EQ(src.width, 64);
    const std::vector<double> v = levels(src);

    const int n = 64;
    const double pi = 3.14159265358979;
    std::vector<double> low(v.size(), 0.0);
    for (int q = -2; q <= 2; q++) {
        for (int p = -2; p <= 2; p++) {
            std::complex<double> F = 0.0;
            for (int j = 0; j < n; j++)
                for (int i = 0; i < n; i++)
                    F += v[static_cast<size_t>(i + j * n)] *
                         std::polar(1.0, -2 * pi * (p * i + q * j) / n);
            for (int j = 0; j < n; j++)
                for (int i = 0; i < n; i++)
                    low[static_cast<size_t>(i + j * n)] +=
                        std::real(F * std::polar(1.0, 2 * pi * (p * i + q * j) / n)) / (n * n);
        }
    }

    FilterI f;  // defaults: "Filter", "LowPass", FREQ1 0.02, FREQXY 1
    throughTheImageFlow(in, out, f);
    expectExported(out, 64, 64, exportedBytes(low));

    // Blurred: the input jumps by 255 at every square edge, the output by a few levels.
    const Grey got = readWithImageMagick(out);
    int step = 0;
    for (int j = 0; j < n; j++)
        for (int i = 1; i < n; i++)
            step = std::max(step, std::abs(got.at(i, j) - got.at(i - 1, j)));
    EXPECT_LT(step, 30);
    EXPECT_GT(step, 0);
}

TEST(ImageEffectEndToEnd, StretchIdentityKeepsASmoothPicture) {
    // The default stretch maps every bin onto itself; it drops only the spectrum's last
    // column and last row, where a picture of a few low waves has nothing but rounding.
    testutil::TempDir dir;
    const std::string in = dir.path("waves.pgm"), out = dir.path("out.pgm");
    const std::string waves = "-fx '0.5+0.3*cos(2*pi*(3*i/64+2*j/48))+0.15*sin(2*pi*5*i/64)'";
    testutil::mustRun("convert -size 64x48 xc: " + waves + " -depth 8 '" + in + "'");
    StretchIF s;
    throughTheImageFlow(in, out, s);
    const Grey src = readWithImageMagick(in);
    const Grey got = readWithImageMagick(out);
    ASSERT_EQ(got.width, 64);
    ASSERT_EQ(got.height, 48);
    const std::vector<int> want = exportedBytes(levels(src));
    int worst = 0;
    for (size_t i = 0; i < want.size(); i++)
        worst = std::max(worst, std::abs(got.bytes[i] - want[i]));
    // The 8-bit rounding of the input spread over the dropped bins moves a pixel by at most
    // a level or two.
    EXPECT_LE(worst, 2);
}
