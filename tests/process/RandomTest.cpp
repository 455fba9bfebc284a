#include <gtest/gtest.h>

#include <cmath>

#include "process/Numeric.h"
#include "process/Random.h"

TEST(Random, SeedZeroGivesTheKnownStateAndDraws) {
    Random r(0);
    EXPECT_EQ(r.lcg, 2802067423u);
    EXPECT_EQ(r.s1, 270562824u);
    EXPECT_EQ(r.s2, 1711086799u);
    EXPECT_EQ(r.s3, 1378019795u);
    EXPECT_EQ(r.next(), 2535849956u);
    EXPECT_EQ(r.next(), 2929577891u);
    EXPECT_EQ(r.next(), 2409426417u);
}

TEST(Random, AllZeroStateStepsOnlyTheCongruentialWordAndTheConstant) {
    Random r(0);
    r.lcg = r.s1 = r.s2 = r.s3 = 0;
    EXPECT_EQ(r.next(), 809041936u);
    EXPECT_EQ(r.lcg, 12345u);
    EXPECT_EQ(r.s1, 0u);
    EXPECT_EQ(r.s2, 0u);
    EXPECT_EQ(r.s3, 16u);
}

// A generator whose next draw is a chosen value: with three registers at 0 the result is
// the rotated congruential word XOR 16, so pick the lcg word that the step maps onto it.
static Random drawing(uint32_t value) {
    Random r(0);
    const uint32_t wanted = value ^ 16u;                          // undo the s3 constant
    const uint32_t lcgAfter = (wanted << 16) | (wanted >> 16);    // undo the rotation
    // Invert lcg' = lcg * a + c modulo 2^32 with the inverse of the odd multiplier.
    uint32_t inv = 1103515245u;
    for (int i = 0; i < 5; i++) inv *= 2u - 1103515245u * inv;
    r.lcg = (lcgAfter - 12345u) * inv;
    r.s1 = r.s2 = r.s3 = 0;
    return r;
}

TEST(Random, UniformEndPoints) {
    struct Case {
        uint32_t draw;
        float uniform;
        float uniformSigned;
    };
    const Case cases[] = {
        {0u, 0.0f, -1.0f},
        {4294967167u, 0.99999994f, static_cast<float>(4294967167.0 * 4.660615075301634e-10 - 1.0)},
        {4294967168u, 1.0f, static_cast<float>(4294967168.0 * 4.660615075301634e-10 - 1.0)},
        {4294967295u, 1.0f, 1.0017189f},
    };
    for (const Case& c : cases) {
        Random a = drawing(c.draw);
        Random b = drawing(c.draw);
        EXPECT_EQ(a.uniform(), c.uniform) << c.draw;
        EXPECT_FLOAT_EQ(b.uniformSigned(), c.uniformSigned) << c.draw;
    }
    // The signed draw turns positive only from 2145639543 on: the factor is above 2^-31.
    EXPECT_LT(drawing(2145639542u).uniformSigned(), 0.0f);
    EXPECT_GT(drawing(2145639543u).uniformSigned(), 0.0f);
}

TEST(Random, ClockSeededInstancesDifferByAddress) {
    Random a;
    Random b;
    EXPECT_NE(a.next(), b.next());
}

TEST(Numeric, ClampTestsTheLowerBoundFirst) {
    EXPECT_EQ(clampValue(5, 0, 3), 3);
    EXPECT_EQ(clampValue(-1, 0, 3), 0);
    EXPECT_EQ(clampValue(2, 0, 3), 2);
    EXPECT_EQ(clampValue(-1, 3, 0), 3);
    EXPECT_EQ(clampValue(5, 3, 0), 0);
    EXPECT_EQ(clampValue(1.5f, 0.0f, 1.0f), 1.0f);
    EXPECT_TRUE(std::isnan(clampValue(NAN, 0.0f, 1.0f)));
    EXPECT_EQ(imin(4, 4), 4);
    EXPECT_EQ(imax(4, 4), 4);
    EXPECT_EQ(imin(-2, 7), -2);
    EXPECT_EQ(imax(-2, 7), 7);
    int i = 1, j = 2;
    swapValues(i, j);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(j, 1);
    float f = 1.5f, g = -2.5f;
    swapValues(f, g);
    EXPECT_EQ(f, -2.5f);
    EXPECT_EQ(g, 1.5f);
}
