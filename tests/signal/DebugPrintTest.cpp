/*
 * Checks the text that the debugPrint methods of the four signal containers write to stdout. The
 * first test compares whole printouts, covering small values that print as 0, empty containers and
 * sizes just over the limit, which give a single error line. The second takes containers exactly
 * at the limit and checks only the heading and the number of lines. Both run each case through a
 * helper that captures stdout while a stored callback prints.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"

namespace {

// Googletest allows one stdout capture at a time, so the callback must not start another.
std::string printed(const std::function<void()>& print) {
    testing::internal::CaptureStdout();
    print();
    // Text still in the stdio buffer has to reach the capture before it is read back.
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

size_t lines(const std::string& s) {
    return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

TEST(DebugPrint, EveryContainerPrintsItsValues) {
    Snd snd(3);
    snd.set(0, 0.5f);
    snd.set(1, 0.000005f);  // at most 1e-5 prints as 0
    snd.set(2, -0.25f);
    // Length 4 gives 4 / 2 + 1 = 3 bins, the nfreq in the expected heading.
    SndFreq sndFreq(4);
    sndFreq.set(0, 0.5f, 0.0f);
    sndFreq.set(1, 0.000005f, 0.00002f);  // each part on its own: 0, and the value itself
    sndFreq.set(2, -1.0f, 3.0f);
    Img img(3, 2);
    img.set(0, 0, 0.5f);
    img.set(1, 0, -0.25f);
    img.set(2, 0, 0.000005f);  // below 1e-5 prints as 0
    img.set(0, 1, 1.0f);
    // Shows the rounding to four significant digits: 0.1235.
    img.set(1, 1, 0.123456f);
    // The cutoff goes by magnitude, so this negative value still prints, as -2e-05.
    img.set(2, 1, -0.00002f);
    // Width 3: columns -2..0; rows 0..1.
    ImgFreq imgFreq(3, 2);
    // Bin (-2, 1) is never set and is expected to print as zeros.
    imgFreq.set(-2, 0, 1.0f, 0.5f);
    imgFreq.set(0, 0, 0.0005f, -0.25f);  // below 0.001 prints as 0
    imgFreq.set(-1, 0, 0.0f, 0.0009f);    // each part on its own
    // 0.001 sits on the cutoff and is kept; 123 at two significant digits becomes 1.2e+02.
    imgFreq.set(-1, 1, 0.001f, 123.0f);
    imgFreq.set(0, 1, -2.0f, 0.0f);

    struct Printout {
        const char* name;
        std::function<void()> print;
        std::string want;
    };
    // Some callbacks hold references to the containers above, so they must run within this test.
    const std::vector<Printout> cases = {
        {"Snd", [&] { snd.debugPrint(); },
         "Snd: DEBUG - nx=3\n"
         "    [0] = \t        0.5 \n"
         "    [1] = \t          0 \n"
         "    [2] = \t      -0.25 \n"
         "\n\n"},
        {"empty Snd", [] { Snd().debugPrint(); }, "Snd: DEBUG - nx=0\n\n\n"},
        {"Snd of 1001", [] { Snd(1001).debugPrint(); }, "Snd: DEBUG ERROR: nx=1001 too big for debug\n"},
        {"SndFreq", [&] { sndFreq.debugPrint(); },
         "SndFreq: DEBUG - nfreq=3\n"
         "    [0] = \t        0.5            0\n"
         "    [1] = \t          0        2e-05\n"
         "    [2] = \t         -1            3\n"
         "\n\n"},
        {"empty SndFreq", [] { SndFreq().debugPrint(); },
         "SndFreq: DEBUG - nfreq=1\n"
         "    [0] = \t          0            0\n"
         "\n\n"},
        {"SndFreq of nfreq 501", [] { SndFreq(1000).debugPrint(); },
         "SndFreq: DEBUG ERROR: nfreq=501 too big for debug\n"},
        {"Img", [&] { img.debugPrint(); },
         "Img: DEBUG nx=3  ny=2\n"
         "0.5\t-0.25\t0\t\n"
         "1\t0.1235\t-2e-05\t\n"},
        {"empty Img", [] { Img().debugPrint(); }, "Img: DEBUG nx=0  ny=0\n"},
        {"Img 5001 wide", [] { Img(5001, 1).debugPrint(); }, "Img: DEBUG ERROR: nx=5001  ny=1 too big for debug\n"},
        {"Img 5001 high", [] { Img(1, 5001).debugPrint(); }, "Img: DEBUG ERROR: nx=1  ny=5001 too big for debug\n"},
        {"ImgFreq", [&] { imgFreq.debugPrint(); },
         "ImgFreq: DEBUG nx=3  ny=2\n"
         "(  1 0.5)\t(  0   0)\t(  0 -0.25)\t\n\n"
         "(  0   0)\t(0.001 1.2e+02)\t( -2   0)\t\n\n"},
        {"empty ImgFreq", [] { ImgFreq().debugPrint(); }, "ImgFreq: DEBUG nx=0  ny=0\n\n\n"},
        {"ImgFreq 501 wide", [] { ImgFreq(501, 1).debugPrint(); },
         "ImgFreq: DEBUG ERROR: nx=501  ny=1 too big for debug\n"},
        {"ImgFreq 501 high", [] { ImgFreq(2, 501).debugPrint(); },
         "ImgFreq: DEBUG ERROR: nx=2  ny=501 too big for debug\n"},
    };
    for (const Printout& c : cases) EXPECT_EQ(printed(c.print), c.want) << c.name;
}

TEST(DebugPrint, ContainersAtTheSizeLimitPrintInFull) {
    struct AtLimit {
        const char* name;
        std::function<void()> print;
        std::string heading;
        size_t lines;
    };
    // Sound printouts end in two extra newlines: 1 + 1000 + 2 = 1003, and 998 / 2 + 1 = 500 bins
    // give 503. The spectrum image has 2 / 2 + 1 = 2 rows of two newlines each, plus the heading:
    // 5.
    const std::vector<AtLimit> cases = {
        {"Snd of 1000", [] { Snd(1000).debugPrint(); }, "Snd: DEBUG - nx=1000\n", 1003},
        {"SndFreq of nfreq 500", [] { SndFreq(998).debugPrint(); }, "SndFreq: DEBUG - nfreq=500\n", 503},
        {"Img 5000 wide", [] { Img(5000, 1).debugPrint(); }, "Img: DEBUG nx=5000  ny=1\n", 2},
        {"ImgFreq 500 wide", [] { ImgFreq(500, 2).debugPrint(); }, "ImgFreq: DEBUG nx=500  ny=2\n", 5},
    };
    for (const AtLimit& c : cases) {
        const std::string all = printed(c.print);
        // Output shorter than the heading yields a shorter substring, so the comparison fails
        // without throwing.
        EXPECT_EQ(all.substr(0, c.heading.size()), c.heading) << c.name;
        EXPECT_EQ(lines(all), c.lines) << c.name;
    }
}
