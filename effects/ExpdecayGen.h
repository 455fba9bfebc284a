#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class Snd;

// Decaying noise: white noise from globalRandom under an envelope that falls to -60 dB at
// the decay time, through three one-pole low-pass stages whose common coefficient falls
// with time, so the sound darkens as it decays. An optional delay of silence comes first.
class ExpdecayGen : public Process {
public:
    ExpdecayGen();

    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    // False, with the output untouched, when the output slot is empty or DURATION x
    // SAMPLERATE samples would not fit a 32-bit count; the parameter ranges stay well below
    // that.
    bool process() override;

    // Fills out with n samples at rate Hz; decay and delay in seconds. Every sample lies
    // within -1..1 for dampStart in 0..1. One draw per sample from the end of the delay on.
    void generate(Snd& out, int n, int rate, float decay, float damp, float dampStart, float delay);
};
