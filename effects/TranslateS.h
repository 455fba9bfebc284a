#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class SndFreq;

// Moves the bins of a sound spectrum: up or down by a number of bins, or reverses and
// conjugates the band between two bins ("Mirror") or every band of that width laid so that
// the two bins fall on band edges ("MirrorAll"). Bin values are moved bit for bit, only
// their imaginary parts flipped by the mirrors.
//
// in and out may be the same object; a different out first takes in's size, zero-filled
// (the mirrors skip that for a band of width 0 or 1). Positions above nx/2 read as (0, 0)
// and writes there are dropped.
class TranslateS : public Process {
public:
    TranslateS();

    bool parameterChanged(const std::string& key) override;
    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    bool process() override;

    // The bin number at or just below a frequency; 0 when the rate is not positive, so that
    // nothing moves.
    static int binOf(float freq, int nx, int rate);

    // Bins 0 .. nx/2 - 1 take the bin `bins` below (above); bin nx/2 is never written.
    static void shiftUp(const SndFreq& in, SndFreq& out, int bins);
    static void shiftDown(const SndFreq& in, SndFreq& out, int bins);
    // In place only the pairs from the two ends inwards are exchanged, so the middle one or
    // two bins keep their values; out of place every bin of the band is replaced and the
    // others are copied.
    static void mirror(const SndFreq& in, SndFreq& out, int b1, int b2);
    // Bands share their edge bins; out of place the bins no band covers stay 0.
    static void mirrorAll(const SndFreq& in, SndFreq& out, int b1, int b2);
};
