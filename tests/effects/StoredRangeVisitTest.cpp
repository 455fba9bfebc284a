// The image kernels visit only the bins a spectrum stores (and the pixels an image has).
// Each case here runs a kernel beside a plain loop over the whole signed square
// 0 <= y < ny, -(nx - 1) <= x <= nx - 1 through the bounded accessors, which read (0, 0)
// and drop writes outside, and wants the same bits, in place and out of place, on odd and
// even sizes, including widths and heights of 1 and 2.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ImageFixtures.h"
#include "effects/AmplitudePhaseI.h"
#include "effects/Constants.h"
#include "effects/FilterI.h"
#include "effects/PhaseChangeI.h"
#include "effects/StretchI.h"
#include "effects/StretchIF.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"

using imgfix::expectSameBins;
using imgfix::fillRandom;

namespace {

// Runs the image effects through their Process interface and compares each result with one
// computed here from the formula. A test fills a random input from a seed based on the size, lets
// runProcess configure and run the effect, prepares a reference with startFrom or an empty
// container, writes the formula's value at each position, and compares the two. Because bins must
// agree in their bits, the formulas also fix where a value is rounded to float and in which order
// terms are added. A change to a kernel's arithmetic has to be repeated here, even if it is
// mathematically neutral.
struct Setting {
    std::string key;
    std::string value;
};
using Settings = std::vector<Setting>;

// Each pair is nx, ny. The pairs of width 1 matter most to the filter and amplitude tests, whose
// references skip the pass below a width of 2; a height of 1 leaves only the row y = 0.
const int kSizes[][2] = {{1, 1}, {1, 4}, {4, 1}, {2, 2}, {2, 3}, {3, 2}, {5, 4},
                         {6, 7}, {7, 7}, {8, 6}, {9, 10}, {16, 16}};

// Applies the settings in list order, so a repeated key ends with its last value. A key that
// matches no record is passed over silently, and the process then runs with its default, so a
// misspelt key shows up only as differing bins.
template <class P>
void configure(P& p, const Settings& settings) {
    for (const Setting& kv : settings)
        for (Par& r : p.pars)
            if (r.key == kv.key) {
                // The text is read according to the record's kind: a flag is true only for "1", so
                // "true" would switch it off, and std::stof throws on text that does not start
                // with a number.
                if (r.kind == PAR_CHOICE)
                    r.setString(kv.value);
                else if (r.kind == PAR_BOOL)
                    r.setBool(kv.value == "1");
                else
                    r.setReal(std::stof(kv.value));
            }
}

// Runs P on in, in place on a copy or into a separate output, and returns what it wrote.
template <class P, class T>
std::unique_ptr<T> runProcess(const Settings& settings, const T& in, bool inPlace) {
    // A new process for each run, so no setting carries over from the case before.
    P p;
    configure(p, settings);
    // The process works on copies, so the caller's input stays unchanged and the reference can
    // still be computed from it after an in-place run.
    T source(in);
    auto out = inPlace ? std::make_unique<T>(in) : std::make_unique<T>();
    T* from = inPlace ? out.get() : &source;
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(p.setInput(0, from));
    EXPECT_TRUE(p.setOutput(0, out.get()));
    EXPECT_TRUE(p.run());
    return out;
}

// The reference starts from what the kernel's output holds before the pass: the input in
// place, a zeroed spectrum of the same size out of place.
std::unique_ptr<ImgFreq> startFrom(const ImgFreq& in, bool inPlace) {
    // Where a test skips the pass, this start is also the expected end: at width 1 the input comes
    // back unchanged in place, and zeros are expected out of place.
    if (inPlace) return std::make_unique<ImgFreq>(in);
    return std::make_unique<ImgFreq>(in.getNx(), in.getNy());
}

// Calls f(x, y) over the signed square the plain loops pass, x then -x per column.
void forEachPosition(int nx, int ny, const std::function<void(int, int)>& f) {
    // For nx = 3 and ny = 2 each row is passed as 0, 1, -1, 2, -2, which makes ten calls. Column 0
    // is its own mirror, so without the test on x it would be passed twice.
    for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++) {
            f(x, y);
            if (x != 0) f(-x, y);
        }
}

