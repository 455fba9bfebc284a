#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class ImgFreq;

// Moves the content of an image spectrum by a geometric mapping about the constant bin:
// every output bin is read, by bilinear interpolation, from the source point that the
// mapping gives for its own signed column and row. Points outside what the interpolated read
// can reach, rows below 0 included, read (0, 0).
class StretchIF : public Process {
public:
    // Mapping codes (not in the order of the options).
    static const int MOVE = 0;
    static const int ROTATE = 1;
    static const int SLANT = 2;
    static const int STRETCH = 3;
    static const int WOBBLE = 4;

    StretchIF();

    bool parameterChanged(const std::string& key) override;
    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    bool process() override;

    // Fills out from source by the mapping in the fields. source and out must be different
    // objects (process copies the input when it runs in place); out takes source's size.
    void warp(const ImgFreq& source, ImgFreq& out);

    // Written by process before each warp; only warp reads them.
    int32_t mode = STRETCH;
    float stretchX = 1.0f;
    float stretchY = 1.0f;
    float amount = 0.0f;
    float phase = 0.0f;
    float moveX = 0.0f;
    float moveY = 0.0f;
    float angle = 0.0f;   // radians
    float slantX = 0.0f;  // SLANTX cubed
    float slantY = 0.0f;  // SLANTY cubed
    float wobbleX = 1.0f;
    float wobbleY = 1.0f;
};
