// Parameter lists of the sound-spectrum effects and of the image amplitude/phase twin.

#include "ParameterTable.h"

#include "effects/AmplitudePhaseI.h"
#include "effects/AmplitudePhaseS.h"
#include "effects/Constants.h"
#include "effects/FilterS.h"
#include "effects/PhaseChangeS.h"
#include "effects/TranslateS.h"

using paramtable::ParameterCase;
using paramtable::Record;

namespace {

// Builds, as plain data, what is expected of five effect processes: their ids, slot types,
// parameter records and the records shown after each change of a setting. Each builder returns a
// ParameterCase by value, and the instantiation at the end hands the results to the ParameterTable
// tests. The steps of a case are ordered and cumulative: a step names one record, its new text and
// the keys then shown, with the earlier steps still in force. Moving or dropping a step can
// therefore change what the later ones must expect.
ParameterCase filterS() {
    ParameterCase c;
    c.name = "FilterS";
    c.make = paramtable::make<FilterS>;
    c.id = "SNDFREQ_FILTER";
    c.title = "Filter";
    c.inputType = OBJ_SNDFREQ;
    c.outputType = OBJ_SNDFREQ;
    c.records = {
        Record::choice("TYPE", "Type", "LowPass|HighPass|BandPass|BandStop|Comb|PADFilter",
                       "LowPass"),
        Record::real("FREQ1", "Frequency (Hz)", 0.01, 22050, 1000, 0, 20),
        Record::real("FREQ2", "Frequency (Hz)", 0.01, 22050, 2000, 0, 20),
        Record::real("SMOOTH", "Smooth (Hz)", 0.01, 10000, 1, 1, -10),
        Record::real("STRENGTH", "Strength", 0.5, 50, 1, 1, 0),
        Record::real("PHASE", "Phase", -PI, PI, 0, 0, 0),
        Record::real("STRETCH", "Stretch", -2, 2, 0, 0, 0),
        Record::real("BANDWIDTH", "Bandwidth (cents)", 0.1, 250, 30, 1, -10),
        Record::integer("NHARMONICS", "Number of harmonics(overtones)", 1, 256, 40, 20),
        Record::boolean("GAUSS", "Gauss mode", true),
    };
    c.shownAfterConstruction = {"TYPE", "FREQ1", "SMOOTH"};
    // The GAUSS step relies on PADFilter still being chosen, so it has to follow that step
    // directly. "CombPass" contains both "Comb" and "Pass", and its list is the union of the
    // low-pass and comb lists; FREQ2 stays out because "Band" is not in the text. The last step
    // returns to LowPass and expects the list seen after construction, so nothing may linger from
    // the types in between.
    c.steps = {
        {"TYPE", "HighPass", {"TYPE", "FREQ1", "SMOOTH"}},
        {"TYPE", "BandPass", {"TYPE", "FREQ1", "FREQ2", "SMOOTH"}},
        {"TYPE", "BandStop", {"TYPE", "FREQ1", "FREQ2", "SMOOTH"}},
        {"TYPE", "Comb", {"TYPE", "FREQ1", "STRENGTH", "PHASE", "STRETCH"}},
        {"TYPE", "PADFilter", {"TYPE", "FREQ1", "BANDWIDTH", "NHARMONICS", "GAUSS"}},
        {"GAUSS", "false", {"TYPE", "FREQ1", "BANDWIDTH", "NHARMONICS", "GAUSS"}},
        // The rules look for substrings, so texts outside the options still show records.
        {"TYPE", "CombPass", {"TYPE", "FREQ1", "SMOOTH", "STRENGTH", "PHASE", "STRETCH"}},
        {"TYPE", "Other", {"TYPE", "FREQ1"}},
        {"TYPE", "LowPass", {"TYPE", "FREQ1", "SMOOTH"}},
    };
    c.selectors = {"TYPE"};
    return c;
}

// The two twins differ only in id, title, slot type and the ranges of the three exponents.
ParameterCase amplitudePhase(bool image) {
    // Whatever below does not depend on the flag is shared, so an edit to the common records or
    // steps changes the expectation for both twins at once.
    ParameterCase c;
    c.name = image ? "AmplitudePhaseI" : "AmplitudePhaseS";
    c.make = image ? paramtable::make<AmplitudePhaseI> : paramtable::make<AmplitudePhaseS>;
    c.id = image ? "IMGFREQ_FILTER" : "SNDFREQ_AMPPHASE";
    c.title = image ? "Filter" : "Amplitude/Phase modifier";
    c.inputType = image ? OBJ_IMGFREQ : OBJ_SNDFREQ;
    // Copied from the line above, so that one has to be set first.
    c.outputType = c.inputType;
    // These bounds go to POWER, AMPPOWER and PHASEMUL: 0.3 to 3 for the image twin, 0.1 to 10 for
    // the sound twin. THDB keeps its own range of -80 to 0 in both.
    const double lo = image ? 0.3 : 0.1;
    const double hi = image ? 3 : 10;
    c.records = {
        Record::choice("TYPE", "Type", "Power|AmplitudePhase|Amp1|Threshold", "Power"),
        Record::real("POWER", "Power", lo, hi, 1, 1, 0),
        Record::real("AMPPOWER", "Amplitude Power", lo, hi, 1, 1, 0),
        Record::real("PHASEMUL", "Phase Multiplier", lo, hi, 1, 1, 0),
        Record::real("THDB", "Threshold (dB)", -80, 0, -20, 0, 0),
        Record::boolean("THUP", "Upper Mode", false),
    };
    c.shownAfterConstruction = {"TYPE", "POWER"};
    // THUP is flipped while Threshold is still chosen, the one type that shows it, and flipping it
    // leaves the shown list as it was.
    c.steps = {
        {"TYPE", "AmplitudePhase", {"TYPE", "AMPPOWER", "PHASEMUL"}},
        {"TYPE", "Threshold", {"TYPE", "THDB", "THUP"}},
        {"THUP", "true", {"TYPE", "THDB", "THUP"}},
        {"TYPE", "Amp1", {"TYPE"}},
        // Exact equality: a text that only contains an option shows nothing more.
        {"TYPE", "PowerX", {"TYPE"}},
        {"TYPE", "Power", {"TYPE", "POWER"}},
    };
    c.selectors = {"TYPE"};
    return c;
}

// The choices here have two levels: TYPE decides whether TYPEPHASE or TYPEGROUPDELAY is shown, and
// the shown one decides which amount records follow. A hidden choice keeps its value, which the
// steps below depend on.
ParameterCase phaseChangeS() {
    ParameterCase c;
    c.name = "PhaseChangeS";
    c.make = paramtable::make<PhaseChangeS>;
    c.id = "SNDFREQ_PHASECHANGE";
    c.title = "Phase Change";
    c.inputType = OBJ_SNDFREQ;
    c.outputType = OBJ_SNDFREQ;
    c.records = {
        Record::choice("TYPE", "Type", "Phase|GroupDelay", "Phase"),
        Record::choice("TYPEPHASE", "Change Type", "Add|Multiply|Randomize|Amplitude|Reverse",
                       "Add"),
        Record::choice("TYPEGROUPDELAY", "Change Type",
                       "Add|Linear|Randomize|Amplitude|NonLinearSquare|NonLinearSine", "Linear"),
        Record::real("PHAMOUNTADD", "Amount", -PI, PI, 0, 0, 0),
        Record::real("PHAMOUNTMUL", "Amount", 0, 10, 1, 0, 15),
        Record::real("PHAMOUNTRAND", "Amount", 0, 1, 0.1, 0, 10),
        Record::real("PHAMOUNTAMP", "Amount", 0, 100, 1, 0, 30),
        Record::real("GDAMOUNTADD", "Amount", -PI, PI, 0, 0, 0),
        Record::real("GDAMOUNTRAND", "Amount", 0, 100, 1, 0, 15),
        Record::real("GDAMOUNTRANDFREQ", "Frequency", 0.1, 100, 1, 1, 0),
        Record::real("GDAMOUNTAMP", "Amount", 0, 5, 0.1, 0, 40),
        Record::real("GDAMOUNTLIN", "Amount", 0, 10, 0.1, 0, 20),
        Record::real("GDAMOUNTNONLINSQR", "Amount", 0, 10, 0.1, 0, 20),
        Record::real("GDAMOUNTNONLINSIN", "Amount", 0, 10, 0.1, 0, 20),
        Record::boolean("RELATIVE", "Relative Amount", false),
        Record::choice("GDMODEAMOUNT", "Amount Mode", "Positive|Negative", "Positive"),
    };
    c.shownAfterConstruction = {"TYPE", "TYPEPHASE", "PHAMOUNTADD"};
    const std::vector<std::string> gd = {"TYPE", "TYPEGROUPDELAY"};
    // Builds a group-delay list in record order: the two choices, the amounts, RELATIVE, and
    // GDMODEAMOUNT if mode is true. For example, gdShown({"GDAMOUNTLIN"}, true) gives TYPE,
    // TYPEGROUPDELAY, GDAMOUNTLIN, RELATIVE, GDMODEAMOUNT. Add and Randomize pass false, because
    // no amount mode is shown for them.
    auto gdShown = [&](std::vector<std::string> amounts, bool mode) {
        std::vector<std::string> keys = gd;
        keys.insert(keys.end(), amounts.begin(), amounts.end());
        keys.push_back("RELATIVE");
        if (mode) keys.push_back("GDMODEAMOUNT");
        return keys;
    };
    // TYPEGROUPDELAY is put back to Linear while still hidden, so switching TYPE to GroupDelay
    // must bring up GDAMOUNTLIN. In the same way TYPEPHASE is left at Reverse, which has no
    // amount, so the return to Phase shows just the two choices.
    c.steps = {
        {"TYPEPHASE", "Multiply", {"TYPE", "TYPEPHASE", "PHAMOUNTMUL"}},
        {"TYPEPHASE", "Randomize", {"TYPE", "TYPEPHASE", "PHAMOUNTRAND"}},
        {"TYPEPHASE", "Amplitude", {"TYPE", "TYPEPHASE", "PHAMOUNTAMP"}},
        {"TYPEPHASE", "Reverse", {"TYPE", "TYPEPHASE"}},
        // A group-delay rule chosen while "Phase" is the type shows nothing of its own.
        {"TYPEGROUPDELAY", "Add", {"TYPE", "TYPEPHASE"}},
        {"TYPEGROUPDELAY", "Linear", {"TYPE", "TYPEPHASE"}},
        {"TYPE", "GroupDelay", gdShown({"GDAMOUNTLIN"}, true)},
        {"TYPEGROUPDELAY", "Add", gdShown({"GDAMOUNTADD"}, false)},
        {"TYPEGROUPDELAY", "Randomize", gdShown({"GDAMOUNTRAND", "GDAMOUNTRANDFREQ"}, false)},
        {"TYPEGROUPDELAY", "Amplitude", gdShown({"GDAMOUNTAMP"}, true)},
        {"TYPEGROUPDELAY", "NonLinearSquare", gdShown({"GDAMOUNTNONLINSQR"}, true)},
        {"TYPEGROUPDELAY", "NonLinearSine", gdShown({"GDAMOUNTNONLINSIN"}, true)},
        {"RELATIVE", "true", gdShown({"GDAMOUNTNONLINSIN"}, true)},
        {"GDMODEAMOUNT", "Negative", gdShown({"GDAMOUNTNONLINSIN"}, true)},
        {"TYPE", "Phase", {"TYPE", "TYPEPHASE"}},
        {"TYPE", "Neither", {"TYPE"}},
    };
    // All three choices are listed, since a change to any of them can alter the shown records;
    // RELATIVE and GDMODEAMOUNT do not, as their steps above show.
    c.selectors = {"TYPE", "TYPEPHASE", "TYPEGROUPDELAY"};
    return c;
}

ParameterCase translateS() {
    ParameterCase c;
    c.name = "TranslateS";
    c.make = paramtable::make<TranslateS>;
    c.id = "SNDFREQ_TRANSLATE";
    c.title = "Spectrum Translate";
    c.inputType = OBJ_SNDFREQ;
    c.outputType = OBJ_SNDFREQ;
    c.records = {
        Record::choice("TYPE", "Type", "ShiftUp|ShiftDown|Mirror|MirrorAll", "ShiftUp"),
        Record::real("FREQ1", "Frequency (Hz)", 0.01, 22050, 500, 0, 20),
        Record::real("FREQ2", "Frequency (Hz)", 0.01, 22050, 2000, 0, 20),
    };
    // The constructor leaves every record shown; the dialog's first call hides "FREQ2".
    c.shownAfterConstruction = {"TYPE", "FREQ1", "FREQ2"};
    // Needed here because the list after construction is not the one for the default ShiftUp. The
    // last step goes back to ShiftUp and expects these same two keys.
    c.shownAtDefaults = {"TYPE", "FREQ1"};
    c.steps = {
        {"TYPE", "Mirror", {"TYPE", "FREQ1", "FREQ2"}},
        {"TYPE", "ShiftDown", {"TYPE", "FREQ1"}},
        {"TYPE", "MirrorAll", {"TYPE", "FREQ1", "FREQ2"}},
        {"FREQ2", "100", {"TYPE", "FREQ1", "FREQ2"}},
        {"TYPE", "ShiftUp", {"TYPE", "FREQ1"}},
    };
    c.selectors = {"TYPE"};
    return c;
}

}  // namespace

// A builder takes part in the tests only if it is called here. amplitudePhase is called twice,
// once for each twin.
INSTANTIATE_TEST_SUITE_P(SoundEffects, ParameterTable,
                         testing::Values(filterS(), amplitudePhase(false), amplitudePhase(true),
                                         phaseChangeS(), translateS()),
                         paramtable::CaseName());
