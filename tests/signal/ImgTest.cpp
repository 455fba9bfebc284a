/*
 * Pins down how the picture container Img and its spectrum counterpart ImgFreq bound, store,
 * interpolate and copy their values. The tests write known values through set and read them back
 * through get or getInterpolated, with numbers small enough to work out by hand. The two classes
 * treat edges differently: Img wraps interpolated coordinates and reads on into a spare row, while
 * ImgFreq answers 0 outside its range. Each test builds its own objects, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "signal/Img.h"
#include "signal/ImgFreq.h"

TEST(Img, SizesAndBoundedAccess) {
    Img empty;
    EXPECT_EQ(empty.getType(), OBJ_IMG);
    EXPECT_EQ(empty.getSampleRate(), 44100);
    EXPECT_EQ(empty.getNx(), 0);
    EXPECT_EQ(empty.getNy(), 0);
    EXPECT_EQ(empty.getCount(), 0);
    // With no pixels there is no valid position: the write is dropped, and the interpolated read
    // has no size to wrap by and gives 0.
    empty.set(0, 0, 1.0f);
    EXPECT_EQ(empty.get(0, 0), 0.0f);
    EXPECT_EQ(empty.getInterpolated(0.5f, 0.5f), 0.0f);

    Img square;
    square.setSize(3, 0);  // a height of 0 makes it square
    EXPECT_EQ(square.getNx(), 3);
    EXPECT_EQ(square.getNy(), 3);
    EXPECT_EQ(square.getCount(), 12);  // one spare row

    Img img(4, 2);
    EXPECT_EQ(img.getCount(), 12);
    img.set(0, 0, 0.25f);
    img.set(3, 1, -0.5f);
    // Counted by storage, x + 4y, position (4, 0) would be pixel (0, 1), and (0, 2) and (4, 1)
    // would both be position 8, the start of the spare row. So x and y have to be checked
    // separately, not the resulting position.
    for (auto outside : {std::pair<int, int>{-1, 0}, {4, 0}, {0, -1}, {0, 2}, {4, 1}}) {
        img.set(outside.first, outside.second, 9.0f);
        EXPECT_EQ(img.get(outside.first, outside.second), 0.0f) << outside.first << ", " << outside.second;
    }
    EXPECT_EQ(img.get(0, 0), 0.25f);
    EXPECT_EQ(img.get(3, 1), -0.5f);
    EXPECT_EQ(img.get(0, 1), 0.0f);  // (4, 0) did not spill into the next row

    img.setSize(4, 2);  // a resize starts from zeros
    EXPECT_EQ(img.get(0, 0), 0.0f);
    img.setSize(0, 0);
    EXPECT_EQ(img.getCount(), 0);
    EXPECT_EQ(img.get(0, 0), 0.0f);
}

TEST(Img, BilinearReadTakesNeighboursByStoragePosition) {
    // a b
    // c d
    const float a = 1, b = 2, c = 4, d = 8;
    // Storage is a, b, c, d and then zeros. A coordinate is wrapped into the picture once; its
    // neighbours then follow from the position p = x + 2y without wrapping again. For (1.5, 0) p
    // is 1, so b and c blend to 0.5 * 2 + 0.5 * 4 = 3.
    Img img(2, 2);
    img.set(0, 0, a);
    img.set(1, 0, b);
    img.set(0, 1, c);
    img.set(1, 1, d);
    struct Read {
        float x, y, want;
        const char* why;
    };
    const std::vector<Read> reads = {
        {0.5f, 0.5f, (a + b + c + d) / 4, "centre"},
        {1.5f, 0.0f, (b + c) / 2, "right of b is c, the next in storage"},
        {-0.5f, 0.0f, (b + c) / 2, "-0.5 wraps to 1.5"},
        {-2.0f, 0.0f, a, "-2 wraps to 0"},
        {2.0f, 0.0f, a, "2 wraps to 0"},
        {0.0f, 1.5f, c / 2, "below the last row is the spare zero row"},
        {1.5f, 1.5f, d / 4, "below right of the last pixel are the spare zeros"},
        {0.0f, 3.0f, c, "rows wrap too"},
        {0.25f, 0.0f, 0.75f * a + 0.25f * b, "weights"},
        {0.0f, -0.75f, 0.75f * c, "negative y: row 1 with 0.25 towards the spare row"},
    };
    for (const Read& r : reads) EXPECT_FLOAT_EQ(img.getInterpolated(r.x, r.y), r.want) << r.why;

    // Coordinates far beyond the int range still wrap, and a NaN reads 0; nothing is read
    // outside the array (the sanitizer build checks).
    EXPECT_TRUE(std::isfinite(img.getInterpolated(3e9f, -7e9f)));
    // NaN and infinity cannot be wrapped into a range, so there is no position to read from.
    EXPECT_EQ(img.getInterpolated(std::numeric_limits<float>::quiet_NaN(), 0.0f), 0.0f);
    EXPECT_EQ(img.getInterpolated(0.0f, std::numeric_limits<float>::infinity()), 0.0f);
}

TEST(Img, CopyHoldsTheSamePicture) {
    Img img(3, 2);
    // The pixels run from 1 to 6, all different and none 0, so a missing or misplaced one shows in
    // the comparison.
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) img.set(x, y, static_cast<float>(1 + x + 3 * y));
    // Differs from the 44100 of a new Img, so a copy that kept the default would fail.
    img.setSampleRate(8000);
    const Img copy(img);
    EXPECT_EQ(copy.getType(), OBJ_IMG);
    EXPECT_EQ(copy.getSampleRate(), 8000);
    EXPECT_EQ(copy.getNx(), 3);
    EXPECT_EQ(copy.getNy(), 2);
    EXPECT_EQ(copy.getCount(), img.getCount());
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) EXPECT_EQ(copy.get(x, y), img.get(x, y));
    // The spare row and floats came along: reads at the last row and column agree.
    for (float p : {2.5f, 2.0f, 0.5f})
        EXPECT_EQ(copy.getInterpolated(p, 1.5f), img.getInterpolated(p, 1.5f)) << p;

    const Img none;
    const Img emptyCopy(none);
    EXPECT_EQ(emptyCopy.getNx(), 0);
    EXPECT_EQ(emptyCopy.getCount(), 0);
}

TEST(ImgFreq, BinRanges) {
    ImgFreq empty;
    EXPECT_EQ(empty.getType(), OBJ_IMGFREQ);
    EXPECT_EQ(empty.getNx(), 0);
    EXPECT_EQ(empty.getNy(), 0);
    EXPECT_EQ(empty.getCount(), 4);

    // nx 4, ny 4: columns -2..1, rows 0..2.
    ImgFreq f(4, 4);
    // The 4 x 3 bins take 24 floats at two per bin; the count also includes room beyond them, as
    // the 4 of an empty spectrum does.
    EXPECT_EQ(f.getCount(), 36);
    for (int y = 0; y <= 2; y++)
        for (int x = -2; x <= 1; x++) f.set(x, y, static_cast<float>(x), static_cast<float>(10 * y + 1));
    for (auto outside : {std::pair<int, int>{-3, 0}, {2, 0}, {0, 3}, {0, -1}}) {
        f.set(outside.first, outside.second, 9.0f, 9.0f);
        // Starting from 1 shows that get itself writes 0 to both outputs for an outside bin and
        // does not leave them untouched.
        float re = 1, im = 1;
        f.get(outside.first, outside.second, re, im);
        EXPECT_EQ(re, 0.0f) << outside.first << ", " << outside.second;
        EXPECT_EQ(im, 0.0f) << outside.first << ", " << outside.second;
    }
    for (int y = 0; y <= 2; y++) {
        for (int x = -2; x <= 1; x++) {
            float re, im;
            f.get(x, y, re, im);
            EXPECT_EQ(re, static_cast<float>(x)) << x << ", " << y;
            EXPECT_EQ(im, static_cast<float>(10 * y + 1)) << x << ", " << y;  // (0, 0) keeps its imaginary part
        }
    }

    // nx 5: x = -3 is stored, x = 2 is not; the rows stay apart.
    ImgFreq odd(5, 3);
    odd.set(-3, 0, 1.0f, 2.0f);
    odd.set(1, 0, 3.0f, 4.0f);
    odd.set(-3, 1, 5.0f, 6.0f);
    // If rows lie back to back, one step past the end of row 0 is (-3, 1), which was set just
    // before and must still read 5.
    odd.set(2, 0, 9.0f, 9.0f);
    float re, im;
    odd.get(-3, 0, re, im);
    EXPECT_EQ(re, 1.0f);
    EXPECT_EQ(im, 2.0f);
    odd.get(1, 0, re, im);
    EXPECT_EQ(re, 3.0f);
    odd.get(-3, 1, re, im);
    EXPECT_EQ(re, 5.0f);
    odd.get(2, 0, re, im);
    EXPECT_EQ(re, 0.0f);
    EXPECT_EQ(im, 0.0f);
}

TEST(ImgFreq, BilinearReadOfTheSpectrum) {
    ImgFreq f(4, 4);
    f.set(0, 1, 1.0f, -1.0f);
    f.set(1, 1, 2.0f, -2.0f);
    f.set(0, 2, 4.0f, -4.0f);
    f.set(1, 2, 8.0f, -8.0f);
    float re, im;
    // Halfway between four bins each weighs a quarter: (1 + 2 + 4 + 8) / 4 = 3.75.
    f.getInterpolated(0.5f, 1.5f, re, im);
    EXPECT_FLOAT_EQ(re, 3.75f);
    EXPECT_FLOAT_EQ(im, -3.75f);
    f.getInterpolated(0.25f, 1.0f, re, im);
    EXPECT_FLOAT_EQ(re, 1.25f);
    EXPECT_FLOAT_EQ(im, -1.25f);

    // The range is -(nx/2) <= x < nx/2 - 1 and 0 <= y < ny/2.
    struct Outside {
        int nx;
        float x, y;
    };
    // Would show up if -2.5 were cut to -2 before the range check.
    f.set(-2, 0, 7.0f, 7.0f);
    for (const Outside& o : std::vector<Outside>{{4, 1.0f, 1.0f}, {4, 0.0f, 2.0f}, {4, -2.5f, 0.0f},
                                                  {4, 0.0f, -0.5f}, {4, std::nanf(""), 0.0f}}) {
        // Bins (1, 1) and (0, 2) hold 2 and 4, yet a read exactly on them gives 0 because the
        // upper limits are exclusive.
        re = im = 1;
        f.getInterpolated(o.x, o.y, re, im);
        EXPECT_EQ(re, 0.0f) << o.x << ", " << o.y;
        EXPECT_EQ(im, 0.0f) << o.x << ", " << o.y;
    }
    f.getInterpolated(-2.0f, 0.0f, re, im);
    EXPECT_EQ(re, 7.0f);

    // An odd width never reaches its extra negative column.
    ImgFreq odd(5, 4);
    odd.set(-3, 0, 5.0f, 5.0f);
    odd.set(-2, 0, 1.0f, 0.0f);
    // The range starts at -(5/2) = -2 in integer division, so this is outside; blending columns -3
    // and -2 would have given 3.
    odd.getInterpolated(-2.5f, 0.0f, re, im);
    EXPECT_EQ(re, 0.0f);
    odd.getInterpolated(-2.0f, 0.0f, re, im);
    EXPECT_EQ(re, 1.0f);

    ImgFreq empty;
    // With nx 0 the condition 0 <= x < -1 holds for no x.
    empty.getInterpolated(0.0f, 0.0f, re, im);
    EXPECT_EQ(re, 0.0f);
}

TEST(ImgFreq, MaxAmplitudeOverEveryStoredBin) {
    // The result has a floor of 1e-8, returned for an empty and for an all-zero spectrum, so it
    // can serve as a divisor.
    EXPECT_EQ(ImgFreq().getMaxAmplitude(), static_cast<float>(1e-8));
    EXPECT_EQ(ImgFreq(4, 4).getMaxAmplitude(), static_cast<float>(1e-8));

    // The extra negative column of an odd width and the last row count.
    ImgFreq f(5, 4);
    f.set(0, 0, 1.0f, 0.0f);
    // The outermost corner of the stored bins, with amplitude sqrt(9 + 16) = 5.
    f.set(-3, 2, 3.0f, -4.0f);
    EXPECT_EQ(f.getMaxAmplitude(), 5.0f);
    f.set(1, 0, 0.0f, 6.0f);
    EXPECT_EQ(f.getMaxAmplitude(), 6.0f);
    ImgFreq tiny(2, 2);
    tiny.set(0, 0, 1e-9f, 0.0f);
    EXPECT_EQ(tiny.getMaxAmplitude(), static_cast<float>(1e-8));
}

TEST(ImgFreq, CopyHoldsTheSameSpectrum) {
    ImgFreq f(5, 3);
    f.set(-3, 1, 1.5f, -2.5f);
    f.set(1, 0, 0.5f, 0.25f);
    f.setSampleRate(16000);
    const ImgFreq copy(f);
    EXPECT_EQ(copy.getType(), OBJ_IMGFREQ);
    EXPECT_EQ(copy.getSampleRate(), 16000);
    EXPECT_EQ(copy.getNx(), 5);
    EXPECT_EQ(copy.getNy(), 3);
    EXPECT_EQ(copy.getCount(), f.getCount());
    // Covers all ten bins, including those never set, so stray values in the copy are noticed too.
    for (int y = 0; y <= 1; y++) {
        for (int x = -3; x <= 1; x++) {
            float re0, im0, re1, im1;
            f.get(x, y, re0, im0);
            copy.get(x, y, re1, im1);
            EXPECT_EQ(re1, re0);
            EXPECT_EQ(im1, im0);
        }
    }
}
