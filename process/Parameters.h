#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "process/Par.h"

// The ordered parameter list of one process. The adding order is the dialog order. The
// records live in a node-based list so that the dialog can keep pointers to them while
// more are appended.
//
// No virtual destructor: a list is destroyed as the process that owns it.
class Parameters {
public:
    Parameters(const std::string& id, const std::string& title);

    std::string getId() const { return id; }
    std::string getTitle() const { return title; }

    void addInt(const std::string& key, const std::string& label, int32_t min, int32_t max,
                int32_t def, float curve);
    void addIntPresets(const std::string& key, const std::string& label, const std::string& presets,
                       int32_t min, int32_t max, int32_t def);
    void addReal(const std::string& key, const std::string& label, float min, float max, float def,
                 int32_t scale, float curve);
    void addRealPresets(const std::string& key, const std::string& label,
                        const std::string& presets, float min, float max, float def);
    void addChoice(const std::string& key, const std::string& label, const std::string& options,
                   const std::string& def);
    void addSeparator(const std::string& key, const std::string& label);
    void addBool(const std::string& key, const std::string& label, bool def);

    // The first record with an equal key decides, whatever its kind; no record gives the
    // neutral value.
    int32_t getInt(const std::string& key) const;
    float getReal(const std::string& key) const;
    std::string getString(const std::string& key) const;
    bool getBool(const std::string& key) const;

    // Shows or hides every record with this key.
    void setEnabled(const std::string& key, bool enabled);

    // Recomputes which records are shown after the record with this key changed (the
    // empty key: after construction); true exactly when the key is a selector.
    virtual bool parameterChanged(const std::string& key);

    std::list<Par> pars;

private:
    const Par* find(const std::string& key) const;

    std::string id;
    std::string title;
};
