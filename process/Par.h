#pragma once

#include <cstdint>
#include <string>

// Parameter kinds.
const int PAR_SEPARATOR = 0;
const int PAR_INT = 1;
const int PAR_INT_PRESETS = 2;
const int PAR_REAL = 3;
const int PAR_REAL_PRESETS = 4;
const int PAR_CHOICE = 5;
const int PAR_BOOL = 6;

// One parameter record. Every field is public: the parameter panel reads them directly.
// A record is copied member by member; only the fields of its own kind carry meaning.
struct Par {
    // One constructor per kind; the kind is told apart by the argument types, so each one
    // is a named factory.
    static Par separator(const std::string& key, const std::string& label);
    static Par integer(const std::string& key, const std::string& label, int32_t min, int32_t max,
                       int32_t def, float curve);
    static Par intPresets(const std::string& key, const std::string& label,
                          const std::string& presets, int32_t min, int32_t max, int32_t def);
    static Par real(const std::string& key, const std::string& label, float min, float max,
                    float def, int32_t scale, float curve);
    static Par realPresets(const std::string& key, const std::string& label,
                           const std::string& presets, float min, float max, float def);
    static Par choice(const std::string& key, const std::string& label, const std::string& options,
                      const std::string& def);
    static Par boolean(const std::string& key, const std::string& label, bool def);

    std::string getLabel() const { return label; }
    std::string getKey() const { return key; }
    int32_t getKind() const { return kind; }

    // Typed reads clamp into the bounds; a record of another kind gives 0, "" or false.
    int32_t getInt() const;
    float getReal() const;
    std::string getString() const;
    bool getBool() const;
    void setInt(int32_t v);
    void setReal(float v);
    void setString(const std::string& v);
    void setBool(bool v);

    // Slider position 0..1 of the stored value, through the curve and scale (0.5 for kinds
    // without a slider), and back. setPosition truncates and does not clamp.
    float getPosition() const;
    void setPosition(float pos);

    bool enabled = true;
    std::string label;
    std::string key;
    int32_t kind = PAR_SEPARATOR;
    int32_t intValue = 0;
    int32_t intMin = 0;
    int32_t intMax = 0;
    float intCurve = 1.0f;
    float realValue = 0.0f;
    float realMin = 0.0f;
    float realMax = 0.0f;
    int32_t realScale = 0;  // 0 linear, 1 logarithmic
    float realCurve = 1.0f;
    std::string options;
    std::string stringValue;
    std::string presets;
    bool boolValue = false;

private:
    Par(const std::string& key, const std::string& label, int32_t kind);
};