// FilterI's gain for one position with FREQ1 0.15, FREQ2 0.35 and FREQXY 1: corners that
// fall between the columns and rows of these small sizes.
float filterGain(const std::string& shape, int x, int y, int nx, int ny) {
    const float fx1 = 0.15f, fy1 = 0.15f, fx2 = 0.35f, fy2 = 0.35f;
    // Positions become fractions from 0 up to just under 0.5, and abs gives x and -x the same
    // gain. With nx = 8, column 2 gives 0.125 and lies below the 0.15 corner, while column 3 gives
    // 0.1875 and lies above it. The rounding to float comes before the comparisons with the float
    // corners.
    const float u = static_cast<float>(std::abs(x) * 0.5 / nx);
    const float v = static_cast<float>(y * 0.5 / ny);
    if (shape == "LowPass") return (u > fx1 || v > fy1) ? 0.0f : 1.0f;
    if (shape == "HighPass") return (u > fx1 || v > fy1) ? 1.0f : 0.0f;
    // Both axes must lie in the band, so the whole row y = 0 is stopped. With nx = 16, the bin (6,
    // 0) has u = 0.1875 inside the band but v = 0 outside it, and gets 0.
    if (shape == "BPFSquare") return (fx1 < u && u <= fx2 && fy1 < v && v <= fy2) ? 1.0f : 0.0f;
    if (shape == "BPFCorner") {
        // One axis in the band is enough here, so that same bin (6, 0) gets 1. The upper corner
        // belongs to the band, but the strict comparisons in the return then cut it off on either
        // axis.
        const bool band = (fx1 < u && u <= fx2) || (fy1 < v && v <= fy2);
        return band && u < fx2 && v < fy2 ? 1.0f : 0.0f;
    }
    if (shape == "Circle") {
        const double qx = 2.0f * (u / fx1);
        const double qy = 2.0f * (v / fy1);
        return std::fabs(static_cast<float>(std::cos(std::sqrt(qx * qx + qy * qy))));
    }
    // Any other shape name ends up here, which for this test is "Sine". The two cosines add up, so
    // the gain reaches 2 at the origin and doubles that bin, whereas Circle stays at 1 or below.
    const double ax = 2.0f * (u / fx1) * PI;
    const double ay = 2.0f * (v / fy1) * PI;
    return std::fabs(static_cast<float>(std::cos(ax) + std::cos(ay)));
}

// Positions outside the stored range need no test, since they read as zeros and their writes are
// dropped. The product is kept even for a gain of 0: a negative part times 0 gives -0, whose bits
// differ from those of a plain 0.
void scaleAt(const ImgFreq& in, ImgFreq& out, int x, int y, float g) {
    float re, im;
    in.get(x, y, re, im);
    out.set(x, y, g * re, g * im);
}

}  // namespace

TEST(StoredRangeVisit, FilterShapesAndKeepOnlyMatchTheWholeSquare) {
    const std::vector<std::string> shapes = {"LowPass", "HighPass", "BPFSquare",
                                             "BPFCorner", "Circle",   "Sine"};
    for (const auto& size : kSizes) {
        const int nx = size[0], ny = size[1];
        ImgFreq in;
        fillRandom(in, nx, ny, 11u + nx * 31u + ny);
        for (bool inPlace : {false, true}) {
            for (const std::string& shape : shapes) {
                SCOPED_TRACE(shape + " " + std::to_string(nx) + "x" + std::to_string(ny) +
                             (inPlace ? " in place" : ""));
                auto got = runProcess<FilterI>({{"TYPE", "Filter"},
                                                {"FILTERTYPE", shape},
                                                {"FREQ1", "0.15"},
                                                {"FREQ2", "0.35"}},
                                               in, inPlace);
                auto want = startFrom(in, inPlace);
                // At width 1 the reference keeps its starting contents, so the kernel is expected
                // to leave the bins alone there.
                if (nx >= 2)
                    forEachPosition(nx, ny, [&](int x, int y) {
                        scaleAt(in, *want, x, y, filterGain(shape, x, y, nx, ny));
                    });
                expectSameBins(*got, *want);
            }
            for (const char* what : {"Positive", "Negative"}) {
                SCOPED_TRACE(std::string("KeepOnly ") + what + " " + std::to_string(nx) + "x" +
                             std::to_string(ny) + (inPlace ? " in place" : ""));
                auto got =
                    runProcess<FilterI>({{"TYPE", "KeepOnly"}, {"KEEPTYPE", what}}, in, inPlace);
                const bool negative = std::string(what) == "Negative";
                auto want = startFrom(in, inPlace);
                if (nx >= 2)
                    forEachPosition(nx, ny, [&](int x, int y) {
                        // Column 0 counts as positive: "Positive" keeps x = 0 and clears x = -1,
                        // and "Negative" does the reverse.
                        const bool keep = x < 0 ? negative : !negative;
                        scaleAt(in, *want, x, y, keep ? 1.0f : 0.0f);
                    });
                expectSameBins(*got, *want);
            }
        }
    }
}

