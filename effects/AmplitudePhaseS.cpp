/*
 * Rewrites the bins of a sound spectrum by one of four kernels, chosen by TYPE. process copies the
 * sample rate, reads the settings that kind needs and passes both spectra to a static kernel,
 * which sizes the output and walks the bins. The peak-relative kernels take the peak first and
 * leave the per-bin arithmetic to the amplitudephase functions.
 */
#include "effects/AmplitudePhaseS.h"

#include <cmath>

#include "effects/AmplitudePhaseRules.h"
#include "signal/SndFreq.h"

AmplitudePhaseS::AmplitudePhaseS() : Process("SNDFREQ_AMPPHASE", "Amplitude/Phase modifier") {
    setNumInputs(1);
    setNumOutputs(1);
    amplitudephase::addParameters(*this, 0.1f, 10.0f);
    parameterChanged("");
}

bool AmplitudePhaseS::parameterChanged(const std::string& key) {
    return amplitudephase::parameterChanged(*this, key);
}

int32_t AmplitudePhaseS::getInputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

int32_t AmplitudePhaseS::getOutputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

bool AmplitudePhaseS::process() {
    if (!slotsFilled(1)) return false;
    SndFreq& in = *static_cast<SndFreq*>(inputs[0]);
    SndFreq& out = *static_cast<SndFreq*>(outputs[0]);
    out.copySampleRate(in);

    const std::string type = getString("TYPE");
    if (type == "Power") {
        const float power = getReal("POWER");
        // One exponent serves both roles: with POWER 2, a bin at half the peak with phase 0.3 goes
        // to magnitude 0.25 and phase 0.6.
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
        // Decibels to an amplitude ratio, 10^(db / 20): -20 dB gives 0.1, so with a peak of 50 the
        // limit is magnitude 5.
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
        amplitudephase::powerBin(re, im, peak, ampPower, phaseMul);
        out.set(k, re, im);
    }
}

void AmplitudePhaseS::applyUnitAmplitude(const SndFreq& in, SndFreq& out) {
    const int nx = in.getNx();
    if (&out != &in) out.setNx(nx);
    for (int k = 0; k < nx / 2; k++) {
        float re, im;
        in.get(k, re, im);
        // Going through the angle avoids dividing by the magnitude, so a zero bin needs no branch.
        // For (3, 4) the angle is about 0.927 and the result (0.6, 0.8).
        const float p =
            static_cast<float>(std::atan2(static_cast<double>(im), static_cast<double>(re)));
        out.set(k, static_cast<float>(std::cos(static_cast<double>(p))),
                static_cast<float>(std::sin(static_cast<double>(p))));
    }
}

void AmplitudePhaseS::applyThreshold(const SndFreq& in, SndFreq& out, float threshold,
                                     bool upper) {
    const int nx = in.getNx();
    if (&out != &in) out.setNx(nx);
    if (nx == 0) return;
    // Read before the loop, since in place the writes could zero the peak bin and move the limit
    // for later bins.
    const float peak = in.getMaxAmplitude();
    for (int k = 0; k < nx / 2; k++) {
        float re, im;
        in.get(k, re, im);
        const float g = amplitudephase::thresholdGain(re, im, peak, threshold, upper);
        out.set(k, re * g, im * g);
    }
}
