// A sound spectrum mapped to an image spectrum and back with the same mapping gets back
// every bin the path placed, and 0 for each bin it could not place.

#include <gtest/gtest.h>

#include <set>

#include "MappingTestUtil.h"

namespace {

using namespace maptest;

struct TripCase {
    Family family;
    Settings settings;
    // Bins that reach the image spectrum, of the 551 of a 1100-sample sound (a 33 by 33
    // grid): all of 0..2n - 1 for n path points, less one odd bin per point in column 0.
    int placed;
};

TEST(RoundTrip, SoundSpectrumThroughAnImageSpectrumAndBack) {
    const TripCase cases[] = {
        // 16 by 16 path points, 16 of them in column 0.
        {SCANNING, {{"MODE", "Linear"}, {"ALTERNATIVE", "No"}}, 512 - 16},
        {SCANNING, {{"MODE", "Square"}, {"DIRECTION", "Vertical"}}, 512 - 16},
        {ZIGZAG, {{"MODE", "Normal"}}, 512 - 16},
        {ZIGZAG, {{"MODE", "Arbitrary angle"}, {"ANGLE", "20"}, {"DIRECTION", "Inverse"}}, 512 - 16},
        // 33 becomes 32 for Hilbert: the same 16 by 16 path grid.
        {FRACTAL, {{"MODE", "Hilbert"}, {"DIRECTION", "Vertical"}}, 512 - 16},
        // 33 becomes 27 for Peano: 81 points, 9 of them in column 0.
        {FRACTAL, {{"MODE", "Peano"}, {"PEANOMAPPING", "77"}}, 162 - 9},
    };
    const int n = 1100;
    SndFreq source(n);
    for (int k = 0; k <= n / 2; k++) source.set(k, static_cast<float>(k) + 0.25f, -static_cast<float>(k) - 0.5f);

    for (const TripCase& c : cases) {
        std::ostringstream what;
        what << familyName(c.family);
        for (const auto& kv : c.settings) what << " " << kv.first << "=" << kv.second;
        SCOPED_TRACE(what.str());

        AnyMapping there(c.family, MAPPING_SNDFREQ_TO_IMGFREQ);
        applySettings(*there, c.settings);
        ImgFreq image;
        ASSERT_TRUE(there->setInput(0, &source));
        ASSERT_TRUE(there->setOutput(0, &image));
        ASSERT_TRUE(there->run());

        // Which bins reached the image spectrum, told by their distinct values.
        std::set<int> inImage;
        for (int y = 0; y <= image.getNy() / 2; y++)
            for (int x = -((image.getNx() + 1) / 2); x < image.getNx() / 2; x++) {
                float re = 0, im = 0;
                image.get(x, y, re, im);
                if (re != 0.0f || im != 0.0f) {
                    EXPECT_TRUE(inImage.insert(static_cast<int>(re)).second);
                }
            }
        EXPECT_EQ(static_cast<int>(inImage.size()), c.placed);

        AnyMapping back(c.family, MAPPING_IMGFREQ_TO_SNDFREQ);
        applySettings(*back, c.settings);
        SndFreq result;
        ASSERT_TRUE(back->setInput(0, &image));
        ASSERT_TRUE(back->setOutput(0, &result));
        ASSERT_TRUE(back->run());
        EXPECT_EQ(result.getNx(), image.getNx() * image.getNy());

        int restored = 0;
        for (int k = 0; k <= result.getNx() / 2; k++) {
            float re = 0, im = 0, sre = 0, sim = 0;
            result.get(k, re, im);
            source.get(k, sre, sim);
            if (inImage.count(k)) {
                EXPECT_EQ(re, sre) << "bin " << k;
                EXPECT_EQ(im, sim) << "bin " << k;
                restored++;
            } else {
                EXPECT_EQ(re, 0.0f) << "bin " << k;
                EXPECT_EQ(im, 0.0f) << "bin " << k;
            }
        }
        EXPECT_EQ(restored, c.placed);
    }
}

}  // namespace