TEST(StoredRangeVisit, ThresholdAndPowerMatchTheWholeSquare) {
    for (const auto& size : kSizes) {
        const int nx = size[0], ny = size[1];
        ImgFreq in;
        fillRandom(in, nx, ny, 5u + nx * 17u + ny);
        // Taken from the untouched input, so an in-place kernel must also normalise by the peak
        // from before its first write.
        const float peak = in.getMaxAmplitude();
        for (bool inPlace : {false, true}) {
            for (bool upper : {false, true}) {
                SCOPED_TRACE(std::to_string(nx) + "x" + std::to_string(ny) +
                             (upper ? " upper" : " lower") + (inPlace ? " in place" : ""));
                auto got = runProcess<AmplitudePhaseI>(
                    {{"TYPE", "Threshold"}, {"THDB", "-3"}, {"THUP", upper ? "1" : "0"}}, in,
                    inPlace);
                // Turns -3 dB into an amplitude ratio, exp(-3 * ln 10 / 20), about 0.708. Lower
                // mode therefore clears bins up to roughly 71 percent of the peak, and upper mode
                // clears those above.
                const float t = static_cast<float>(std::exp(-3.0f * 2.302585093 / 20.0));
                auto want = startFrom(in, inPlace);
                if (nx >= 2)
                    forEachPosition(nx, ny, [&](int x, int y) {
                        float re, im;
                        in.get(x, y, re, im);
                        // The root is divided by the peak in double and rounded once. The Power
                        // reference below rounds the magnitude before it divides, and the two
                        // orders can differ in the last bit.
                        const float r = static_cast<float>(
                            std::sqrt(static_cast<double>(re) * re + static_cast<double>(im) * im) /
                            peak);
                        float g = 1.0f;
                        if (upper && r > t) g = 0.0f;
                        // A bin exactly at the threshold is cleared in lower mode and kept in
                        // upper mode, so the two modes split the bins without overlap.
                        if (!upper && r <= t) g = 0.0f;
                        want->set(x, y, re * g, im * g);
                    });
                expectSameBins(*got, *want);
            }
            SCOPED_TRACE(std::to_string(nx) + "x" + std::to_string(ny) + " power" +
                         (inPlace ? " in place" : ""));
            auto got = runProcess<AmplitudePhaseI>({{"TYPE", "Power"}, {"POWER", "1.5"}}, in, inPlace);
            auto want = startFrom(in, inPlace);
            if (nx >= 2)
                forEachPosition(nx, ny, [&](int x, int y) {
                    float re, im;
                    in.get(x, y, re, im);
                    // atan2, sqrt, pow, cos and sin in double, rounded to float after each.
                    const float p = static_cast<float>(
                        std::atan2(static_cast<double>(im), static_cast<double>(re)));
                    const float m = static_cast<float>(std::sqrt(
                        static_cast<double>(re) * re + static_cast<double>(im) * im));
                    // The power acts on the magnitude relative to the peak and is not scaled back:
                    // a quarter of the peak becomes 0.25 to the power 1.5, or 0.125, and the peak
                    // bin itself becomes 1. The phase is multiplied by the same 1.5.
                    const float a = static_cast<float>(
                        std::pow(static_cast<double>(m) / peak, static_cast<double>(1.5f)));
                    const float p2 = static_cast<float>(static_cast<double>(p) * 1.5f);
                    want->set(x, y, static_cast<float>(std::cos(static_cast<double>(p2)) * a),
                             static_cast<float>(std::sin(static_cast<double>(p2)) * a));
                });
            expectSameBins(*got, *want);
        }
    }
}

