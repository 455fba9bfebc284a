/*
 * Builds a fresh process for each table row and compares it with the row in stages: slots and
 * titles, then the records pairwise, then visibility. One process instance lives through the whole
 * test, so the order matters: the first visibility checks rely on untouched defaults, and the
 * steps that follow build on each other's values. Expected numbers go through the same narrowing
 * and curve mapping as the stored ones before they are compared.
 */
#include "ParameterTable.h"

#include <cmath>
#include <string>
#include <vector>

#include "process/Numeric.h"

using paramtable::ParameterCase;
using paramtable::Record;
using paramtable::Step;

namespace {

// Keys come out in record order, so comparing the result with a table list checks the order as
// well as the membership.
std::vector<std::string> shownKeys(const Process& p) {
    std::vector<std::string> keys;
    for (const Par& r : p.pars)
        if (r.enabled) keys.push_back(r.key);
    return keys;
}

bool isSelector(const ParameterCase& c, const std::string& key) {
    for (const std::string& s : c.selectors)
        if (s == key) return true;
    return false;
}

// There is no clamp here, so negative arguments count: -10 gives 0.5, 0 gives 1 and 10 gives 2.
float expectedRealCurve(double curve) {
    return static_cast<float>(std::pow(2.0, curve * 0.1));
}

// The argument is limited to 0..30 first, so the result stays within 1..8: 20 gives 4, and a
// negative argument gives 1.
float expectedIntCurve(double curve) {
    const float c = clampValue(static_cast<float>(curve), 0.0f, 30.0f);
    return static_cast<float>(std::pow(2.0, c * 0.1));
}

// The checks do not stop at a mismatch, so one run reports all wrong fields of a record, with its
// key in the trace.
void expectRecord(const Par& got, const Record& want) {
    SCOPED_TRACE("record " + want.key);
    EXPECT_EQ(got.key, want.key);
    EXPECT_EQ(got.kind, want.kind);
    EXPECT_EQ(got.label, want.label);
    switch (want.kind) {
    case PAR_INT:
        EXPECT_EQ(got.intMin, static_cast<int32_t>(want.lo));
        EXPECT_EQ(got.intMax, static_cast<int32_t>(want.hi));
        EXPECT_EQ(got.intValue, static_cast<int32_t>(want.def));
        EXPECT_FLOAT_EQ(got.intCurve, expectedIntCurve(want.curve));
        break;
    case PAR_INT_PRESETS:
        EXPECT_EQ(got.presets, want.text);
        EXPECT_EQ(got.intMin, static_cast<int32_t>(want.lo));
        EXPECT_EQ(got.intMax, static_cast<int32_t>(want.hi));
        EXPECT_EQ(got.intValue, static_cast<int32_t>(want.def));
        break;
    case PAR_REAL:
        // The table holds doubles, and 0.001 as a double is not equal to the float nearest to it.
        // Exact comparison works only after the cast.
        EXPECT_EQ(got.realMin, static_cast<float>(want.lo));
        EXPECT_EQ(got.realMax, static_cast<float>(want.hi));
        EXPECT_EQ(got.realValue, static_cast<float>(want.def));
        EXPECT_EQ(got.realScale, want.scale);
        // The curve is computed with pow, so it is compared within a few float steps instead of
        // exactly.
        EXPECT_FLOAT_EQ(got.realCurve, expectedRealCurve(want.curve));
        break;
    case PAR_REAL_PRESETS:
        EXPECT_EQ(got.presets, want.text);
        EXPECT_EQ(got.realMin, static_cast<float>(want.lo));
        EXPECT_EQ(got.realMax, static_cast<float>(want.hi));
        EXPECT_EQ(got.realValue, static_cast<float>(want.def));
        break;
    case PAR_CHOICE:
        EXPECT_EQ(got.options, want.text);
        EXPECT_EQ(got.stringValue, want.defText);
        break;
    case PAR_BOOL:
        EXPECT_EQ(got.boolValue, want.def != 0.0);
        break;
    // A separator has nothing to compare beyond key, kind and label.
    default:
        break;
    }
}

// Writes a value into the first record with the key, as the parameter panel would.
bool setValue(Process& p, const std::string& key, const std::string& value) {
    // The enabled flag is not consulted, so a step can edit a hidden record.
    for (Par& r : p.pars) {
        if (r.key != key) continue;
        switch (r.kind) {
        case PAR_CHOICE:
            r.setString(value);
            break;
        case PAR_BOOL:
            r.setBool(value == "true" || value == "1");
            break;
        case PAR_INT:
        case PAR_INT_PRESETS:
            // A text that is not a number makes the conversion throw, which fails the test.
            r.setInt(static_cast<int32_t>(std::stol(value)));
            break;
        case PAR_REAL:
        case PAR_REAL_PRESETS:
            r.setReal(std::stof(value));
            break;
        default:
            break;
        }
        return true;
    }
    return false;
}

}  // namespace

TEST_P(ParameterTable, RecordsVisibilityAndSelectors) {
    const ParameterCase& c = GetParam();
    std::shared_ptr<Process> p = c.make();
    ASSERT_TRUE(p);

    EXPECT_EQ(p->getId(), c.id);
    EXPECT_EQ(p->getTitle(), c.title);
    EXPECT_EQ(p->getNumInputs(), c.inputType == OBJ_NONE ? 0 : 1);
    EXPECT_EQ(p->getNumOutputs(), 1);
    EXPECT_EQ(p->getInputType(0), c.inputType);
    EXPECT_EQ(p->getOutputType(0), c.outputType);
    // Slot 0 is the only one in use, so indices on either side of it must report no type.
    for (int32_t i : {-1, 1, 2}) {
        EXPECT_EQ(p->getInputType(i), OBJ_NONE) << "input " << i;
        EXPECT_EQ(p->getOutputType(i), OBJ_NONE) << "output " << i;
    }

    // The sizes must match before the loop, because the iterator over the expected records
    // advances without an end check.
    ASSERT_EQ(p->pars.size(), c.records.size());
    auto want = c.records.begin();
    for (const Par& got : p->pars) expectRecord(got, *want++);

    // This has to run before the first parameterChanged call below, which may alter what is shown.
    EXPECT_EQ(shownKeys(*p), c.shownAfterConstruction) << "after construction";

    // Every key (and the empty and an unknown one): true exactly for the selectors, and with
    // the values unchanged the shown set is that of the defaults.
    const std::vector<std::string>& atDefaults =
        c.shownAtDefaults.empty() ? c.shownAfterConstruction : c.shownAtDefaults;
    std::vector<std::string> keys{"", "NO_SUCH_KEY"};
    for (const Record& r : c.records) keys.push_back(r.key);
    for (const std::string& key : keys) {
        // The return value is checked in both directions: a selector that reports false fails, and
        // so does an ordinary key that reports true.
        EXPECT_EQ(p->parameterChanged(key), isSelector(c, key)) << "key \"" << key << "\"";
        EXPECT_EQ(shownKeys(*p), atDefaults) << "after key \"" << key << "\"";
    }

    for (const Step& s : c.steps) {
        SCOPED_TRACE(s.key + " = " + s.value);
        // A missing key ends the test here, since later steps would run on a state the table did
        // not intend.
        ASSERT_TRUE(setValue(*p, s.key, s.value)) << "no record " << s.key;
        EXPECT_EQ(p->parameterChanged(s.key), isSelector(c, s.key));
        EXPECT_EQ(shownKeys(*p), s.shown);
    }
}

// Tables live in their own files; a build with none of them still runs.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ParameterTable);
