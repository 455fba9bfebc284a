#include "effects/AmplitudePhaseS.h"

#include <cmath>

#include "signal/SndFreq.h"

AmplitudePhaseS::AmplitudePhaseS() : Process("SNDFREQ_AMPPHASE", "Amplitude/Phase modifier") {
    setNumInputs(1);
    setNumOutputs(1);
    addChoice("TYPE", "Type", "Power|AmplitudePhase|Amp1|Threshold", "Power");
    addReal("POWER", "Power", 0.1f, 10.0f, 1.0f, 1, 0.0f);
    addReal("AMPPOWER", "Amplitude Power", 0.1f, 10.0f, 1.0f, 1, 0.0f);
    addReal("PHASEMUL", "Phase Multiplier", 0.1f, 10.0f, 1.0f, 1, 0.0f);
    addReal("THDB", "Threshold (dB)", -80.0f, 0.0f, -20.0f, 0, 0.0f);
    addBool("THUP", "Upper Mode", false);
    parameterChanged("");
}

bool AmplitudePhaseS::parameterChanged(const std::string& key) {
    const std::string type = getString("TYPE");
    setEnabled("POWER", type == "Power");
    setEnabled("AMPPOWER", type == "AmplitudePhase");
    setEnabled("PHASEMUL", type == "AmplitudePhase");
    setEnabled("THDB", type == "Threshold");
    setEnabled("THUP", type == "Threshold");
    return key == "TYPE";
}

int32_t AmplitudePhaseS::getInputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

int32_t AmplitudePhaseS::getOutputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

bool AmplitudePhaseS::process() {
    if (inputs.empty() || outputs.empty() || !inputs[0] || !outputs[0]) return false;
    SndFreq& in = *static_cast<SndFreq*>(inputs[0]);
    SndFreq& out = *static_cast<SndFreq*>(outputs[0]);
    out.copySampleRate(in);

    const std::string type = getString("TYPE");
    if (type == "Power") {
        const float power = getReal("POWER");
        applyPower(in, out, power, power);
    }
    if (type == "AmplitudePhase") {
        const float ampPower = getReal("AMPPOWER");
        const float phaseMul = getReal("PHASEMUL");
        applyPower(in, out, ampPower, phaseMul);
    }
    if (type == "Amp1") applyUnitAmplitude(in, out);
    if (type == "Threshold") {
        const bool upper = getBool("THUP");
        const float db = getReal("THDB");
        const float t = static_cast<float>(std::exp(db * 2.302585093 / 20.0));
        applyThreshold(in, out, t, upper);
    }
    return true;
}

void AmplitudePhaseS::applyPower(const SndFreq& in, SndFreq& out, float ampPower,
                                 float phaseMul) {
    const int nx = in.getNx();
    if (&out != &in) out.setNx(nx);
    if (nx == 0) return;
    // Taken before any bin is written, so in place and out of place agree.
    const float peak = in.getMaxAmplitude();
    for (int k = 0; k < nx / 2; k++) {
        float re, im;
        in.get(k, re, im);
        const float p = static_cast<float>(std::atan2(im, re));
        const float m = static_cast<float>(std::sqrt(static_cast<double>(re) * re +
                                                     static_cast<double>(im) * im));
        const float a = static_cast<float>(
            std::pow(static_cast<double>(m) / peak, static_cast<double>(ampPower)));
        const float p2 = p * phaseMul;
        out.set(k, static_cast<float>(std::cos(p2) * a), static_cast<float>(std::sin(p2) * a));
    }
}

void AmplitudePhaseS::applyUnitAmplitude(const SndFreq& in, SndFreq& out) {
    const int nx = in.getNx();
    if (&out != &in) out.setNx(nx);
    for (int k = 0; k < nx / 2; k++) {
        float re, im;
        in.get(k, re, im);
        const float p = static_cast<float>(std::atan2(im, re));
        out.set(k, static_cast<float>(std::cos(p)), static_cast<float>(std::sin(p)));
    }
}

void AmplitudePhaseS::applyThreshold(const SndFreq& in, SndFreq& out, float threshold,
                                     bool upper) {
    const int nx = in.getNx();
    if (&out != &in) out.setNx(nx);
    if (nx == 0) return;
    const float peak = in.getMaxAmplitude();
    for (int k = 0; k < nx / 2; k++) {
        float re, im;
        in.get(k, re, im);
        const float r = static_cast<float>(
            std::sqrt(static_cast<double>(re) * re + static_cast<double>(im) * im) / peak);
        float g = 1.0f;
        if (upper && r > threshold) g = 0.0f;
        if (!upper && r <= threshold) g = 0.0f;
        out.set(k, re * g, im * g);
    }
}
