/*
 * Looks processes up in one static table keyed by family and name, and fills their parameters from
 * text. The same table serves both creation and listing, so a new entry appears in both. Setting
 * parameters works through the assignments in order and stops at the first bad one, leaving the
 * earlier ones applied.
 */
#include "bench/ProcessFactory.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "effects/AmplitudePhaseI.h"
#include "effects/AmplitudePhaseS.h"
#include "effects/FilterI.h"
#include "effects/FilterS.h"
#include "effects/PhaseChangeI.h"
#include "effects/PhaseChangeS.h"
#include "effects/StretchIF.h"
#include "effects/TranslateS.h"
#include "mapping/MapFractal.h"
#include "mapping/MapScanning.h"
#include "mapping/MapZigzag.h"
#include "mapping/Mapping.h"
#include "process/Par.h"
#include "process/Process.h"

namespace {

// Processes have no virtual destructor: make_shared's control block destroys each as its
// own type whatever pointer type it is handed out as.
template <typename T, typename... Args>
std::shared_ptr<Process> makeShared(Args... args) {
    return std::make_shared<T>(args...);
}

// One row of the table. The name is unique only within its family, and make builds a new process
// on each call.
struct Entry {
    const char* family;
    const char* name;
    std::function<std::shared_ptr<Process>()> make;
};

// Built on the first call and shared afterwards. Effects take no constructor arguments, so their
// makeShared instance is stored directly; mappings need a lambda to bind the direction.
const std::vector<Entry>& entries() {
    // The menus' entries in their order.
    static const std::vector<Entry> table = {
        {"snd", "Filter", makeShared<FilterS>},
        {"snd", "AmplitudePhase", makeShared<AmplitudePhaseS>},
        {"snd", "PhaseChange", makeShared<PhaseChangeS>},
        {"snd", "Translate", makeShared<TranslateS>},
        {"img", "Filter", makeShared<FilterI>},
        {"img", "AmplitudePhase", makeShared<AmplitudePhaseI>},
        {"img", "PhaseChange", makeShared<PhaseChangeI>},
        {"img", "Stretch", makeShared<StretchIF>},
        {"snd2img", "Scanning", [] { return makeShared<MapScanning>(MAPPING_SNDFREQ_TO_IMGFREQ); }},
        {"snd2img", "Zigzag", [] { return makeShared<MapZigzag>(MAPPING_SNDFREQ_TO_IMGFREQ); }},
        {"snd2img", "Fractal", [] { return makeShared<MapFractal>(MAPPING_SNDFREQ_TO_IMGFREQ); }},
        {"img2snd", "Scanning", [] { return makeShared<MapScanning>(MAPPING_IMGFREQ_TO_SNDFREQ); }},
        {"img2snd", "Zigzag", [] { return makeShared<MapZigzag>(MAPPING_IMGFREQ_TO_SNDFREQ); }},
        {"img2snd", "Fractal", [] { return makeShared<MapFractal>(MAPPING_IMGFREQ_TO_SNDFREQ); }},
    };
    return table;
}

bool parseNumber(const std::string& text, double& v) {
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "0.5" passes and "12abc" fails. Empty text needs its own
    // test, because strtod then leaves end on the terminating null and would look successful.
    return !text.empty() && end && *end == '\0';
}

}  // namespace

std::shared_ptr<Process> ProcessFactory::make(const std::string& family, const std::string& name) {
    // Both strings must match exactly, since "Filter" exists for sound and image alike. An unknown
    // pair gives null, which the caller has to check.
    for (const Entry& e : entries())
        if (family == e.family && name == e.name) return e.make();
    return nullptr;
}

std::vector<std::string> ProcessFactory::names(const std::string& family) {
    std::vector<std::string> r;
    for (const Entry& e : entries())
        if (family == e.family) r.push_back(e.name);
    return r;
}

bool ProcessFactory::setParameters(Process& p, const std::vector<std::string>& assignments) {
    for (const std::string& a : assignments) {
        // Splits at the first '=', so a value may itself contain one.
        const size_t eq = a.find('=');
        if (eq == std::string::npos) {
            std::fprintf(stderr, "bench: expected KEY=VALUE, got \"%s\"\n", a.c_str());
            return false;
        }
        const std::string key = a.substr(0, eq);
        const std::string value = a.substr(eq + 1);
        Par* par = nullptr;
        for (Par& q : p.pars)
            if (q.key == key) {
                par = &q;
                break;
            }
        if (!par) {
            std::fprintf(stderr, "bench: %s has no parameter %s\n", p.getId().c_str(), key.c_str());
            return false;
        }
        double v = 0;
        const int kind = par->getKind();
        if (kind == PAR_CHOICE) {
            par->setString(value);
        } else if (kind == PAR_BOOL) {
            // Any other text, "yes" or "TRUE" included, sets false and is not reported as an
            // error.
            par->setBool(value == "1" || value == "true");
        } else if (parseNumber(value, v)) {
            // Integers are parsed as reals and cut toward zero, so 2.9 becomes 2.
            if (kind == PAR_INT || kind == PAR_INT_PRESETS)
                par->setInt(static_cast<int32_t>(v));
            else
                par->setReal(static_cast<float>(v));
        } else {
            std::fprintf(stderr, "bench: %s=%s is not a number\n", key.c_str(), value.c_str());
            return false;
        }
        // Called after each assignment rather than once at the end, so the process sees every
        // change with the earlier keys already in place.
        p.parameterChanged(key);
    }
    return true;
}