// These rules keep each bin's magnitude and change its phase by an amount that involves no random
// numbers, so the result can be recomputed exactly. Unlike the tests above, the reference also
// runs at width 1.
TEST(StoredRangeVisit, PhaseRulesWithoutDrawsMatchTheWholeSquare) {
    // Linear and Power use the signed indices and frequencies, Amplitude the normaliser.
    for (const auto& size : kSizes) {
        const int nx = size[0], ny = size[1];
        ImgFreq in;
        fillRandom(in, nx, ny, 3u + nx * 13u + ny);
        const float peak = in.getMaxAmplitude();
        for (const char* rule : {"Linear", "Power", "Amplitude"}) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(std::string(rule) + " " + std::to_string(nx) + "x" +
                             std::to_string(ny) + (inPlace ? " in place" : ""));
                auto got = runProcess<PhaseChangeI>({{"TYPEPHASE", rule},
                                          {"PHAMOUNTLIN", "0.3"},
                                          {"PHANGLELIN", "25"},
                                          {"PHAMOUNTPOW", "0.4"},
                                          {"PHANGLEPOW", "-40"},
                                          {"PHPOWPOW", "2"},
                                          {"PHAMOUNTAMP", "3"}},
                                                    in, inPlace);
                const std::string r = rule;
                double kx = 0, ky = 0;
                // The angle is measured from the y axis, so 0 degrees would put the whole slope
                // into ky. Here a is about 1.885 and 25 degrees split it into kx of about 0.797
                // and ky of about 1.708 radians per bin.
                if (r == "Linear") {
                    const float angle = static_cast<float>(25.0f / 180.0 * PI);
                    const float a = static_cast<float>(2.0 * 0.3f * PI);
                    kx = static_cast<float>(std::sin(static_cast<double>(angle)) * a);
                    ky = static_cast<float>(std::cos(static_cast<double>(angle)) * a);
                }
                // The strength is 100 squared times 0.4, or 4000, which -40 degrees split into kx
                // of about -2571 and ky of about 3064.
                if (r == "Power") {
                    const float angle = static_cast<float>(-40.0f / 180.0 * PI);
                    const float a = static_cast<float>(std::pow(100.0, 2.0) * 0.4f);
                    kx = static_cast<float>(std::sin(static_cast<double>(angle)) * a);
                    ky = static_cast<float>(std::cos(static_cast<double>(angle)) * a);
                }
                auto want = startFrom(in, inPlace);
                forEachPosition(nx, ny, [&](int x, int y) {
                    float re, im;
                    in.get(x, y, re, im);
                    const float p = static_cast<float>(
                        std::atan2(static_cast<double>(im), static_cast<double>(re)));
                    const float a = static_cast<float>(
                        std::sqrt(static_cast<double>(im) * im + static_cast<double>(re) * re));
                    const float fx = (x < 0 ? -1.0f : 1.0f) * static_cast<float>(std::abs(x)) /
                                     static_cast<float>(nx);
                    const float fy = static_cast<float>(y) / static_cast<float>(ny);
                    // Power weights each slope by the squared frequency: with nx = 8, column 2
                    // adds 0.0625 * 2 * kx, about -321 radians. Its y term comes before the x term
                    // and the old phase last, an order that affects the rounding. Amplitude turns
                    // the peak bin by 6 * PI, three full turns, and a bin at half the peak by half
                    // of that.
                    float q;
                    if (r == "Linear")
                        q = static_cast<float>((x * kx + y * ky) + p);
                    else if (r == "Power")
                        q = static_cast<float>(std::pow(std::fabs(static_cast<double>(fy)), 2.0f) *
                                                   (y * ky) +
                                               std::pow(std::fabs(static_cast<double>(fx)), 2.0f) *
                                                   (x * kx) +
                                               p);
                    else
                        q = static_cast<float>(p + (2.0 * 3.0f * (a / peak)) * PI);
                    want->set(x, y, static_cast<float>(std::cos(static_cast<double>(q)) * a),
                             static_cast<float>(std::sin(static_cast<double>(q)) * a));
                });
                expectSameBins(*got, *want);
            }
        }
    }
}

