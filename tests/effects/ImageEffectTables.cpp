// Parameter tables of the image spectrum effects, the pixel stretch and the two generators.

#include "ParameterTable.h"

#include <string>
#include <vector>

#include "effects/ExpdecayGen.h"
#include "effects/FilterI.h"
#include "effects/PADsynthGen.h"
#include "effects/PhaseChangeI.h"
#include "effects/StretchI.h"
#include "effects/StretchIF.h"

using paramtable::ParameterCase;
using paramtable::Record;
using paramtable::Step;

namespace {

// The bounds built from this are narrowed to float before they are compared with a record, so
// digits beyond float precision do not affect the result.
const double kPi = 3.14159265358979;

// Each step's outcome depends on the values left by the steps before it, so this table also covers
// an edit of a record that is hidden at the time.
ParameterCase filterI() {
    ParameterCase c;
    c.name = "FilterI";
    c.make = paramtable::make<FilterI>;
    c.id = "IMGFREQ_FILTER";
    c.title = "Filter";
    c.inputType = OBJ_IMGFREQ;
    c.outputType = OBJ_IMGFREQ;
    // The order is part of the expectation: the test pairs these rows with the process's records
    // one by one, and the shown lists below must follow the same order. A curve argument of 10 is
    // expected in the record as 2^(10 * 0.1) = 2.
    c.records = {
        Record::choice("TYPE", "Type", "Filter|KeepOnly", "Filter"),
        Record::choice("FILTERTYPE", "Filter Type",
                       "LowPass|HighPass|BPFSquare|BPFCorner|Sine|Circle", "LowPass"),
        Record::real("FREQ1", "Frequency1", 0.001, 1, 0.02, 1, 10),
        Record::real("FREQ2", "Frequency2", 0.001, 1, 0.05, 1, 10),
        Record::real("FREQXY", "X/Y Frequency", 0.01, 100, 1, 1, 0),
        Record::choice("KEEPTYPE", "What", "Positive|Negative", "Positive"),
    };
    // FREQ2 is the only difference between this set and the next one; it is shown for the two BPF
    // shapes and hidden for the other filter types.
    const std::vector<std::string> filter = {"TYPE", "FILTERTYPE", "FREQ1", "FREQXY"};
    const std::vector<std::string> band = {"TYPE", "FILTERTYPE", "FREQ1", "FREQ2", "FREQXY"};
    const std::vector<std::string> keep = {"TYPE", "KEEPTYPE"};
    c.shownAfterConstruction = filter;
    // The second step sets FILTERTYPE while KeepOnly hides it, so the shown set must stay as it
    // is. The third step returns to Filter and expects FREQ2 at once, which holds only if the
    // hidden edit was kept. FREQ1 is no selector, so its step must change nothing. The last step
    // uses a text outside the options, after which neither branch's records may stay shown.
    c.steps = {
        {"TYPE", "KeepOnly", keep},
        {"FILTERTYPE", "BPFSquare", keep},
        {"TYPE", "Filter", band},
        {"FILTERTYPE", "BPFCorner", band},
        {"FILTERTYPE", "Sine", filter},
        {"FILTERTYPE", "Circle", filter},
        {"FILTERTYPE", "HighPass", filter},
        {"FREQ1", "0.5", filter},
        {"TYPE", "Neither", {"TYPE"}},
    };
    // KEEPTYPE is a choice too but is left out, so parameterChanged must return false for it.
    c.selectors = {"TYPE", "FILTERTYPE"};
    return c;
}

// Five records share the label "Amount", so only the keys tell them apart in the shown lists. Each
// change type has its own amount record with its own range and default, except Reverse, which has
// none.
ParameterCase phaseChangeI() {
    ParameterCase c;
    c.name = "PhaseChangeI";
    c.make = paramtable::make<PhaseChangeI>;
    c.id = "IMGFREQ_PHASECHANGE";
    c.title = "Phase Modifier";
    c.inputType = OBJ_IMGFREQ;
    c.outputType = OBJ_IMGFREQ;
    // The curve arguments differ between the amounts: 15 is expected as 2^1.5, about 2.83, and 25
    // as 2^2.5, about 5.66. A curve of 0 is expected as 1.
    c.records = {
        Record::choice("TYPEPHASE", "Change Type",
                       "Add|Multiply|Randomize|Amplitude|Reverse|Linear|Power", "Add"),
        Record::real("PHAMOUNTADD", "Amount", -kPi, kPi, 0, 0, 0),
        Record::real("PHAMOUNTMUL", "Amount", 0, 5, 1, 0, 15),
        Record::real("PHAMOUNTRAND", "Amount", 0, 1, 0.1, 0, 10),
        Record::real("PHAMOUNTAMP", "Amount", 0, 100, 1, 0, 30),
        Record::real("PHAMOUNTLIN", "Amount", 0, 1, 0.5, 0, 15),
        Record::real("PHANGLELIN", "Angle", -180, 180, 0, 0, 0),
        Record::real("PHAMOUNTPOW", "Amount", 0, 1, 0.02, 0, 25),
        Record::real("PHANGLEPOW", "Angle", -180, 180, 0, 0, 0),
        Record::real("PHPOWPOW", "Power", 1, 5, 1, 0, 0),
    };
    c.shownAfterConstruction = {"TYPEPHASE", "PHAMOUNTADD"};
    // The walk starts from the default Add, visits the other six types and comes back to Add, so
    // each group is checked both appearing and being hidden again. The PHANGLELIN step sits inside
    // Linear to show that editing an ordinary value leaves the set alone.
    c.steps = {
        {"TYPEPHASE", "Multiply", {"TYPEPHASE", "PHAMOUNTMUL"}},
        {"TYPEPHASE", "Randomize", {"TYPEPHASE", "PHAMOUNTRAND"}},
        {"TYPEPHASE", "Amplitude", {"TYPEPHASE", "PHAMOUNTAMP"}},
        {"TYPEPHASE", "Reverse", {"TYPEPHASE"}},
        {"TYPEPHASE", "Linear", {"TYPEPHASE", "PHAMOUNTLIN", "PHANGLELIN"}},
        {"PHANGLELIN", "45", {"TYPEPHASE", "PHAMOUNTLIN", "PHANGLELIN"}},
        {"TYPEPHASE", "Power", {"TYPEPHASE", "PHAMOUNTPOW", "PHANGLEPOW", "PHPOWPOW"}},
        {"TYPEPHASE", "Add", {"TYPEPHASE", "PHAMOUNTADD"}},
    };
    c.selectors = {"TYPEPHASE"};
    return c;
}

// The twins differ in the stretch bounds and the wobble defaults.
ParameterCase stretch(const std::string& name, std::function<std::shared_ptr<Process>()> make,
                      const std::string& id, int32_t type, double stretchMin, double stretchMax,
                      double wobble) {
    ParameterCase c;
    c.name = name;
    // The factory comes from the caller because it fixes the concrete class, while everything
    // built here is common to both rows.
    c.make = make;
    c.id = id;
    c.title = "Stretch";
    // Input and output carry the same object type, so one argument fills both slots.
    c.inputType = type;
    c.outputType = type;
    // The default stretch of 1 must lie inside the bounds of both callers, 0.01 to 100 and 0.1 to
    // 10. Labels are compared exactly, so the capitals in the label of ANGLE matter. The curve
    // argument 20 of AMOUNT is expected as 2^2 = 4.
    c.records = {
        Record::choice("TYPE", "Type", "Stretch|Move|Rotate|Slant|Wobble", "Stretch"),
        Record::real("AMOUNT", "Amount", 0, 100, 10, 0, 20),
        Record::real("STRETCHX", "X Stretch", stretchMin, stretchMax, 1, 1, 10),
        Record::real("STRETCHY", "Y Stretch", stretchMin, stretchMax, 1, 1, 10),
        Record::real("MOVEX", "X Move", -100, 100, 0, 0, 0),
        Record::real("MOVEY", "Y Move", -100, 100, 0, 0, 0),
        Record::real("WOBBLEX", "X Wobble", 1, 100, wobble, 1, 10),
        Record::real("WOBBLEY", "Y Wobble", 1, 100, wobble, 1, 10),
        Record::real("PHASE", "Phase", -kPi, kPi, 0, 0, 0),
        Record::real("ANGLE", "ANGLE", -180, 180, 0, 0, 0),
        Record::real("SLANTX", "X Slant", -2, 2, 0, 0, 0),
        Record::real("SLANTY", "Y Slant", -2, 2, 0, 0, 0),
    };
    const std::vector<std::string> stretchKeys = {"TYPE", "STRETCHX", "STRETCHY"};
    c.shownAfterConstruction = stretchKeys;
    // AMOUNT is shown for Wobble alone, and it precedes WOBBLEX in the lists because it was added
    // earlier. Going back to Stretch must restore the starting set, and a text that matches no
    // option leaves just TYPE.
    c.steps = {
        {"TYPE", "Move", {"TYPE", "MOVEX", "MOVEY"}},
        {"TYPE", "Rotate", {"TYPE", "ANGLE"}},
        {"TYPE", "Slant", {"TYPE", "SLANTX", "SLANTY"}},
        {"TYPE", "Wobble", {"TYPE", "AMOUNT", "WOBBLEX", "WOBBLEY", "PHASE"}},
        {"AMOUNT", "3", {"TYPE", "AMOUNT", "WOBBLEX", "WOBBLEY", "PHASE"}},
        {"TYPE", "Stretch", stretchKeys},
        {"TYPE", "Unknown", {"TYPE"}},
    };
    c.selectors = {"TYPE"};
    return c;
}

// With OBJ_NONE as input type the test expects a process without input slots. No selectors are
// given, so parameterChanged must return false for every key.
ParameterCase padsynth() {
    ParameterCase c;
    c.name = "PADsynthGen";
    c.make = paramtable::make<PADsynthGen>;
    c.id = "SNDFREQ_PADsynth_GEN";
    c.title = "PADsynth Generator";
    c.inputType = OBJ_NONE;
    c.outputType = OBJ_SNDFREQ;
    // The presets are suggestions inside wider bounds: SAMPLES lists values up to 1048576 but its
    // range runs from 128 to 134217728. The integer curve 20 is expected as 4, the negative real
    // curve -10 of BANDWIDTH as 0.5.
    c.records = {
        Record::real("FREQ", "Base Frequency (Hz)", 1, 10000, 220, 0, 20),
        Record::real("BANDWIDTH", "Bandwidth (cents)", 2, 1000, 30, 1, -10),
        Record::integer("NHARMONICS", "Number of harmonics(overtones)", 1, 512, 40, 20),
        Record::real("HDAMP", "Damp Higher Frequencies", 0, 4, 1, 0, 0),
        Record::separator("", ""),
        Record::real("BWSCALE", "Bandwidth scaling", -1, 2, 1, 0, 0),
        Record::real("FREQDETUNE", "Frequency detuning", -10, 20, 0, 0, 0),
        Record::intPresets("SAMPLES", "Samples", "32768|65536|131072|262144|524288|1048576", 128,
                           134217728, 262144),
        Record::intPresets("SAMPLERATE", "Sample Rate", "11025|16000|22050|32000|44100|48000", 4000,
                           96000, 44100),
    };
    // The separator is an enabled record like the others, so its key needs its place between HDAMP
    // and BWSCALE.
    const std::vector<std::string> all = {"FREQ",    "BANDWIDTH",  "NHARMONICS", "HDAMP",     "",
                                          "BWSCALE", "FREQDETUNE", "SAMPLES",    "SAMPLERATE"};
    c.shownAfterConstruction = all;
    // Neither edit may hide anything; 1 is the lower bound of NHARMONICS.
    c.steps = {{"SAMPLES", "32768", all}, {"NHARMONICS", "1", all}};
    return c;
}

// Like the other generator this row has no selectors, so one list serves for construction and for
// both steps.
ParameterCase expdecay() {
    ParameterCase c;
    c.name = "ExpdecayGen";
    c.make = paramtable::make<ExpdecayGen>;
    c.id = "SND_EXPDECAY_GEN";
    c.title = "Exponential Decay Generator";
    c.inputType = OBJ_NONE;
    c.outputType = OBJ_SND;
    // The preset rows take no scale or curve, and the test does not compare those fields for them.
    // DURATION defaults to 2, which is also among its presets.
    c.records = {
        Record::real("DECAY", "Decay time (s)", 0.001, 900, 1, 1, -10),
        Record::real("DAMP", "High Frequency Damp", 0, 10, 1, 0, 10),
        Record::real("DAMPSTART", "High Freq. Damp Start", 0.01, 1, 1, 0, 10),
        Record::separator("", ""),
        Record::realPresets("DURATION", "Duration (s)", "0.5|1.0|2.0|5.0|10.0|30.0", 0.01, 1800, 2),
        Record::realPresets("DELAY", "Delay (s)", "0.0|0.1|0.5|1.0|10.0", 0, 1000, 0),
        Record::intPresets("SAMPLERATE", "Sample Rate", "11025|16000|22050|32000|44100|48000", 4000,
                           96000, 44100),
    };
    const std::vector<std::string> all = {"DECAY",    "DAMP",  "DAMPSTART", "",
                                          "DURATION", "DELAY", "SAMPLERATE"};
    c.shownAfterConstruction = all;
    // DAMP goes to its lower bound, where the damping records must still be shown.
    c.steps = {{"DAMP", "0", all}, {"DURATION", "30", all}};
    return c;
}

}  // namespace

// The case name becomes part of the test name and must be unique within the suite, which is why
// the two rows from the shared builder pass their own. They differ in range and wobble default:
// 0.01 to 100 with 10, against 0.1 to 10 with 2.
INSTANTIATE_TEST_SUITE_P(ImageEffectsAndGenerators, ParameterTable,
                         testing::Values(filterI(), phaseChangeI(),
                                         stretch("StretchIF", paramtable::make<StretchIF>,
                                                 "IMGFREQ_STRETCH", OBJ_IMGFREQ, 0.01, 100, 10),
                                         stretch("StretchI", paramtable::make<StretchI>,
                                                 "IMG_STRETCH", OBJ_IMG, 0.1, 10, 2),
                                         padsynth(), expdecay()),
                         paramtable::CaseName());
