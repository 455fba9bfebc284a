// The worked visiting orders of the three path families, each driven through the ordinary
// process interface in every mode that can hold its grid: image to sound always, the two
// sound directions for square grids, and the spectrum directions (on a path grid of half
// the spectrum's size) where the curve covers that grid.

#include <gtest/gtest.h>

#include "MappingTestUtil.h"

namespace {

using namespace maptest;

struct OrderCase {
    Family family;
    Settings settings;
    int nx;
    int ny;
    const char* order;
    // False where the spectrum modes cannot reproduce the grid (a Peano side is a power
    // of 3, never half of one).
    bool spectrum;
};

const Settings LINEAR_H_YES = {{"MODE", "Linear"}, {"DIRECTION", "Horizontal"}, {"ALTERNATIVE", "Yes"}};
const Settings LINEAR_H_NO = {{"MODE", "Linear"}, {"DIRECTION", "Horizontal"}, {"ALTERNATIVE", "No"}};
const Settings LINEAR_V_YES = {{"MODE", "Linear"}, {"DIRECTION", "Vertical"}, {"ALTERNATIVE", "Yes"}};
const Settings SQUARE_H_YES = {{"MODE", "Square"}, {"DIRECTION", "Horizontal"}, {"ALTERNATIVE", "Yes"}};
const Settings SQUARE_H_NO = {{"MODE", "Square"}, {"DIRECTION", "Horizontal"}, {"ALTERNATIVE", "No"}};
const Settings SQUARE_V_YES = {{"MODE", "Square"}, {"DIRECTION", "Vertical"}, {"ALTERNATIVE", "Yes"}};

const Settings DIAG_N_YES = {{"MODE", "Normal"}, {"DIRECTION", "Normal"}, {"ALTERNATIVE", "Yes"}};
const Settings DIAG_N_NO = {{"MODE", "Normal"}, {"DIRECTION", "Normal"}, {"ALTERNATIVE", "No"}};
const Settings DIAG_I_YES = {{"MODE", "Normal"}, {"DIRECTION", "Inverse"}, {"ALTERNATIVE", "Yes"}};
Settings angle(const char* direction, const char* alternative, const char* degrees) {
    return {{"MODE", "Arbitrary angle"}, {"DIRECTION", direction}, {"ALTERNATIVE", alternative},
            {"ANGLE", degrees}};
}

Settings hilbert(const char* direction) {
    return {{"MODE", "Hilbert"}, {"DIRECTION", direction}};
}
Settings peano(const char* direction, const char* bits) {
    return {{"MODE", "Peano"}, {"DIRECTION", direction}, {"PEANOMAPPING", bits}};
}

const char* PEANO_9 =
    "0,0 0,1 0,2 1,2 1,1 1,0 2,0 2,1 2,2 2,3 2,4 2,5 1,5 1,4 1,3 0,3 0,4 "
    "0,5 0,6 0,7 0,8 1,8 1,7 1,6 2,6 2,7 2,8 3,8 3,7 3,6 4,6 4,7 4,8 5,8 "
    "5,7 5,6 5,5 5,4 5,3 4,3 4,4 4,5 3,5 3,4 3,3 3,2 3,1 3,0 4,0 4,1 4,2 "
    "5,2 5,1 5,0 6,0 6,1 6,2 7,2 7,1 7,0 8,0 8,1 8,2 8,3 8,4 8,5 7,5 7,4 "
    "7,3 6,3 6,4 6,5 6,6 6,7 6,8 7,8 7,7 7,6 8,6 8,7 8,8";
// Bit 0 turns only the first sub-square around.
const char* PEANO_9_BIT0 =
    "0,0 1,0 2,0 2,1 1,1 0,1 0,2 1,2 2,2 2,3 2,4 2,5 1,5 1,4 1,3 0,3 0,4 "
    "0,5 0,6 0,7 0,8 1,8 1,7 1,6 2,6 2,7 2,8 3,8 3,7 3,6 4,6 4,7 4,8 5,8 "
    "5,7 5,6 5,5 5,4 5,3 4,3 4,4 4,5 3,5 3,4 3,3 3,2 3,1 3,0 4,0 4,1 4,2 "
    "5,2 5,1 5,0 6,0 6,1 6,2 7,2 7,1 7,0 8,0 8,1 8,2 8,3 8,4 8,5 7,5 7,4 "
    "7,3 6,3 6,4 6,5 6,6 6,7 6,8 7,8 7,7 7,6 8,6 8,7 8,8";
// Bit 1 turns only the second.
const char* PEANO_9_BIT1 =
    "0,0 0,1 0,2 1,2 1,1 1,0 2,0 2,1 2,2 2,3 1,3 0,3 0,4 1,4 2,4 2,5 1,5 "
    "0,5 0,6 0,7 0,8 1,8 1,7 1,6 2,6 2,7 2,8 3,8 3,7 3,6 4,6 4,7 4,8 5,8 "
    "5,7 5,6 5,5 5,4 5,3 4,3 4,4 4,5 3,5 3,4 3,3 3,2 3,1 3,0 4,0 4,1 4,2 "
    "5,2 5,1 5,0 6,0 6,1 6,2 7,2 7,1 7,0 8,0 8,1 8,2 8,3 8,4 8,5 7,5 7,4 "
    "7,3 6,3 6,4 6,5 6,6 6,7 6,8 7,8 7,7 7,6 8,6 8,7 8,8";

const OrderCase CASES[] = {
    // Scanning.
    {SCANNING, LINEAR_H_YES, 3, 2, "0,0 1,0 2,0 2,1 1,1 0,1", true},
    {SCANNING, LINEAR_H_NO, 3, 2, "0,0 1,0 2,0 0,1 1,1 2,1", true},
    {SCANNING, LINEAR_V_YES, 3, 2, "0,0 0,1 1,1 1,0 2,0 2,1", true},
    {SCANNING, SQUARE_H_YES, 3, 3, "0,0 0,1 1,1 1,0 2,0 2,1 2,2 1,2 0,2", true},
    {SCANNING, SQUARE_H_NO, 3, 3, "0,0 1,0 1,1 0,1 2,0 2,1 2,2 1,2 0,2", true},
    {SCANNING, SQUARE_V_YES, 3, 3, "0,0 1,0 1,1 0,1 0,2 1,2 2,2 2,1 2,0", true},
    {SCANNING, SQUARE_H_YES, 4, 2, "0,0 0,1 1,1 1,0 2,0 2,1 3,1 3,0", true},
    {SCANNING, SQUARE_H_YES, 2, 4, "0,0 0,1 1,1 1,0 1,2 0,2 0,3 1,3", true},
    {SCANNING, SQUARE_H_YES, 1, 1, "0,0", true},
    // Texts other than the second option count as the first: linear, horizontal, no
    // alternation.
    {SCANNING, {{"MODE", "square"}, {"DIRECTION", "vertical"}, {"ALTERNATIVE", "yes"}}, 3, 2,
     "0,0 1,0 2,0 0,1 1,1 2,1", true},

    // Zigzag, diagonal walk.
    {ZIGZAG, DIAG_N_YES, 3, 3, "0,0 1,0 0,1 0,2 1,1 2,0 2,1 1,2 2,2", true},
    {ZIGZAG, DIAG_N_NO, 3, 3, "0,0 1,0 0,1 2,0 1,1 0,2 2,1 1,2 2,2", true},
    {ZIGZAG, DIAG_I_YES, 3, 3, "0,0 0,1 1,0 2,0 1,1 0,2 1,2 2,1 2,2", true},
    {ZIGZAG, DIAG_N_YES, 4, 2, "0,0 1,0 0,1 1,1 2,0 3,0 2,1 3,1", true},
    {ZIGZAG, DIAG_N_YES, 2, 4, "0,0 1,0 0,1 0,2 1,1 1,2 0,3 1,3", true},
    {ZIGZAG, DIAG_N_YES, 1, 1, "0,0", true},
    // Zigzag, angle walk; 0 and 90 are walked as 0.001 and 89.999.
    {ZIGZAG, angle("Normal", "Yes", "30"), 4, 3, "0,0 0,1 0,2 1,1 1,0 2,0 2,1 1,2 2,2 3,1 3,0 3,2", true},
    {ZIGZAG, angle("Inverse", "Yes", "30"), 4, 3, "0,1 0,0 1,0 1,1 0,2 1,2 2,1 2,0 3,0 3,1 2,2 3,2", true},
    {ZIGZAG, angle("Normal", "Yes", "60"), 3, 4, "0,0 1,0 2,0 1,1 0,1 0,2 1,2 2,1 2,2 1,3 0,3 2,3", true},
    {ZIGZAG, angle("Normal", "Yes", "0"), 3, 2, "0,0 0,1 1,1 1,0 2,0 2,1", true},
    {ZIGZAG, angle("Normal", "Yes", "90"), 3, 2, "0,0 1,0 2,0 2,1 1,1 0,1", true},
    // At 45 degrees the lines are the anti-diagonals, each in the sense opposite to the
    // diagonal walk's (whose empty first iteration has already turned the flag).
    {ZIGZAG, angle("Normal", "Yes", "45"), 3, 3, "0,0 0,1 1,0 2,0 1,1 0,2 1,2 2,1 2,2", true},
    {ZIGZAG, angle("Normal", "No", "45"), 3, 3, "0,0 1,0 0,1 2,0 1,1 0,2 2,1 1,2 2,2", true},
    // Any "MODE" but "Normal" is the angle walk, any "DIRECTION" but "Normal" reversed.
    {ZIGZAG, {{"MODE", "normal"}, {"DIRECTION", "Normal"}, {"ALTERNATIVE", "Yes"}, {"ANGLE", "90"}}, 3, 2,
     "0,0 1,0 2,0 2,1 1,1 0,1", true},
    {ZIGZAG, {{"MODE", "Normal"}, {"DIRECTION", "normal"}, {"ALTERNATIVE", "Yes"}}, 3, 3,
     "0,0 0,1 1,0 2,0 1,1 0,2 1,2 2,1 2,2", true},

    // Fractal.
    {FRACTAL, hilbert("Horizontal"), 2, 2, "0,0 1,0 1,1 0,1", true},
    {FRACTAL, hilbert("Vertical"), 2, 2, "0,0 0,1 1,1 1,0", true},
    {FRACTAL, hilbert("Horizontal"), 4, 4, "0,0 0,1 1,1 1,0 2,0 3,0 3,1 2,1 2,2 3,2 3,3 2,3 1,3 1,2 0,2 0,3", true},
    {FRACTAL, hilbert("Vertical"), 4, 4, "0,0 1,0 1,1 0,1 0,2 0,3 1,3 1,2 2,2 2,3 3,3 3,2 3,1 2,1 2,0 3,0", true},
    {FRACTAL, hilbert("Horizontal"), 1, 1, "0,0", true},
    {FRACTAL, peano("Horizontal", "0"), 3, 3, "0,0 0,1 0,2 1,2 1,1 1,0 2,0 2,1 2,2", false},
    // At a side of 3 the sub-squares are single points, so the bits change nothing.
    {FRACTAL, peano("Horizontal", "511"), 3, 3, "0,0 0,1 0,2 1,2 1,1 1,0 2,0 2,1 2,2", false},
    {FRACTAL, peano("Vertical", "0"), 3, 3, "0,0 1,0 2,0 2,1 1,1 0,1 0,2 1,2 2,2", false},
    {FRACTAL, peano("Horizontal", "0"), 9, 9, PEANO_9, false},
    {FRACTAL, peano("Horizontal", "1"), 9, 9, PEANO_9_BIT0, false},
    {FRACTAL, peano("Horizontal", "2"), 9, 9, PEANO_9_BIT1, false},
    // Any "MODE" but "Hilbert" is the Peano curve.
    {FRACTAL, {{"MODE", "hilbert"}, {"DIRECTION", "Horizontal"}}, 3, 3, "0,0 0,1 0,2 1,2 1,1 1,0 2,0 2,1 2,2",
     false},
};

TEST(PathOrder, WorkedOrdersInEveryMode) {
    for (const OrderCase& c : CASES) {
        std::ostringstream what;
        what << familyName(c.family) << " " << c.nx << "x" << c.ny;
        for (const auto& kv : c.settings) what << " " << kv.first << "=" << kv.second;
        SCOPED_TRACE(what.str());
        {
            SCOPED_TRACE("image to sound");
            AnyMapping m(c.family, MAPPING_IMG_TO_SND);
            applySettings(*m, c.settings);
            EXPECT_EQ(format(walkImage(*m, c.nx, c.ny)), c.order);
        }
        if (c.nx == c.ny) {
            SCOPED_TRACE("sound to image");
            AnyMapping m(c.family, MAPPING_SND_TO_IMG);
            applySettings(*m, c.settings);
            EXPECT_EQ(format(walkSound(*m, c.nx)), c.order);
        }
        if (c.spectrum) {
            SCOPED_TRACE("image spectrum to sound spectrum");
            AnyMapping m(c.family, MAPPING_IMGFREQ_TO_SNDFREQ);
            applySettings(*m, c.settings);
            EXPECT_EQ(format(walkImageSpectrum(*m, c.nx, c.ny)), c.order);
        }
        if (c.spectrum && c.nx == c.ny) {
            SCOPED_TRACE("sound spectrum to image spectrum");
            AnyMapping m(c.family, MAPPING_SNDFREQ_TO_IMGFREQ);
            applySettings(*m, c.settings);
            EXPECT_EQ(format(walkSoundSpectrum(*m, c.nx)), c.order);
        }
    }
}

}  // namespace
