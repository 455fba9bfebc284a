#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class SndFreq;

// The PADsynth wavetable generator: every harmonic of a base frequency becomes a Gaussian
// band whose width grows with the harmonic's frequency; the bands are summed as real
// amplitudes and every bin then gets a random phase from globalRandom. The output is the
// spectrum of a sound of SAMPLES samples at SAMPLERATE Hz.
class PADsynthGen : public Process {
public:
    PADsynthGen();

    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    // False, with the output untouched, when the output slot is empty or SAMPLES would not
    // fit a 32-bit float count; the parameter range stays well below that.
    bool process() override;

    // Rebuilds out as the spectrum of an n-sample sound at rate Hz. A harmonic at or above
    // n/2 Hz ends the series (the bound is half the sample count, not half the rate). Bins 0
    // and n/2 stay zero; exactly n/2 draws are taken from globalRandom.
    void synthesize(SndFreq& out, int n, int rate, int harmonics, float hdamp, float freq,
                    float bandwidthCents, float bwScale, float detune);

    // exp(-(d/b)^2) / b, 0 beyond the profile cutoff: a band's area does not depend on its
    // width.
    static float profile(float d, float b);
};
