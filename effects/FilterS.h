#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class SndFreq;

// The sound spectrum filter: multiplies every bin by a real gain that depends only on the
// bin's position, so magnitudes change and phases stay. Raised-cosine low-pass, high-pass,
// band-pass and band-stop; a comb whose teeth can be spread along a warped axis; and a
// harmonic-band filter that keeps Gaussian bands around the harmonics of a base frequency.
//
// Every kernel takes the input and output spectra, which may be the same object; a
// different output first takes the input's size, zero-filled. An empty spectrum is left
// as it is.
class FilterS : public Process {
public:
    FilterS();

    bool parameterChanged(const std::string& key) override;
    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    bool process() override;

    // Gain 1 up to freq - smooth/2, half a cosine period down to 0 at freq + smooth/2
    // (0.5 at freq); high-pass is one minus that.
    static void lowPass(const SndFreq& in, SndFreq& out, float freq, float smooth);
    static void highPass(const SndFreq& in, SndFreq& out, float freq, float smooth);
    // f1 and f2 may come in either order.
    static void bandPass(const SndFreq& in, SndFreq& out, float f1, float f2, float smooth);
    static void bandStop(const SndFreq& in, SndFreq& out, float f1, float f2, float smooth);
    // The edge shape behind the four kinds above; an edge at or below 0 Hz is absent. The
    // width smooth is at least 0.001 Hz.
    static void passBand(const SndFreq& in, SndFreq& out, bool invert, float low, float high,
                         float smooth);
    // With stretch 0 the gain is |cos(pi * f / freq + phase)|^strength: teeth of height 1
    // at every multiple of freq (at least 0.001 Hz).
    static void comb(const SndFreq& in, SndFreq& out, float freq, float strength, float phase,
                     float stretch);
    // Gaussian bands around the harmonics of freq (at least 10 Hz), normalised so that the
    // strongest point has gain 1; without gauss each gain becomes 0 or 1. Bins 0 and nx/2
    // are never written.
    static void padFilter(const SndFreq& in, SndFreq& out, float freq, float bandwidthCents,
                          int harmonics, bool gauss);
    // exp(-(d/b)^2), 0 beyond PROFILE_CUTOFF.
    static float profile(float d, float b);
};
