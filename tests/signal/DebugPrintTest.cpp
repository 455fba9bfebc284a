#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"

namespace {

std::string printed(const std::function<void()>& print) {
    testing::internal::CaptureStdout();
    print();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

size_t lines(const std::string& s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TEST(DebugPrint, Snd) {
    Snd s(3);
    s.set(0, 0.5f);
    s.set(1, 0.000005f);  // at most 1e-5 prints as 0
    s.set(2, -0.25f);
    EXPECT_EQ(printed([&] { s.debugPrint(); }),
              "Snd: DEBUG - nx=3\n"
              "    [0] = \t        0.5 \n"
              "    [1] = \t          0 \n"
              "    [2] = \t      -0.25 \n"
              "\n\n");
    EXPECT_EQ(printed([] { Snd().debugPrint(); }), "Snd: DEBUG - nx=0\n\n\n");

    const std::string all = printed([] { Snd(1000).debugPrint(); });
    EXPECT_EQ(all.substr(0, 21), "Snd: DEBUG - nx=1000\n");
    EXPECT_EQ(lines(all), 1003u);
    EXPECT_EQ(printed([] { Snd(1001).debugPrint(); }), "Snd: DEBUG ERROR: nx=1001 too big for debug\n");
}

TEST(DebugPrint, SndFreq) {
    SndFreq f(4);
    f.set(0, 0.5f, 0.0f);
    f.set(1, 0.000005f, 0.00002f);  // each part on its own: 0, and the value itself
    f.set(2, -1.0f, 3.0f);
    EXPECT_EQ(printed([&] { f.debugPrint(); }),
              "SndFreq: DEBUG - nfreq=3\n"
              "    [0] = \t        0.5            0\n"
              "    [1] = \t          0        2e-05\n"
              "    [2] = \t         -1            3\n"
              "\n\n");
    EXPECT_EQ(printed([] { SndFreq().debugPrint(); }),
              "SndFreq: DEBUG - nfreq=1\n"
              "    [0] = \t          0            0\n"
              "\n\n");

    EXPECT_EQ(lines(printed([] { SndFreq(998).debugPrint(); })), 503u);  // nfreq 500
    EXPECT_EQ(printed([] { SndFreq(1000).debugPrint(); }), "SndFreq: DEBUG ERROR: nfreq=501 too big for debug\n");
}

TEST(DebugPrint, Img) {
    Img img(3, 2);
    img.set(0, 0, 0.5f);
    img.set(1, 0, -0.25f);
    img.set(2, 0, 0.000005f);  // below 1e-5 prints as 0
    img.set(0, 1, 1.0f);
    img.set(1, 1, 0.123456f);
    img.set(2, 1, -0.00002f);
    EXPECT_EQ(printed([&] { img.debugPrint(); }),
              "Img: DEBUG nx=3  ny=2\n"
              "0.5\t-0.25\t0\t\n"
              "1\t0.1235\t-2e-05\t\n");
    EXPECT_EQ(printed([] { Img().debugPrint(); }), "Img: DEBUG nx=0  ny=0\n");

    EXPECT_EQ(lines(printed([] { Img(5000, 1).debugPrint(); })), 2u);
    EXPECT_EQ(printed([] { Img(5001, 1).debugPrint(); }), "Img: DEBUG ERROR: nx=5001  ny=1 too big for debug\n");
    EXPECT_EQ(printed([] { Img(1, 5001).debugPrint(); }), "Img: DEBUG ERROR: nx=1  ny=5001 too big for debug\n");
}

TEST(DebugPrint, ImgFreq) {
    // Width 3: columns -2..0; rows 0..1.
    ImgFreq f(3, 2);
    f.set(-2, 0, 1.0f, 0.5f);
    f.set(0, 0, 0.0005f, -0.25f);  // below 0.001 prints as 0
    f.set(-1, 1, 0.001f, 123.0f);
    f.set(0, 1, -2.0f, 0.0f);
    EXPECT_EQ(printed([&] { f.debugPrint(); }),
              "ImgFreq: DEBUG nx=3  ny=2\n"
              "(  1 0.5)\t(  0   0)\t(  0 -0.25)\t\n\n"
              "(  0   0)\t(0.001 1.2e+02)\t( -2   0)\t\n\n");
    EXPECT_EQ(printed([] { ImgFreq().debugPrint(); }), "ImgFreq: DEBUG nx=0  ny=0\n\n\n");

    EXPECT_EQ(lines(printed([] { ImgFreq(500, 2).debugPrint(); })), 5u);
    EXPECT_EQ(printed([] { ImgFreq(501, 1).debugPrint(); }),
              "ImgFreq: DEBUG ERROR: nx=501  ny=1 too big for debug\n");
    EXPECT_EQ(printed([] { ImgFreq(2, 501).debugPrint(); }),
              "ImgFreq: DEBUG ERROR: nx=2  ny=501 too big for debug\n");
}
