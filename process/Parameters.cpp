/*
 * Keeps the parameter records of a process in adding order and reaches them by key. The add
 * methods build a record through the matching Par factory and append it, while the typed reads
 * search the list from the front and leave kind check and clamping to Par. Keys are not checked
 * for uniqueness when added.
 */
#include "process/Parameters.h"

// An empty title falls back to the id.
Parameters::Parameters(const std::string& i, const std::string& t)
    : id(i), title(t.empty() ? i : t) {}

void Parameters::addInt(const std::string& key, const std::string& label, int32_t min, int32_t max,
                        int32_t def, float curve) {
    pars.push_back(Par::integer(key, label, min, max, def, curve));
}

void Parameters::addIntPresets(const std::string& key, const std::string& label,
                               const std::string& presets, int32_t min, int32_t max, int32_t def) {
    pars.push_back(Par::intPresets(key, label, presets, min, max, def));
}

void Parameters::addReal(const std::string& key, const std::string& label, float min, float max,
                         float def, int32_t scale, float curve) {
    pars.push_back(Par::real(key, label, min, max, def, scale, curve));
}

void Parameters::addRealPresets(const std::string& key, const std::string& label,
                                const std::string& presets, float min, float max, float def) {
    pars.push_back(Par::realPresets(key, label, presets, min, max, def));
}

void Parameters::addChoice(const std::string& key, const std::string& label,
                           const std::string& options, const std::string& def) {
    pars.push_back(Par::choice(key, label, options, def));
}

void Parameters::addSeparator(const std::string& key, const std::string& label) {
    pars.push_back(Par::separator(key, label));
}

void Parameters::addBool(const std::string& key, const std::string& label, bool def) {
    pars.push_back(Par::boolean(key, label, def));
}

// The result points into the list node, so it stays valid while other records are appended, but
// not once its own record is removed.
const Par* Parameters::find(const std::string& key) const {
    for (const Par& p : pars)
        if (p.key == key) return &p;
    return nullptr;
}

// An unknown key is not reported: it reads as 0, just like a record of another kind. The enabled
// flag plays no part, so a hidden record still gives its value.
int32_t Parameters::getInt(const std::string& key) const {
    const Par* p = find(key);
    return p ? p->getInt() : 0;
}

float Parameters::getReal(const std::string& key) const {
    const Par* p = find(key);
    return p ? p->getReal() : 0.0f;
}

std::string Parameters::getString(const std::string& key) const {
    const Par* p = find(key);
    return p ? p->getString() : std::string();
}

bool Parameters::getBool(const std::string& key) const {
    const Par* p = find(key);
    return p ? p->getBool() : false;
}

void Parameters::setEnabled(const std::string& key, bool enabled) {
    // The loop does not stop at the first match, unlike find; an unknown key changes nothing.
    for (Par& p : pars)
        if (p.key == key) p.enabled = enabled;
}

// The base has no selectors; a subclass whose records depend on one another overrides this.
bool Parameters::parameterChanged(const std::string&) {
    return false;
}
