#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class ImgFreq;

// The image twin of AmplitudePhaseS, on every stored bin of an image spectrum; "Amp1" is
// the power rule with exponent 0. It carries the image filter's id and title.
//
// in and out may be the same object; a different out first takes in's size, zero-filled.
class AmplitudePhaseI : public Process {
public:
    AmplitudePhaseI();

    bool parameterChanged(const std::string& key) override;
    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    bool process() override;

    // Each bin becomes (m / M)^ampPower * exp(i * phase * phaseMul), M the input's peak;
    // with ampPower 0 every bin, a zero one included, gets magnitude 1.
    static void applyPower(const ImgFreq& in, ImgFreq& out, float ampPower, float phaseMul);
    // upper zeroes the bins above the relative level threshold; otherwise the bins at or
    // below it are zeroed. The others pass unchanged.
    static void applyThreshold(const ImgFreq& in, ImgFreq& out, float threshold, bool upper);
};
