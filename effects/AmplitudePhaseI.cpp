#include "effects/AmplitudePhaseI.h"

#include <cmath>

#include "effects/AmplitudePhaseRules.h"
#include "process/Numeric.h"
#include "signal/ImgFreq.h"

namespace {

// Calls step(x, y) on every stored bin of an nx by ny half-plane spectrum exactly once,
// row by row in memory order: rows 0 .. ny/2, columns -((nx + 1)/2) .. nx/2 - 1 (a width
// of 1 stores only column -1, which is left alone). Each step reads and writes its own bin
// only, so the order is free.
template <class Step>
void forEachBin(const ImgFreq& in, Step step) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    const int lastRow = imin(ny - 1, ny / 2);
    const int firstColumn = -imin(nx - 1, (nx + 1) / 2);
    for (int y = 0; y <= lastRow; y++)
        for (int x = firstColumn; x < nx / 2; x++) step(x, y);
}

}  // namespace

AmplitudePhaseI::AmplitudePhaseI() : Process("IMGFREQ_FILTER", "Filter") {
    setNumInputs(1);
    setNumOutputs(1);
    amplitudephase::addParameters(*this, 0.3f, 3.0f);
    parameterChanged("");
}

bool AmplitudePhaseI::parameterChanged(const std::string& key) {
    return amplitudephase::parameterChanged(*this, key);
}

int32_t AmplitudePhaseI::getInputType(int32_t i) {
    return i == 0 ? OBJ_IMGFREQ : OBJ_NONE;
}

int32_t AmplitudePhaseI::getOutputType(int32_t i) {
    return i == 0 ? OBJ_IMGFREQ : OBJ_NONE;
}

bool AmplitudePhaseI::process() {
    if (!slotsFilled(1)) return false;
    ImgFreq& in = *static_cast<ImgFreq*>(inputs[0]);
    ImgFreq& out = *static_cast<ImgFreq*>(outputs[0]);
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
    // Exponent 0 gives every bin magnitude 1 and keeps its phase.
    if (type == "Amp1") applyPower(in, out, 0.0f, 1.0f);
    if (type == "Threshold") {
        const bool upper = getBool("THUP");
        const float db = getReal("THDB");
        const float t = static_cast<float>(std::exp(db * 2.302585093 / 20.0));
        applyThreshold(in, out, t, upper);
    }
    return true;
}

void AmplitudePhaseI::applyPower(const ImgFreq& in, ImgFreq& out, float ampPower,
                                 float phaseMul) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    if (&out != &in) out.setSize(nx, ny);
    if (nx == 0 || ny == 0) return;
    // Taken before any bin is written, so in place and out of place agree.
    const float peak = in.getMaxAmplitude();
    forEachBin(in, [&](int x, int y) {
        float re, im;
        in.get(x, y, re, im);
        amplitudephase::powerBin(re, im, peak, ampPower, phaseMul);
        out.set(x, y, re, im);
    });
}

void AmplitudePhaseI::applyThreshold(const ImgFreq& in, ImgFreq& out, float threshold,
                                     bool upper) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    if (&out != &in) out.setSize(nx, ny);
    if (nx == 0 || ny == 0) return;
    const float peak = in.getMaxAmplitude();
    forEachBin(in, [&](int x, int y) {
        float re, im;
        in.get(x, y, re, im);
        const float g = amplitudephase::thresholdGain(re, im, peak, threshold, upper);
        out.set(x, y, re * g, im * g);
    });
}
