#pragma once

// What the sound and image amplitude/phase effects share: the same records, visibility rule
// and per-bin formulas; only the container and the three power ranges differ.

#include <cmath>

#include "process/Parameters.h"

namespace amplitudephase {

// The six records in dialog order; the three power records run from lo to hi.
inline void addParameters(Parameters& p, float lo, float hi) {
    p.addChoice("TYPE", "Type", "Power|AmplitudePhase|Amp1|Threshold", "Power");
    p.addReal("POWER", "Power", lo, hi, 1.0f, 1, 0.0f);
    p.addReal("AMPPOWER", "Amplitude Power", lo, hi, 1.0f, 1, 0.0f);
    p.addReal("PHASEMUL", "Phase Multiplier", lo, hi, 1.0f, 1, 0.0f);
    p.addReal("THDB", "Threshold (dB)", -80.0f, 0.0f, -20.0f, 0, 0.0f);
    p.addBool("THUP", "Upper Mode", false);
}

// Shows the records the chosen type uses; "TYPE" is the one selector.
inline bool parameterChanged(Parameters& p, const std::string& key) {
    const std::string type = p.getString("TYPE");
    p.setEnabled("POWER", type == "Power");
    p.setEnabled("AMPPOWER", type == "AmplitudePhase");
    p.setEnabled("PHASEMUL", type == "AmplitudePhase");
    p.setEnabled("THDB", type == "Threshold");
    p.setEnabled("THUP", type == "Threshold");
    return key == "TYPE";
}

// One bin's magnitude, relative to the peak, raised to ampPower, and its phase multiplied by
// phaseMul; the bin is rewritten in (re, im).
inline void powerBin(float& re, float& im, float peak, float ampPower, float phaseMul) {
    const float p =
        static_cast<float>(std::atan2(static_cast<double>(im), static_cast<double>(re)));
    const float m = static_cast<float>(
        std::sqrt(static_cast<double>(re) * re + static_cast<double>(im) * im));
    const float a =
        static_cast<float>(std::pow(static_cast<double>(m) / peak, static_cast<double>(ampPower)));
    const float p2 = p * phaseMul;
    re = static_cast<float>(std::cos(static_cast<double>(p2)) * a);
    im = static_cast<float>(std::sin(static_cast<double>(p2)) * a);
}

// 0 for a bin on the removed side of the threshold (relative to the peak), else 1.
inline float thresholdGain(float re, float im, float peak, float threshold, bool upper) {
    const float r = static_cast<float>(
        std::sqrt(static_cast<double>(re) * re + static_cast<double>(im) * im) / peak);
    if (upper && r > threshold) return 0.0f;
    if (!upper && r <= threshold) return 0.0f;
    return 1.0f;
}

}  // namespace amplitudephase
