/*
 * Builds parameter records and converts their values to and from slider positions. The factories
 * fill the fields of one kind and turn the curve setting into the exponent that getPosition and
 * setPosition apply later. Typed reads and writes check the kind first, and a write to a record of
 * another kind is ignored. Numeric reads clamp again because the fields are public and can be
 * changed without the setters.
 */
#include "process/Par.h"

#include <cmath>

#include "process/Numeric.h"

namespace {

// Slider exponent 2^(curve / 10), the power in double precision.
float curveExponent(float curve) {
    // Curve 0 gives exponent 1, a straight slider; 10 gives 2 and 30 gives 8.
    return static_cast<float>(std::pow(2.0, static_cast<double>(curve) * 0.1));
}

// The single-precision value nearest to 1e-10, the floor of a logarithmic bound.
const float LOG_FLOOR = static_cast<float>(1e-10);

}  // namespace

Par::Par(const std::string& k, const std::string& l, int32_t kd) : label(l), key(k), kind(kd) {}

Par Par::separator(const std::string& key, const std::string& label) {
    return Par(key, label, PAR_SEPARATOR);
}

Par Par::integer(const std::string& key, const std::string& label, int32_t min, int32_t max,
                 int32_t def, float curve) {
    Par p(key, label, PAR_INT);
    p.intMin = min;
    p.intMax = max;
    p.intValue = clampValue(def, min, max);
    // The clamp holds the exponent within 1 to 8. real passes its curve on unclamped, so -10 there
    // gives 0.5.
    p.intCurve = curveExponent(clampValue(curve, 0.0f, 30.0f));
    return p;
}

Par Par::intPresets(const std::string& key, const std::string& label, const std::string& presets,
                    int32_t min, int32_t max, int32_t def) {
    Par p(key, label, PAR_INT_PRESETS);
    p.presets = presets;
    p.intMin = min;
    p.intMax = max;
    // Stored as given; getInt brings it into the bounds on reading.
    p.intValue = def;
    return p;
}

Par Par::real(const std::string& key, const std::string& label, float min, float max, float def,
              int32_t scale, float curve) {
    Par p(key, label, PAR_REAL);
    // A logarithmic scale divides by the lower bound and takes logarithms, so both bounds must be
    // above zero. They are raised before the default is clamped, so a default of 0 becomes the
    // floor as well.
    if (scale == 1) {
        if (static_cast<double>(max) < 1e-10) max = LOG_FLOOR;
        if (static_cast<double>(min) < 1e-10) min = LOG_FLOOR;
    }
    p.realMin = min;
    p.realMax = max;
    p.realValue = clampValue(def, min, max);
    p.realScale = scale;
    p.realCurve = curveExponent(curve);
    return p;
}

Par Par::realPresets(const std::string& key, const std::string& label, const std::string& presets,
                     float min, float max, float def) {
    Par p(key, label, PAR_REAL_PRESETS);
    p.presets = presets;
    p.realMin = min;
    p.realMax = max;
    p.realValue = clampValue(def, min, max);
    return p;
}

Par Par::choice(const std::string& key, const std::string& label, const std::string& options,
                const std::string& def) {
    Par p(key, label, PAR_CHOICE);
    p.options = options;
    p.stringValue = def;
    return p;
}

Par Par::boolean(const std::string& key, const std::string& label, bool def) {
    Par p(key, label, PAR_BOOL);
    p.boolValue = def;
    return p;
}

int32_t Par::getInt() const {
    if (kind != PAR_INT && kind != PAR_INT_PRESETS) return 0;
    return clampValue(intValue, intMin, intMax);
}

float Par::getReal() const {
    if (kind != PAR_REAL && kind != PAR_REAL_PRESETS) return 0.0f;
    return clampValue(realValue, realMin, realMax);
}

std::string Par::getString() const {
    return kind == PAR_CHOICE ? stringValue : std::string();
}

bool Par::getBool() const {
    return kind == PAR_BOOL ? boolValue : false;
}

void Par::setInt(int32_t v) {
    if (kind == PAR_INT || kind == PAR_INT_PRESETS) intValue = clampValue(v, intMin, intMax);
}

void Par::setReal(float v) {
    if (kind == PAR_REAL || kind == PAR_REAL_PRESETS) realValue = clampValue(v, realMin, realMax);
}

void Par::setString(const std::string& v) {
    // The text is not compared with the options.
    if (kind == PAR_CHOICE) stringValue = v;
}

void Par::setBool(bool v) {
    if (kind == PAR_BOOL) boolValue = v;
}

// Undoes the curve with the inverse power. With bounds 0 to 100 and exponent 2, the value 25 gives
// t = 0.25 and position 0.5. The bounds must differ, since their distance is the divisor.
float Par::getPosition() const {
    if (kind == PAR_INT) {
        const float t = static_cast<float>(intValue - intMin) / static_cast<float>(intMax - intMin);
        return static_cast<float>(std::pow(static_cast<double>(t), 1.0 / intCurve));
    }
    if (kind == PAR_REAL) {
        float t;
        // With bounds 1 to 100 the value 10 gives t = 0.5, as equal slider steps stand for equal
        // ratios.
        if (realScale == 1)
            t = static_cast<float>(std::log(static_cast<double>(realValue) / realMin) /
                                   std::log(static_cast<double>(realMax) / realMin));
        else
            t = (realValue - realMin) / (realMax - realMin);
        return static_cast<float>(std::pow(static_cast<double>(t), 1.0 / realCurve));
    }
    return 0.5f;
}

void Par::setPosition(float pos) {
    // A negative position raised to a fractional power would give NaN, and one above 1 would
    // overshoot the upper bound.
    if (pos < 0.0f)
        pos = 0.0f;
    else if (pos > 1.0f)
        pos = 1.0f;
    if (kind == PAR_INT) {
        const float p = static_cast<float>(std::pow(static_cast<double>(pos), static_cast<double>(intCurve)));
        // The cast cuts towards zero: with bounds -10 to 10 and exponent 1, position 0.27 gives
        // -4.6 and stores -4.
        intValue = static_cast<int32_t>(static_cast<float>(intMax - intMin) * p + static_cast<float>(intMin));
    } else if (kind == PAR_REAL) {
        const float p = static_cast<float>(std::pow(static_cast<double>(pos), static_cast<double>(realCurve)));
        // Inverse of the logarithmic branch in getPosition: bounds 1 to 100, position 0.5 and
        // exponent 1 give 10.
        if (realScale == 1)
            realValue = static_cast<float>(
                std::exp(std::log(static_cast<double>(realMax) / realMin) * p) * realMin);
        else
            realValue = realMin + (realMax - realMin) * p;
    }
}
