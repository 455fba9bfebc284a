#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class SndFreq;

// Reshapes the magnitudes and phases of a sound spectrum: raises every bin's magnitude,
// taken relative to the spectrum's peak, to a power and multiplies its phase; gives every
// bin unit magnitude; or zeroes the bins on one side of a level threshold. The results are
// left normalised to the peak.
//
// The kernels visit bins 0 .. nx/2 - 1; bin nx/2 keeps its value in place and is 0 out of
// place. in and out may be the same object; a different out first takes in's size.
class AmplitudePhaseS : public Process {
public:
    AmplitudePhaseS();

    bool parameterChanged(const std::string& key) override;
    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    bool process() override;

    // Each bin becomes (m / M)^ampPower * exp(i * phase * phaseMul), M the input's peak.
    static void applyPower(const SndFreq& in, SndFreq& out, float ampPower, float phaseMul);
    // Each bin keeps its phase with magnitude 1; a zero bin becomes (1, 0).
    static void applyUnitAmplitude(const SndFreq& in, SndFreq& out);
    // threshold is a level relative to the peak. upper zeroes the bins above it; otherwise
    // the bins at or below it are zeroed. The others pass unchanged.
    static void applyThreshold(const SndFreq& in, SndFreq& out, float threshold, bool upper);
};
