/*
 * Warps an image spectrum with the same mappings as StretchI, but on signed frequency indices, so
 * the fixed point is the zero frequency and not the middle of a picture. The process method fills
 * the fields from the parameters, and warp then computes, for each bin it writes, the source
 * position to interpolate. Only the stored half of the rows is visited. Running in place needs a
 * copy, because later bins still read source values that earlier ones would have overwritten.
 */
#include "effects/StretchIF.h"

#include <cmath>
#include <memory>

#include "effects/Constants.h"
#include "effects/StretchRules.h"
#include "process/Numeric.h"
#include "signal/ImgFreq.h"

StretchIF::StretchIF() : Process("IMGFREQ_STRETCH", "Stretch") {
    setNumInputs(1);
    setNumOutputs(1);
    const float pi = static_cast<float>(PI);
    addChoice("TYPE", "Type", "Stretch|Move|Rotate|Slant|Wobble", "Stretch");
    addReal("AMOUNT", "Amount", 0.0f, 100.0f, 10.0f, 0, 20.0f);
    addReal("STRETCHX", "X Stretch", 0.01f, 100.0f, 1.0f, 1, 10.0f);
    addReal("STRETCHY", "Y Stretch", 0.01f, 100.0f, 1.0f, 1, 10.0f);
    addReal("MOVEX", "X Move", -100.0f, 100.0f, 0.0f, 0, 0.0f);
    addReal("MOVEY", "Y Move", -100.0f, 100.0f, 0.0f, 0, 0.0f);
    addReal("WOBBLEX", "X Wobble", 1.0f, 100.0f, 10.0f, 1, 10.0f);
    addReal("WOBBLEY", "Y Wobble", 1.0f, 100.0f, 10.0f, 1, 10.0f);
    addReal("PHASE", "Phase", -pi, pi, 0.0f, 0, 0.0f);
    addReal("ANGLE", "ANGLE", -180.0f, 180.0f, 0.0f, 0, 0.0f);
    addReal("SLANTX", "X Slant", -2.0f, 2.0f, 0.0f, 0, 0.0f);
    addReal("SLANTY", "Y Slant", -2.0f, 2.0f, 0.0f, 0, 0.0f);
    parameterChanged("");
}

// Enabling is decided by the helper that StretchI calls too, so a change to it affects both
// effects.
bool StretchIF::parameterChanged(const std::string& key) {
    return stretch::parameterChanged(*this, key);
}

int32_t StretchIF::getInputType(int32_t i) {
    return i == 0 ? OBJ_IMGFREQ : OBJ_NONE;
}

int32_t StretchIF::getOutputType(int32_t i) {
    return i == 0 ? OBJ_IMGFREQ : OBJ_NONE;
}

bool StretchIF::process() {
    if (!slotsFilled(1)) return false;
    ImgFreq* in = static_cast<ImgFreq*>(inputs[0]);
    ImgFreq* out = static_cast<ImgFreq*>(outputs[0]);
    // Every output bin reads several source bins, so in place the source must be a copy.
    std::unique_ptr<ImgFreq> copy;
    if (in == out) copy = std::make_unique<ImgFreq>(*in);
    // The copy belongs to this method and outlives the warp call, so the reference stays valid
    // throughout the pass.
    const ImgFreq& source = copy ? *copy : *in;
    out->copySampleRate(source);

    const std::string t = getString("TYPE");
    mode = STRETCH;
    if (t == "Stretch") mode = STRETCH;
    if (t == "Move") mode = MOVE;
    if (t == "Rotate") mode = ROTATE;
    if (t == "Wobble") mode = WOBBLE;
    if (t == "Slant") mode = SLANT;

    angle = static_cast<float>(getReal("ANGLE") / 180.0 * PI);
    const float sx = getReal("SLANTX");
    const float sy = getReal("SLANTY");
    // The cube makes small slants easier to set and keeps their direction: 1 stays 1, 0.1 becomes
    // 0.001.
    slantX = sx * sx * sx;
    slantY = sy * sy * sy;
    // Used directly, without the reciprocal that StretchI takes: a factor of 2 fills bin 3 from
    // position 6, drawing the spectrum in towards zero frequency.
    stretchX = getReal("STRETCHX");
    stretchY = getReal("STRETCHY");
    amount = getReal("AMOUNT");
    phase = getReal("PHASE");
    moveX = getReal("MOVEX");
    moveY = getReal("MOVEY");
    wobbleX = getReal("WOBBLEX");
    wobbleY = getReal("WOBBLEY");

    warp(source, *out);
    return true;
}

void StretchIF::warp(const ImgFreq& source, ImgFreq& out) {
    const int nx = source.getNx();
    const int ny = source.getNy();
    if (&out != &source) out.setSize(nx, ny);
    if (nx == 0 || ny == 0) return;

    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    // Every stored bin is written once: rows 0 .. ny/2 and columns -((nx + 1)/2) .. nx/2 - 1,
    // within the signed range 1 - nx .. nx - 1 (a width of 1 stores only column -1, which
    // the pass leaves alone).
    const int lastRow = imin(ny - 1, ny / 2);
    // Width 8 gives columns -4 .. 3 and width 5 gives -3 .. 1. For width 1 the first column is 0
    // and the last -1, so the loop below does not run.
    const int firstColumn = imax(1 - nx, -((nx + 1) / 2));
    const int lastColumn = imin(nx - 1, nx / 2 - 1);
    for (int y = 0; y <= lastRow; y++) {
        // Indices are already signed about zero frequency, so no centre is subtracted here or
        // added back later.
        const double Y = y;
        // Divides by the full height although only rows up to ny/2 are visited, so v ends near 0.5
        // and a WOBBLEX of 10 shows about 5 waves.
        const double v = static_cast<float>(Y / ny);
        for (int x = firstColumn; x <= lastColumn; x++) {
            const double X = x;
            const double u = static_cast<float>(X / nx);
            double px, py;
            switch (mode) {
            case MOVE:
                // The offset is in bins and applies to the reading position, so a positive moveX
                // shifts the content towards lower columns.
                px = X + moveX;
                py = Y + moveY;
                break;
            case ROTATE:
                px = X * c + Y * s;
                // The row position can turn negative: at 90 degrees, column 3 of row 0 reads from
                // about row -3. Such positions go to the interpolation as they are.
                py = Y * c - X * s;
                break;
            case SLANT:
                px = X + Y * slantX;
                py = Y + X * slantY;
                break;
            case STRETCH:
                px = X * stretchX;
                py = Y * stretchY;
                break;
            case WOBBLE:
                // The sine terms depend on the output position, not on the shifted one, so the two
                // directions do not influence each other.
                px = X + amount * std::sin(2.0 * PI * wobbleX * v + phase);
                py = Y + amount * std::sin(2.0 * PI * wobbleY * u + phase);
                break;
            default:
                px = X;
                py = Y;
                break;
            }
            float re, im;
            // Both parts are read at one common position, so the bin stays a consistent complex
            // value.
            source.getInterpolated(static_cast<float>(px), static_cast<float>(py), re, im);
            out.set(x, y, re, im);
        }
    }
}
