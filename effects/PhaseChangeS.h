#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class SndFreq;

// Keeps the magnitudes of a sound spectrum and rewrites its phases: either each bin's phase
// on its own ("Phase"), or the phase difference between each bin and the one below it, the
// group delay ("GroupDelay"), the new phases being the running sum of the changed
// differences from bin 0 up.
//
// The kernels visit bins 0 .. nx/2 - 1; bin nx/2 keeps its value in place and is 0 out of
// place. in and out may be the same object; a different out first takes in's size. Each
// kernel call seeds its own generator from the clock.
class PhaseChangeS : public Process {
public:
    // Rule codes of changePhases.
    static const int PHASE_ADD = 0;
    static const int PHASE_MULTIPLY = 1;
    static const int PHASE_RANDOMIZE = 2;
    static const int PHASE_AMPLITUDE = 3;
    static const int PHASE_REVERSE = 4;
    // Rule codes of changeGroupDelay; they do not follow the order of the options.
    static const int GD_ADD = 0;
    static const int GD_RANDOMIZE = 1;
    static const int GD_AMPLITUDE = 2;
    static const int GD_LINEAR = 3;
    static const int GD_NONLINEAR_SQUARE = 4;
    static const int GD_NONLINEAR_SINE = 5;

    PhaseChangeS();

    bool parameterChanged(const std::string& key) override;
    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    bool process() override;

    // Phase + amount, phase * amount, phase + a random turn within +-2 pi amount, phase +
    // 2 pi amount * magnitude / peak, or the negated phase; any other rule rebuilds each
    // bin from its own magnitude and phase.
    static void changePhases(const SndFreq& in, SndFreq& out, int rule, float amount);
    // Adds to each bin's group delay a constant a, smoothed noise (frequency sets the
    // smoothing), 2 pi a * magnitude / peak, 2 pi a * 2k/nx, a * d^2 / (4 pi) or a * sin(d).
    // Any other rule leaves the differences as they are.
    static void changeGroupDelay(const SndFreq& in, SndFreq& out, int rule, float a,
                                 float frequency);
};
