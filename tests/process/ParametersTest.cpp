/*
 * Checks the keyed parameter list and its typed records without running any process. Each test
 * fills its own Parameters through the add calls, then reads and writes either by key through the
 * list or directly on a record, so stored values can be told apart from the clamped values that
 * reads return. The last two tests trace how a slider position between 0 and 1 turns into a value
 * and back, including the curve exponent and the logarithmic scale.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "process/Parameters.h"

namespace {

// Returns the first record with the key, as the list's own reads do. A missing key throws, so a
// mistyped key fails the test instead of reading a default.
const Par& record(const Parameters& p, const std::string& key) {
    for (const Par& r : p.pars)
        if (r.key == key) return r;
    throw std::runtime_error("no record " + key);
}

Par& record(Parameters& p, const std::string& key) {
    // The cast to const selects the overload above; without it this function would call itself
    // forever. Casting the const away again is valid because p itself is not const.
    return const_cast<Par&>(record(static_cast<const Parameters&>(p), key));
}

}  // namespace

TEST(Parameters, EmptyTitleBecomesTheId) {
    Parameters p("SNDFREQ_FILTER", "");
    EXPECT_EQ(p.getTitle(), "SNDFREQ_FILTER");
    EXPECT_EQ(p.getId(), "SNDFREQ_FILTER");
    Parameters q("SNDFREQ_FILTER", "Filter");
    EXPECT_EQ(q.getTitle(), "Filter");
    EXPECT_FALSE(q.parameterChanged("ANY"));
}

TEST(Parameters, TheFirstRecordWithAKeyDecides) {
    Parameters p("ID", "T");
    p.addReal("K", "real", 0.0f, 1.0f, 0.5f, 0, 0.0f);
    p.addInt("K", "int", 0, 10, 7, 0.0f);
    p.addInt("N", "n", 0, 10, 7, 0.0f);
    p.addInt("N", "n again", 0, 10, 3, 0.0f);
    EXPECT_EQ(p.getInt("K"), 0);  // the first "K" is a real
    EXPECT_FLOAT_EQ(p.getReal("K"), 0.5f);
    EXPECT_EQ(p.getInt("N"), 7);
    EXPECT_EQ(p.getInt("n"), 0);  // keys compare case-sensitively

    // Disabling reaches both records named "N", whereas a read stops at the first. An absent key
    // is ignored.
    p.setEnabled("N", false);
    int disabled = 0;
    for (const Par& r : p.pars) disabled += r.enabled ? 0 : 1;
    EXPECT_EQ(disabled, 2);
    p.setEnabled("ABSENT", false);

    EXPECT_EQ(p.getReal("ABSENT"), 0.0f);
    EXPECT_EQ(p.getString("ABSENT"), "");
    EXPECT_FALSE(p.getBool("ABSENT"));
    EXPECT_EQ(p.getInt("ABSENT"), 0);
}

TEST(Parameters, RecordAddressesSurviveAppending) {
    Parameters p("ID", "T");
    p.addInt("A", "a", 0, 10, 1, 0.0f);
    // Code may hold a pointer to a record while more are added. Storage that moves its elements as
    // it grows, as std::vector does, would break this.
    const Par* first = &p.pars.front();
    for (int i = 0; i < 100; i++) p.addBool("B" + std::to_string(i), "b", true);
    EXPECT_EQ(first, &p.pars.front());
    EXPECT_EQ(first->getInt(), 1);
}

TEST(Par, TypedReadsAndWritesClampAndIgnoreOtherKinds) {
    Parameters p("ID", "T");
    // The default lies above the maximum on purpose, to show where clamping happens.
    p.addIntPresets("P", "presets", "11025|44100", 1000, 50000, 99999);
    p.addRealPresets("R", "real presets", "0.5|1.0", 0.0f, 30.0f, 45.0f);
    p.addChoice("C", "choice", "LowPass|HighPass", "Other");
    p.addBool("B", "bool", true);
    p.addSeparator("", "Column");

    Par& presets = record(p, "P");
    EXPECT_EQ(presets.intValue, 99999);  // stored as given
    EXPECT_EQ(presets.getInt(), 50000);  // read clamped
    presets.setInt(-5);
    EXPECT_EQ(presets.intValue, 1000);

    // Real presets are clamped when added, unlike the integer presets above: 45 is stored as 30.
    EXPECT_FLOAT_EQ(record(p, "R").realValue, 30.0f);

    Par& choice = record(p, "C");
    EXPECT_EQ(choice.getString(), "Other");  // kept although not an option
    choice.setString("Nothing|Like");
    EXPECT_EQ(p.getString("C"), "Nothing|Like");
    // A record without a slider reports the middle position, and the writes of other kinds that
    // follow leave its text alone.
    EXPECT_EQ(choice.getPosition(), 0.5f);
    choice.setPosition(0.1f);
    choice.setInt(3);
    choice.setReal(3.0f);
    choice.setBool(true);
    EXPECT_EQ(choice.getInt(), 0);
    EXPECT_EQ(choice.getReal(), 0.0f);
    EXPECT_FALSE(choice.getBool());
    EXPECT_EQ(choice.getString(), "Nothing|Like");

    Par& b = record(p, "B");
    EXPECT_TRUE(b.getBool());
    b.setBool(false);
    EXPECT_FALSE(p.getBool("B"));
    EXPECT_EQ(b.getString(), "");
    EXPECT_EQ(b.getPosition(), 0.5f);
    EXPECT_EQ(p.pars.back().getKind(), PAR_SEPARATOR);
    EXPECT_EQ(p.pars.back().getLabel(), "Column");
}

TEST(Par, IntegerSliderCurve) {
    Parameters p("ID", "T");
    p.addInt("N", "n", 1, 256, 40, 20.0f);
    Par& n = record(p, "N");
    // The exponent is 2 to the power curve / 10, so 20 gives 4. The position is the fourth root of
    // (40 - 1) / 255; going back, 0.5 gives 1 + 255 * 0.0625 = 16.9375.
    EXPECT_FLOAT_EQ(n.intCurve, 4.0f);
    EXPECT_NEAR(n.getPosition(), 0.62536f, 1e-5);
    n.setPosition(0.5f);
    EXPECT_EQ(n.intValue, 16);  // 16.9375 truncated
    n.setPosition(1.5f);
    EXPECT_EQ(n.intValue, 256);
    n.setPosition(-1.0f);
    EXPECT_EQ(n.intValue, 1);

    // For integers the curve is limited to 0 to 30 before the exponent is taken, so 45 acts as 30
    // and -5 as 0.
    const struct {
        float curve;
        float exponent;
    } curves[] = {{0.0f, 1.0f}, {10.0f, 2.0f}, {30.0f, 8.0f}, {45.0f, 8.0f}, {-5.0f, 1.0f}};
    for (const auto& c : curves) {
        Parameters q("ID", "T");
        q.addInt("N", "n", 0, 10, 5, c.curve);
        EXPECT_FLOAT_EQ(q.pars.front().intCurve, c.exponent) << c.curve;
    }
}

TEST(Par, RealSliderScales) {
    Parameters p("ID", "T");
    p.addReal("L", "log", 0.01f, 10000.0f, 1.0f, 1, -10.0f);
    p.addReal("Z", "log from zero", 0.0f, 1.0f, 0.0f, 1, 0.0f);
    p.addReal("N", "log below the floor", -3.0f, 0.0f, 0.5f, 1, 0.0f);
    p.addReal("LIN", "linear", -2.0f, 2.0f, 1.0f, 0, 0.0f);
    p.addReal("C", "curved", 0.0f, 1.0f, 0.25f, 0, 20.0f);

    Par& l = record(p, "L");
    // Real records accept a negative curve: -10 gives an exponent of 0.5. On the log scale 1.0
    // lies 2 of 6 decades up, and (1/3) squared is 1/9. Back from 1/3, the root 0.57735 times 6
    // decades above 0.01 gives about 29.114.
    EXPECT_FLOAT_EQ(l.realCurve, 0.5f);
    EXPECT_NEAR(l.getPosition(), 1.0f / 9.0f, 1e-5);
    l.setPosition(1.0f / 3.0f);
    EXPECT_NEAR(l.realValue, 29.114f, 1e-3);

    const Par& z = record(p, "Z");
    // A logarithm needs a positive bound, so a minimum of 0 is raised to 1e-10 and the default of
    // 0 rises with it.
    EXPECT_EQ(z.realMin, static_cast<float>(1e-10));
    EXPECT_NEAR(z.realMin, 1.0000000134e-10, 1e-18);
    EXPECT_EQ(z.realValue, z.realMin);
    // Both bounds below the floor are raised to it, the maximum as well, and the default is
    // clamped into the raised bounds.
    const Par& below = record(p, "N");
    EXPECT_EQ(below.realMax, z.realMin);
    EXPECT_EQ(below.realMin, z.realMin);
    EXPECT_EQ(below.realValue, z.realMin);

    Par& lin = record(p, "LIN");
    EXPECT_FLOAT_EQ(lin.getPosition(), 0.75f);
    lin.setPosition(0.25f);
    EXPECT_FLOAT_EQ(lin.realValue, -1.0f);
    EXPECT_EQ(lin.realMin, -2.0f);  // a linear record keeps its bounds

    Par& c = record(p, "C");
    EXPECT_FLOAT_EQ(c.realCurve, 4.0f);
    // With exponent 4 the position is the fourth root of the value, and 0.5 to the fourth power
    // gives 0.0625 on the way back.
    EXPECT_FLOAT_EQ(c.getPosition(), std::sqrt(std::sqrt(0.25f)));
    c.setPosition(0.5f);
    EXPECT_FLOAT_EQ(c.realValue, 0.0625f);
    c.setReal(7.0f);
    EXPECT_EQ(c.getReal(), 1.0f);
}
