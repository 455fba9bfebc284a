/*
 * Pins down the edges of the two sample containers: reads outside the range give zero, writes
 * there are dropped, and sizes of zero stay usable. It also fixes how SndFreq counts its storage,
 * treats bin 0 and finds its maximum, and that copyFrom works from an object holding nothing.
 */
#include <gtest/gtest.h>

#include "signal/Snd.h"
#include "signal/SndFreq.h"

TEST(Snd, BoundedAccessAndResize) {
    Snd s;
    EXPECT_EQ(s.getType(), OBJ_SND);
    EXPECT_EQ(s.getNx(), 0);
    EXPECT_EQ(s.getSampleRate(), 44100);
    s.set(0, 1.0f);
    EXPECT_EQ(s.get(0), 0.0f);

    s.setNx(3);
    s.set(0, 0.5f);
    s.set(2, -0.5f);
    s.set(3, 9.0f);
    s.set(-1, 9.0f);
    EXPECT_EQ(s.get(0), 0.5f);
    EXPECT_EQ(s.get(2), -0.5f);
    EXPECT_EQ(s.get(3), 0.0f);
    EXPECT_EQ(s.get(-1), 0.0f);
    EXPECT_EQ(s.getCount(), 3);

    s.setNx(3);  // a resize starts from silence
    EXPECT_EQ(s.get(0), 0.0f);
    s.setNx(0);
    EXPECT_EQ(s.getNx(), 0);
    EXPECT_EQ(s.getCount(), 0);
    EXPECT_EQ(s.get(0), 0.0f);
}

TEST(SndFreq, BinsAndTheUnstoredImaginaryPartOfBinZero) {
    SndFreq f;
    EXPECT_EQ(f.getType(), OBJ_SNDFREQ);
    EXPECT_EQ(f.getCount(), 2);
    f.setNx(5);
    EXPECT_EQ(f.getNfreq(), 3);
    // The count is nx plus two in both checks: 0 gives 2 and 5 gives 7, one more than three bins
    // of two floats need.
    EXPECT_EQ(f.getCount(), 7);

    f.set(0, 1.0f, 7.0f);
    f.add(0, 0.5f, 7.0f);
    f.set(2, 0.25f, -0.75f);
    f.add(2, 0.25f, 0.25f);
    f.set(3, 9.0f, 9.0f);
    f.set(-1, 9.0f, 9.0f);
    f.add(3, 9.0f, 9.0f);

    float re, im;
    f.get(0, re, im);
    EXPECT_EQ(re, 1.5f);
    EXPECT_EQ(im, 0.0f);
    f.get(2, re, im);
    EXPECT_EQ(re, 0.5f);
    EXPECT_EQ(im, -0.5f);
    f.get(3, re, im);
    EXPECT_EQ(re, 0.0f);
    EXPECT_EQ(im, 0.0f);
    f.get(-1, re, im);
    EXPECT_EQ(re, 0.0f);
    EXPECT_EQ(im, 0.0f);
}

TEST(SndFreq, MaxAmplitudeSkipsTheLastBinAndHasAFloor) {
    SndFreq f(4);
    EXPECT_EQ(f.getMaxAmplitude(), static_cast<float>(1e-8));
    // A 3-4-5 triangle, so the amplitude comes out as exactly 5.
    f.set(1, 3.0f, 4.0f);
    f.set(2, 100.0f, 0.0f);  // the last bin, not visited
    EXPECT_EQ(f.getMaxAmplitude(), 5.0f);

    // Bin 0 is also the last bin at these sizes, so even an amplitude of 10 is passed over and the
    // floor is returned.
    for (int n : {0, 1}) {
        SndFreq g(n);
        g.set(0, 10.0f, 0.0f);
        EXPECT_EQ(g.getMaxAmplitude(), static_cast<float>(1e-8)) << n;
    }
}

TEST(Object, CopyFromAnEmptyObject) {
    SndFreq src(4);
    src.allocate(0);
    src.setSampleRate(8000);
    SndFreq dst(16);
    dst.copyFrom(src);
    EXPECT_EQ(dst.getCount(), 0);
    EXPECT_EQ(dst.getSampleRate(), 8000);
    EXPECT_EQ(dst.getType(), OBJ_SNDFREQ);
}
