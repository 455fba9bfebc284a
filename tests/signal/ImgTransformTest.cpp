/*
 * Checks SpectrumTransform, which turns an Img into an ImgFreq and back and applies cosine and
 * sine transforms to an Img, against sums written out from the definitions. makeImage and noise
 * supply the input, referenceBin and realKernel the expected values in double precision, and
 * tolerances absorb the rounding of the float results. A picture goes forward through imgToFreq
 * and back through freqToImg with no rescaling by the caller. Tests that compare with the input
 * pixels after a call that may release or overwrite them take a copy first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/SpectrumTransform.h"

namespace {

const double PI = 3.141592653589793;
const double TWO_PI = 2 * PI;

using Pixel = std::function<double(int, int)>;

// Samples f once per pixel before returning, so a lambda may capture local variables by reference.
Img makeImage(int nx, int ny, const Pixel& f) {
    Img img(nx, ny);
    for (int y = 0; y < ny; y++)
        for (int x = 0; x < nx; x++) img.set(x, y, static_cast<float>(f(x, y)));
    return img;
}

// Repeatable pseudo-random pixels: the same x, y and seed give the same value. The arithmetic is
// unsigned, where overflow wraps by definition. The shift leaves 24 bits, 0 to 16777215, which the
// division and subtraction map to -1 <= value < 1; such a value fits a float exactly, so makeImage
// loses nothing when it narrows it.
double noise(int x, int y, int seed) {
    unsigned s = static_cast<unsigned>(x * 7919 + y * 104729 + seed * 1299709);
    for (int i = 0; i < 3; i++) s = s * 1664525u + 1013904223u;
    return (s >> 8) / 8388608.0 - 1.0;
}

// The reference, in double precision straight from the definition: bin (x, y) is
// (2 / (nx ny)) conj(F(x mod nx, y)), F(u, v) = sum of pixel(a, c) exp(-2 pi i (u a / nx + v c / ny)).
std::complex<double> referenceBin(const Img& img, int x, int y) {
    const int nx = img.getNx();
    const int ny = img.getNy();
    // The % operator keeps the sign of x, so nx is added before the second %. For nx 5, column -2
    // gives -2, then 3, so u = 3; column 1 gives 1, then 6, then 1.
    const int u = ((x % nx) + nx) % nx;
    std::complex<double> sum = 0;
    for (int a = 0; a < nx; a++)
        for (int c = 0; c < ny; c++)
            sum += static_cast<double>(img.get(a, c)) *
                   std::polar(1.0, -TWO_PI * (static_cast<double>(u) * a / nx + static_cast<double>(y) * c / ny));
    // With this factor a cosine of amplitude A reads A in its bin, while a constant reads twice
    // its value: 0.5 on 4 x 4 sums to 8, and 8 * 2 / 16 = 1. The conjugate turns the -8i that a
    // sine sums to into +i.
    return std::conj(sum) * (2.0 / (static_cast<double>(nx) * ny));
}

// Every stored bin against the reference.
void expectReferenceSpectrum(const Img& img, const ImgFreq& f, double tol, const std::string& what) {
    const int nx = img.getNx();
    const int ny = img.getNy();
    // A failed ASSERT leaves only this helper, not the calling test, but it keeps the loops below
    // from running over the wrong sizes.
    ASSERT_EQ(f.getNx(), nx) << what;
    ASSERT_EQ(f.getNy(), ny) << what;
    for (int y = 0; y <= ny / 2; y++) {
        // Spans exactly nx columns, the extra one of an odd width on the negative side: -2 to 1
        // for nx 4, -3 to 1 for nx 5, and just -1 for nx 1.
        for (int x = -((nx + 1) / 2); x < nx / 2; x++) {
            const std::complex<double> want = referenceBin(img, x, y);
            float re, im;
            f.get(x, y, re, im);
            EXPECT_NEAR(re, want.real(), tol) << what << " bin (" << x << ", " << y << ")";
            EXPECT_NEAR(im, want.imag(), tol) << what << " bin (" << x << ", " << y << ")";
        }
    }
}

}  // namespace

TEST(ImageTransform, KnownSpectraOn4x4) {
    struct Bin {
        int x, y;
        float re, im;
    };
    struct Case {
        const char* name;
        Pixel pixel;
        std::vector<Bin> bins;  // every other bin is 0
    };
    // A wave along x fills columns 1 and -1, since both signs of x are stored. A wave along y
    // fills row 1 only, because its conjugate partner would be in a negative row, which is not
    // stored. The Nyquist pattern is its own partner, so its bin gets the whole sum: 16 * 2 / 16 =
    // 2, not 1.
    const std::vector<Case> cases = {
        {"constant", [](int, int) { return 0.5; }, {{0, 0, 1, 0}}},
        {"cosine along y", [](int, int c) { return std::cos(TWO_PI * c / 4); }, {{0, 1, 1, 0}}},
        {"sine along y", [](int, int c) { return std::sin(TWO_PI * c / 4); }, {{0, 1, 0, 1}}},
        {"cosine along x", [](int a, int) { return std::cos(TWO_PI * a / 4); }, {{1, 0, 1, 0}, {-1, 0, 1, 0}}},
        // sin = cos(t - pi/2): A exp(-i phi) = i at column 1, its conjugate at column -1.
        {"sine along x", [](int a, int) { return std::sin(TWO_PI * a / 4); }, {{1, 0, 0, 1}, {-1, 0, 0, -1}}},
        {"diagonal cosine with phase", [](int a, int c) { return 0.25 * std::cos(TWO_PI * (a + c) / 4 + 0.5); },
         {{1, 1, static_cast<float>(0.25 * std::cos(0.5)), static_cast<float>(-0.25 * std::sin(0.5))}}},
        {"Nyquist along both", [](int a, int c) { return ((a + c) % 2) ? -1.0 : 1.0; }, {{-2, 2, 2, 0}}},
    };
    SpectrumTransform t;
    for (const Case& c : cases) {
        Img img = makeImage(4, 4, c.pixel);
        // Starts empty; imgToFreq has to give it the size of the picture.
        ImgFreq f;
        t.imgToFreq(img, f, false);
        ASSERT_EQ(f.getNx(), 4);
        ASSERT_EQ(f.getNy(), 4);
        for (int y = 0; y <= 2; y++) {
            for (int x = -2; x < 2; x++) {
                // Bins not listed for the case are expected to be 0, so energy that leaks into a
                // wrong bin fails as well.
                float wantRe = 0, wantIm = 0;
                for (const Bin& b : c.bins)
                    if (b.x == x && b.y == y) {
                        wantRe = b.re;
                        wantIm = b.im;
                    }
                float re, im;
                f.get(x, y, re, im);
                EXPECT_NEAR(re, wantRe, 1e-6) << c.name << " bin (" << x << ", " << y << ")";
                EXPECT_NEAR(im, wantIm, 1e-6) << c.name << " bin (" << x << ", " << y << ")";
            }
        }
    }
}

TEST(ImageTransform, ColumnMappingForOddAndSingleWidths) {
    SpectrumTransform t;
    // Width 5: FFT rows 0, 1, 2, 3, 4 land in columns 0, 1, -3, -2, -1. A grating of two
    // cycles across fills rows 2 and 3, so columns -3 and -2.
    Img two = makeImage(5, 2, [](int a, int) { return std::cos(TWO_PI * 2 * a / 5); });
    ImgFreq f;
    t.imgToFreq(two, f, false);
    for (int x = -3; x < 2; x++) {
        float re, im;
        f.get(x, 0, re, im);
        // A cosine without phase is real, and each of the two conjugate columns shows its full
        // amplitude of 1.
        EXPECT_NEAR(re, (x == -3 || x == -2) ? 1.0 : 0.0, 1e-6) << "column " << x;
        EXPECT_NEAR(im, 0.0, 1e-6) << "column " << x;
    }
    // One cycle with a phase: row 1 is column 1 and row 4 (its conjugate) column -1.
    Img one = makeImage(5, 2, [](int a, int) { return 0.5 * std::cos(TWO_PI * a / 5 + 1.0); });
    t.imgToFreq(one, f, false);
    float re, im;
    f.get(1, 0, re, im);
    // Amplitude 0.5 and phase 1 give 0.5 exp(-i), about 0.270 - 0.421i; column -1 holds the
    // conjugate, so only the sign of the imaginary part changes there.
    EXPECT_NEAR(re, 0.5 * std::cos(1.0), 1e-6);
    EXPECT_NEAR(im, -0.5 * std::sin(1.0), 1e-6);
    f.get(-1, 0, re, im);
    EXPECT_NEAR(re, 0.5 * std::cos(1.0), 1e-6);
    EXPECT_NEAR(im, 0.5 * std::sin(1.0), 1e-6);

    // Width 1: the single FFT row is column -1, the only column there is.
    Img column = makeImage(1, 4, [](int, int c) { return 0.25 + 0.5 * std::cos(TWO_PI * c / 4); });
    t.imgToFreq(column, f, false);
    f.get(-1, 0, re, im);
    // The mean of 0.25 appears doubled in row 0, while the cosine in row 1 appears with its own
    // amplitude of 0.5.
    EXPECT_NEAR(re, 0.5, 1e-6);
    f.get(-1, 1, re, im);
    EXPECT_NEAR(re, 0.5, 1e-6);
    EXPECT_NEAR(im, 0.0, 1e-6);
    // Column 0 would need 0 < 1/2, which is 0 in integer division, so it is not stored and get
    // returns an exact 0.
    f.get(0, 0, re, im);
    EXPECT_EQ(re, 0.0f);
    Img back;
    t.freqToImg(f, back, false);
    ASSERT_EQ(back.getNx(), 1);
    ASSERT_EQ(back.getNy(), 4);
    for (int c = 0; c < 4; c++) EXPECT_NEAR(back.get(0, c), column.get(0, c), 1e-6);
}

TEST(ImageTransform, MatchesDirectTransformAndRoundTrips) {
    // Mixes even and odd, wide and tall, and single rows and columns, because the column mapping
    // and the number of stored rows depend on parity. The reference sums every pixel for every
    // bin, so the cost grows quickly: 37 x 24 already has 37 * 13 bins of 888 terms.
    const int sizes[][2] = {{4, 4}, {5, 3}, {3, 5}, {1, 1}, {2, 1}, {1, 7}, {7, 1}, {2, 2}, {6, 9}, {37, 24}, {24, 37}};
    SpectrumTransform t;
    int seed = 0;
    for (const auto& s : sizes) {
        const int nx = s[0], ny = s[1];
        const std::string what = std::to_string(nx) + " x " + std::to_string(ny);
        Img img = makeImage(nx, ny, [&](int x, int y) { return noise(x, y, seed); });
        seed++;
        img.setSampleRate(8000);
        // Both comparisons below use this copy, so they hold even if the transform used its input
        // as scratch space.
        const Img original(img);

        ImgFreq f;
        t.imgToFreq(img, f, false);
        EXPECT_EQ(f.getSampleRate(), 8000) << what;
        expectReferenceSpectrum(original, f, 5e-7, what);

        Img back;
        t.freqToImg(f, back, false);
        ASSERT_EQ(back.getNx(), nx) << what;
        ASSERT_EQ(back.getNy(), ny) << what;
        EXPECT_EQ(back.getSampleRate(), 8000) << what;
        // Gathers the largest deviation first, so a size reports at most one failure for its
        // pixels.
        double worst = 0;
        for (int y = 0; y < ny; y++)
            for (int x = 0; x < nx; x++) worst = std::fmax(worst, std::fabs(back.get(x, y) - original.get(x, y)));
        EXPECT_LT(worst, 2e-6) << what;
    }
}

TEST(ImageTransform, EmptySizesGiveEmptyOutputWithTheRate) {
    SpectrumTransform t;
    Img empty;
    empty.setSampleRate(22050);
    ImgFreq f(4, 4);
    // The old size and content must go: an output that was in use before ends up as empty as a new
    // ImgFreq, whose count is 4.
    f.set(0, 0, 1, 1);
    t.imgToFreq(empty, f, true);
    EXPECT_EQ(f.getNx(), 0);
    EXPECT_EQ(f.getNy(), 0);
    EXPECT_EQ(f.getCount(), 4);
    EXPECT_EQ(f.getSampleRate(), 22050);

    // A spectrum of width 0 or height 0 gives an empty image; the input keeps its sizes.
    for (auto size : {std::pair<int, int>{0, 0}, {4, 0}, {0, 3}}) {
        // Unlike an Img, a spectrum of height 0 is not made square: (4, 0) keeps width 4 and
        // height 0. The sizes also survive the release requested below, since the empty case
        // leaves the input alone.
        ImgFreq in(size.first, size.second);
        in.setSampleRate(11025);
        Img out(3, 3);
        t.freqToImg(in, out, true);
        EXPECT_EQ(out.getNx(), 0);
        EXPECT_EQ(out.getNy(), 0);
        EXPECT_EQ(out.getCount(), 0);
        EXPECT_EQ(out.getSampleRate(), 11025);
        EXPECT_EQ(in.getNx(), size.first);
        EXPECT_EQ(in.getNy(), size.second);
    }
}

TEST(ImageTransform, ReleaseSourceEmptiesTheInput) {
    SpectrumTransform t;
    // Runs the same picture both ways; the release flag may change what is left of the source, but
    // not the result.
    for (bool release : {false, true}) {
        Img img = makeImage(5, 4, [](int x, int y) { return noise(x, y, 9); });
        const Img original(img);
        ImgFreq f;
        t.imgToFreq(img, f, release);
        if (release) {
            EXPECT_EQ(img.getNx(), 0);
            EXPECT_EQ(img.getNy(), 0);
            EXPECT_EQ(img.getCount(), 0);
        } else {
            ASSERT_EQ(img.getNx(), 5);
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 5; x++) EXPECT_EQ(img.get(x, y), original.get(x, y));
        }
        // The spectrum does not depend on the release.
        expectReferenceSpectrum(original, f, 1e-5, release ? "released" : "kept");

        // Taken before the inverse, which empties f when release is set.
        const ImgFreq spectrum(f);
        Img back;
        t.freqToImg(f, back, release);
        if (release) {
            EXPECT_EQ(f.getNx(), 0);
            EXPECT_EQ(f.getNy(), 0);
            // An emptied spectrum still counts 4 floats, whereas an emptied Img counts 0.
            EXPECT_EQ(f.getCount(), 4);
        } else {
            ASSERT_EQ(f.getNx(), 5);
            float re, im, re0, im0;
            f.get(1, 1, re, im);
            spectrum.get(1, 1, re0, im0);
            EXPECT_EQ(re, re0);
            EXPECT_EQ(im, im0);
        }
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 5; x++) EXPECT_NEAR(back.get(x, y), original.get(x, y), 2e-6);
    }
}

TEST(ImageTransform, InverseLeavesUnsymmetricRowsToTheLibrary) {
    // A lone bin at (1, 0) has no conjugate at (-1, 0); the inverse reads only what the
    // half-complex layout holds, and an image comes out without failing.
    SpectrumTransform t;
    ImgFreq f(4, 4);
    f.set(1, 0, 1, 0);
    Img img;
    t.freqToImg(f, img, true);
    ASSERT_EQ(img.getNx(), 4);
    ASSERT_EQ(img.getNy(), 4);
    // Only the size and finite values are checked, as the pixels for such an input are left open.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++) EXPECT_TRUE(std::isfinite(img.get(x, y)));
}

namespace {

// FFTW's unnormalised cosine and sine transforms, straight from their definitions.
double realKernel(int family, int type, int n, int j, int k) {
    // Weight of input sample j in output k for length n. Family 0 is the cosine, any other value
    // the sine; types 0 to 3 follow FFTW's order 00, 01, 10, 11 of REDFT and RODFT.
    if (family == 0) {
        switch (type) {
            // The two end samples count once and the inner ones twice. At j = n - 1 the cosine is
            // cos(PI * k), which is 1 for even k and -1 for odd k.
            case 0: return (j == 0 || j == n - 1) ? (j == 0 ? 1.0 : (k % 2 ? -1.0 : 1.0)) : 2 * std::cos(PI * j * k / (n - 1));
            case 1: return j == 0 ? 1.0 : 2 * std::cos(PI * j * (k + 0.5) / n);
            case 2: return 2 * std::cos(PI * (j + 0.5) * k / n);
            default: return 2 * std::cos(PI * (j + 0.5) * (k + 0.5) / n);
        }
    }
    switch (type) {
        case 0: return 2 * std::sin(PI * (j + 1) * (k + 1) / (n + 1));
        // The last sample counts once here: sin(PI * (k + 0.5)) is 1 for even k and -1 for odd k.
        case 1: return j == n - 1 ? (k % 2 ? -1.0 : 1.0) : 2 * std::sin(PI * (j + 1) * (k + 0.5) / n);
        case 2: return 2 * std::sin(PI * (j + 0.5) * (k + 1) / n);
        default: return 2 * std::sin(PI * (j + 0.5) * (k + 0.5) / n);
    }
}

}  // namespace

TEST(ImageTransform, RealTransformMatchesItsDefinition) {
    struct Kinds {
        int familyX, typeX, familyY, typeY;
    };
    // Together the rows use all four types of both families at least once, on one axis or the
    // other, and most mix different kinds so that swapping the axes shows.
    const std::vector<Kinds> kinds = {{0, 2, 0, 2}, {0, 1, 1, 0}, {1, 3, 0, 0}, {1, 1, 0, 3}, {0, 0, 1, 2}};
    const int nx = 5, ny = 4;
    SpectrumTransform t;
    for (const Kinds& k : kinds) {
        const std::string what = std::to_string(k.familyX) + "/" + std::to_string(k.typeX) + " by " +
                                 std::to_string(k.familyY) + "/" + std::to_string(k.typeY);
        Img img = makeImage(nx, ny, [](int x, int y) { return noise(x, y, 4); });
        img.setSampleRate(32000);
        const Img original(img);
        Img out;
        t.imgRealTransform(img, out, false, k.familyX, k.typeX, k.familyY, k.typeY);
        ASSERT_EQ(out.getNx(), nx) << what;
        ASSERT_EQ(out.getNy(), ny) << what;
        EXPECT_EQ(out.getSampleRate(), 32000) << what;
        for (int u = 0; u < nx; u++) {
            for (int v = 0; v < ny; v++) {
                // The transform is separable, so each pixel is weighted by the product of its x
                // and y kernels. The scale below is 2 / nx times 2 / ny, here 4 / 20 = 0.2.
                double sum = 0;
                for (int a = 0; a < nx; a++)
                    for (int c = 0; c < ny; c++)
                        sum += original.get(a, c) * realKernel(k.familyX, k.typeX, nx, a, u) *
                               realKernel(k.familyY, k.typeY, ny, c, v);
                EXPECT_NEAR(out.get(u, v), sum * 4.0 / (nx * ny), 1e-5) << what << " at " << u << ", " << v;
            }
        }

        // In place gives the same, also when the source is released.
        Img same(original);
        // Source and destination are one object, so the release must not empty the result just
        // written. The values are compared exactly, not within a tolerance.
        t.imgRealTransform(same, same, true, k.familyX, k.typeX, k.familyY, k.typeY);
        ASSERT_EQ(same.getNx(), nx) << what;
        ASSERT_EQ(same.getNy(), ny) << what;
        for (int v = 0; v < ny; v++)
            for (int u = 0; u < nx; u++) EXPECT_EQ(same.get(u, v), out.get(u, v)) << what;
    }

    // Released when asked, and an empty image gives an empty output.
    Img src = makeImage(3, 2, [](int x, int y) { return x - y; });
    // Starts with another size, so the transform has to resize it to 3 x 2.
    Img out(4, 4);
    t.imgRealTransform(src, out, true, 0, 2, 0, 2);
    EXPECT_EQ(src.getNx(), 0);
    EXPECT_EQ(out.getNx(), 3);
    Img empty;
    // The output still holds the 3 x 2 result of the previous call, which an empty input must
    // clear.
    t.imgRealTransform(empty, out, false, 0, 2, 0, 2);
    EXPECT_EQ(out.getNx(), 0);
    EXPECT_EQ(out.getCount(), 0);
}
