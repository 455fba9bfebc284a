#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class Img;

// Moves the pixels of an image by a geometric mapping about the pixel (nx/2, ny/2): every
// output pixel is read, by wrapped bilinear interpolation, from the source point that the
// mapping gives for its own position. The stretch factors act inversely to the spectrum
// twin's, so a factor above 1 enlarges the picture.
class StretchI : public Process {
public:
    // Mapping codes, the same as the spectrum twin's.
    static const int MOVE = 0;
    static const int ROTATE = 1;
    static const int SLANT = 2;
    static const int STRETCH = 3;
    static const int WOBBLE = 4;

    StretchI();

    bool parameterChanged(const std::string& key) override;
    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    bool process() override;

    // Fills out from source by the mapping in the fields. source and out must be different
    // objects (process copies the input when it runs in place); out takes source's size.
    void warp(const Img& source, Img& out);

    // Written by process before each warp; only warp reads them.
    int32_t mode = STRETCH;
    float stretchX = 1.0f;  // 1 / STRETCHX
    float stretchY = 1.0f;  // 1 / STRETCHY
    float amount = 0.0f;
    float phase = 0.0f;
    float moveX = 0.0f;
    float moveY = 0.0f;
    float wobbleX = 1.0f;
    float wobbleY = 1.0f;
    float angle = 0.0f;   // radians
    float slantX = 0.0f;  // SLANTX cubed
    float slantY = 0.0f;  // SLANTY cubed
};
