/*
 * Warps an image by inverse mapping: for each output pixel it computes the source point to read,
 * so the result has no holes. The process method picks the mapping, converts the parameters into
 * the fields and then calls warp, which reads its settings only from those fields. The source must
 * stay unchanged during the pass, hence the copy when input and output are one object.
 */
#include "effects/StretchI.h"

#include <cmath>
#include <memory>

#include "effects/Constants.h"
#include "effects/StretchRules.h"
#include "signal/Img.h"

StretchI::StretchI() : Process("IMG_STRETCH", "Stretch") {
    setNumInputs(1);
    setNumOutputs(1);
    const float pi = static_cast<float>(PI);
    addChoice("TYPE", "Type", "Stretch|Move|Rotate|Slant|Wobble", "Stretch");
    addReal("AMOUNT", "Amount", 0.0f, 100.0f, 10.0f, 0, 20.0f);
    addReal("STRETCHX", "X Stretch", 0.1f, 10.0f, 1.0f, 1, 10.0f);
    addReal("STRETCHY", "Y Stretch", 0.1f, 10.0f, 1.0f, 1, 10.0f);
    addReal("MOVEX", "X Move", -100.0f, 100.0f, 0.0f, 0, 0.0f);
    addReal("MOVEY", "Y Move", -100.0f, 100.0f, 0.0f, 0, 0.0f);
    addReal("WOBBLEX", "X Wobble", 1.0f, 100.0f, 2.0f, 1, 10.0f);
    addReal("WOBBLEY", "Y Wobble", 1.0f, 100.0f, 2.0f, 1, 10.0f);
    addReal("PHASE", "Phase", -pi, pi, 0.0f, 0, 0.0f);
    addReal("ANGLE", "ANGLE", -180.0f, 180.0f, 0.0f, 0, 0.0f);
    addReal("SLANTX", "X Slant", -2.0f, 2.0f, 0.0f, 0, 0.0f);
    addReal("SLANTY", "Y Slant", -2.0f, 2.0f, 0.0f, 0, 0.0f);
    parameterChanged("");
}

// The rules are shared with StretchIF through the same helper, so the parameter keys of both
// classes must agree with it.
bool StretchI::parameterChanged(const std::string& key) {
    return stretch::parameterChanged(*this, key);
}

int32_t StretchI::getInputType(int32_t i) {
    return i == 0 ? OBJ_IMG : OBJ_NONE;
}

int32_t StretchI::getOutputType(int32_t i) {
    return i == 0 ? OBJ_IMG : OBJ_NONE;
}

bool StretchI::process() {
    if (!slotsFilled(1)) return false;
    Img* in = static_cast<Img*>(inputs[0]);
    Img* out = static_cast<Img*>(outputs[0]);
    // Every output pixel reads several source pixels, so in place the source must be a copy.
    std::unique_ptr<Img> copy;
    if (in == out) copy = std::make_unique<Img>(*in);
    const Img& source = copy ? *copy : *in;
    out->copySampleRate(source);

    const std::string t = getString("TYPE");
    // Also the mapping for a text that matches no option.
    mode = STRETCH;
    if (t == "Stretch") mode = STRETCH;
    if (t == "Move") mode = MOVE;
    if (t == "Rotate") mode = ROTATE;
    if (t == "Wobble") mode = WOBBLE;
    if (t == "Slant") mode = SLANT;

    angle = static_cast<float>(getReal("ANGLE") / 180.0 * PI);
    const float sx = getReal("SLANTX");
    const float sy = getReal("SLANTY");
    // Cubing keeps the sign and gives finer control near zero: 0.5 becomes 0.125 and -2 becomes
    // -8.
    slantX = sx * sx * sx;
    slantY = sy * sy * sy;
    // Reciprocals: a factor 2 reads half as far from the centre, doubling the picture.
    stretchX = 1.0f / getReal("STRETCHX");
    stretchY = 1.0f / getReal("STRETCHY");
    amount = getReal("AMOUNT");
    phase = getReal("PHASE");
    moveX = getReal("MOVEX");
    moveY = getReal("MOVEY");
    wobbleX = getReal("WOBBLEX");
    wobbleY = getReal("WOBBLEY");

    // Has to come after the fields are set, since warp takes no other settings.
    warp(source, *out);
    return true;
}

void StretchI::warp(const Img& source, Img& out) {
    const int nx = source.getNx();
    const int ny = source.getNy();
    if (&out != &source) out.setSize(nx, ny);
    if (nx == 0 || ny == 0) return;

    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    // Every pixel is written once. Coordinates are taken about the pixel (nx/2, ny/2).
    for (int y = 0; y < ny; y++) {
        // The integer division puts the centre on a pixel: height 5 gives -2 .. 2, height 4 gives
        // -2 .. 1.
        const double Y = y - ny / 2;
        const double v = static_cast<float>(Y / ny);
        for (int x = 0; x < nx; x++) {
            const double X = x - nx / 2;
            const double u = static_cast<float>(X / nx);
            double px, py;
            switch (mode) {
            case MOVE:
                // The offset moves the reading point, so the picture goes the other way: with
                // moveX = 10, output column 50 shows source column 60.
                px = X + moveX;
                py = Y + moveY;
                break;
            case ROTATE:
                px = X * c + Y * s;
                py = Y * c - X * s;
                break;
            case SLANT:
                // Both lines use the unslanted X and Y; feeding px into the second would give a
                // different mapping.
                px = X + Y * slantX;
                py = Y + X * slantY;
                break;
            case STRETCH:
                px = X * stretchX;
                py = Y * stretchY;
                break;
            case WOBBLE:
                // Rows shift sideways by their height and columns vertically by their position, by
                // up to amount pixels. WOBBLEX counts waves over the full height: 2 waves on 100
                // rows repeat every 50.
                px = X + amount * std::sin(2.0 * PI * wobbleX * v + phase);
                py = Y + amount * std::sin(2.0 * PI * wobbleY * u + phase);
                break;
            default:
                px = X;
                py = Y;
                break;
            }
            // Back from centred to pixel coordinates. The point may be fractional or outside the
            // image, which the wrapped interpolation allows for.
            const float rx = static_cast<float>(nx / 2 + static_cast<float>(px));
            const float ry = static_cast<float>(ny / 2 + static_cast<float>(py));
            out.set(x, y, source.getInterpolated(rx, ry));
        }
    }
}