TEST(StoredRangeVisit, SpectrumAndImageWarpsMatchTheWholeSquare) {
    const float angle = static_cast<float>(30.0f / 180.0 * PI);
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    const Settings rotate = {{"TYPE", "Rotate"}, {"ANGLE", "30"}};
    // These texts must match the literals 1.5f, 3.0f, 2.0f and 0.5f in warpPoint; changing one
    // side alone makes the reference describe another warp.
    const Settings wobble = {{"TYPE", "Wobble"}, {"AMOUNT", "1.5"}, {"WOBBLEX", "3"},
                             {"WOBBLEY", "2"},   {"PHASE", "0.5"}};
    // px, py for Rotate (true) or Wobble (false) at (X, Y), with u = X/nx, v = Y/ny rounded
    // to float as the kernels do.
    auto warpPoint = [&](bool rot, double X, double Y, int nx, int ny, double& px, double& py) {
        // The point returned is the one to read from, so every output position gets a value.
        // Rotate at (2, 0) reads from about (1.73, -1). Wobble moves x by a wave along v and y by
        // a wave along u, each by at most 1.5; at v = 0 the x offset is 1.5 * sin(0.5), about
        // 0.72.
        const double u = static_cast<float>(X / nx);
        const double v = static_cast<float>(Y / ny);
        if (rot) {
            px = X * c + Y * s;
            py = Y * c - X * s;
        } else {
            px = X + 1.5f * std::sin(2.0 * PI * 3.0f * v + 0.5f);
            py = Y + 1.5f * std::sin(2.0 * PI * 2.0f * u + 0.5f);
        }
    };
    for (const auto& size : kSizes) {
        const int nx = size[0], ny = size[1];
        ImgFreq spectrum;
        fillRandom(spectrum, nx, ny, 7u + nx * 19u + ny);
        Img img;
        fillRandom(img, nx, ny, 9u + nx * 23u + ny);
        for (bool rot : {true, false}) {
            for (bool inPlace : {false, true}) {
                SCOPED_TRACE(std::string(rot ? "Rotate " : "Wobble ") + std::to_string(nx) +
                             "x" + std::to_string(ny) + (inPlace ? " in place" : ""));
                auto gotSpec = runProcess<StretchIF>(rot ? rotate : wobble, spectrum, inPlace);
                // In place the warp reads a copy and sizes the output afresh, so both ways
                // start from zeros.
                auto wantSpec = startFrom(spectrum, false);
                // The values are read from the unchanged spectrum, so the order of the columns
                // does not affect the result.
                for (int y = 0; y < ny; y++)
                    for (int x = 1 - nx; x < nx; x++) {
                        double px, py;
                        warpPoint(rot, x, y, nx, ny, px, py);
                        float re, im;
                        spectrum.getInterpolated(static_cast<float>(px), static_cast<float>(py), re,
                                             im);
                        wantSpec->set(x, y, re, im);
                    }
                expectSameBins(*gotSpec, *wantSpec);

                auto gotImg = runProcess<StretchI>(rot ? rotate : wobble, img, inPlace);
                Img wantImg;
                wantImg.setSize(nx, ny);
                for (int y = 0; y < ny; y++)
                    for (int x = 1 - nx; x < nx; x++) {
                        double px, py;
                        // The image is warped about the pixel (nx / 2, ny / 2), while the spectrum
                        // is warped about bin (0, 0). The division is an integer one: a width of 5
                        // gives offsets -2 to 2, a width of 4 gives -2 to 1. The centre is added
                        // back after the offset has been rounded to float.
                        warpPoint(rot, x - nx / 2, y - ny / 2, nx, ny, px, py);
                        const float rx = static_cast<float>(nx / 2 + static_cast<float>(px));
                        const float ry = static_cast<float>(ny / 2 + static_cast<float>(py));
                        wantImg.set(x, y, img.getInterpolated(rx, ry));
                    }
                // The sizes are checked with the fatal form, so the pixel loop runs only when both
                // images cover the same range.
                ASSERT_EQ(gotImg->getNx(), nx);
                ASSERT_EQ(gotImg->getNy(), ny);
                for (int y = 0; y < ny; y++)
                    for (int x = 0; x < nx; x++)
                        EXPECT_EQ(gotImg->get(x, y), wantImg.get(x, y)) << x << ", " << y;
            }
        }
    }
}
