#pragma once

// One table-driven test of the parameter lists of every effect and generator: the process
// card (id, title, slot types), the records in adding order with their kind, label, bounds,
// default, scale and curve, which records are shown after construction and after each
// selector change, and which keys make parameterChanged report a change.
//
// A table file instantiates the suite with its own rows:
//
//   INSTANTIATE_TEST_SUITE_P(MyEffects, ParameterTable, testing::Values(rowA(), rowB()),
//                            paramtable::CaseName());

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "process/Par.h"
#include "process/Process.h"
#include "signal/Object.h"

namespace paramtable {

// The expected record, with the arguments its adder was called with. Only the fields of
// its own kind are compared. The curve is the adder's argument, before the 2^(c/10) map.
struct Record {
    std::string key;
    int32_t kind = PAR_SEPARATOR;
    std::string label;
    std::string text;  // options of a choice, presets of the two preset kinds
    std::string defText;  // default of a choice
    double def = 0.0;     // default of the numeric kinds and of a bool (0 or 1)
    double lo = 0.0;
    double hi = 0.0;
    int32_t scale = 0;
    double curve = 0.0;

    static Record separator(const std::string& key, const std::string& label) {
        Record r;
        r.key = key;
        r.kind = PAR_SEPARATOR;
        r.label = label;
        return r;
    }
    static Record integer(const std::string& key, const std::string& label, int32_t lo,
                          int32_t hi, int32_t def, double curve) {
        Record r;
        r.key = key;
        r.kind = PAR_INT;
        r.label = label;
        r.lo = lo;
        r.hi = hi;
        r.def = def;
        r.curve = curve;
        return r;
    }
    static Record intPresets(const std::string& key, const std::string& label,
                             const std::string& presets, int32_t lo, int32_t hi, int32_t def) {
        Record r;
        r.key = key;
        r.kind = PAR_INT_PRESETS;
        r.label = label;
        r.text = presets;
        r.lo = lo;
        r.hi = hi;
        r.def = def;
        return r;
    }
    static Record real(const std::string& key, const std::string& label, double lo, double hi,
                       double def, int32_t scale, double curve) {
        Record r;
        r.key = key;
        r.kind = PAR_REAL;
        r.label = label;
        r.lo = lo;
        r.hi = hi;
        r.def = def;
        r.scale = scale;
        r.curve = curve;
        return r;
    }
    static Record realPresets(const std::string& key, const std::string& label,
                              const std::string& presets, double lo, double hi, double def) {
        Record r;
        r.key = key;
        r.kind = PAR_REAL_PRESETS;
        r.label = label;
        r.text = presets;
        r.lo = lo;
        r.hi = hi;
        r.def = def;
        return r;
    }
    static Record choice(const std::string& key, const std::string& label,
                         const std::string& options, const std::string& def) {
        Record r;
        r.key = key;
        r.kind = PAR_CHOICE;
        r.label = label;
        r.text = options;
        r.defText = def;
        return r;
    }
    static Record boolean(const std::string& key, const std::string& label, bool def) {
        Record r;
        r.key = key;
        r.kind = PAR_BOOL;
        r.label = label;
        r.def = def ? 1.0 : 0.0;
        return r;
    }
};

// One edit as the dialog makes it: the record with this key gets the value (the option text
// of a choice, "true"/"false" for a bool, a number otherwise), then parameterChanged(key)
// runs; afterwards exactly the keys in `shown` are enabled, in record order. Steps apply one
// after the other to the same process.
struct Step {
    std::string key;
    std::string value;
    std::vector<std::string> shown;
};

struct ParameterCase {
    std::string name;  // test name suffix: letters, digits and underscores only
    std::function<std::shared_ptr<Process>()> make;
    std::string id;
    std::string title;
    int32_t inputType = OBJ_NONE;  // type of input slot 0 (OBJ_NONE: no input slot)
    int32_t outputType = OBJ_NONE;
    std::vector<Record> records;
    std::vector<std::string> shownAfterConstruction;
    std::vector<Step> steps;
    std::vector<std::string> selectors;  // keys for which parameterChanged returns true
    // Shown once parameterChanged has run on the default values, as the dialog does when it
    // is built; empty: the same as shownAfterConstruction (the constructor made that call).
    std::vector<std::string> shownAtDefaults;
};

// The factory for a row: the shared pointer keeps the concrete type's destructor, since
// Process has no public one.
template <class T>
std::shared_ptr<Process> make() {
    return std::make_shared<T>();
}

struct CaseName {
    std::string operator()(const testing::TestParamInfo<ParameterCase>& info) const {
        return info.param.name;
    }
};

inline void PrintTo(const ParameterCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace paramtable

class ParameterTable : public testing::TestWithParam<paramtable::ParameterCase> {};
