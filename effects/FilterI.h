#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class ImgFreq;

// The image spectrum filter: multiplies every stored bin by a gain that depends only on the
// bin's normalised distance from the constant bin along each axis (u = |x| * 0.5 / nx,
// v = y * 0.5 / ny, so both stay at or below about 0.25), or keeps one half of the columns.
// Bins (x, y) and (-x, y) always get the same gain.
class FilterI : public Process {
public:
    // Shape codes of applyFilter; any other code passes every bin unchanged.
    static const int LOWPASS = 0;
    static const int HIGHPASS = 1;
    static const int BPF_SQUARE = 2;
    static const int BPF_CORNER = 3;
    static const int CIRCLE = 4;
    static const int SINE = 5;

    FilterI();

    bool parameterChanged(const std::string& key) override;
    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    bool process() override;

    // fx1, fx2 are the horizontal corner frequencies, fy1, fy2 the vertical ones. in and out
    // may be the same object; a different out first takes in's size, zero-filled.
    void applyFilter(const ImgFreq& in, ImgFreq& out, float fx1, float fy1, float fx2, float fy2,
                     int filterType);
    // negative: keep the negative columns and zero column 0 and the positive ones;
    // otherwise keep column 0 and up and zero the negative columns.
    void keepOnly(const ImgFreq& in, ImgFreq& out, bool negative);
};
