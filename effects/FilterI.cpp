/*
 * Scales the bins of an image spectrum by a real gain, taken from a filter shape or from the sign
 * of the column. process splits FREQ1 and FREQ2 into horizontal and vertical corners and calls
 * applyFilter, or keepOnly for the other type. Both kernels walk the same stored rows and columns,
 * pairing x with -x, and write through scaleBin.
 */
#include "effects/FilterI.h"

#include <cmath>
#include <vector>

#include "effects/Constants.h"
#include "process/Numeric.h"
#include "signal/ImgFreq.h"

FilterI::FilterI() : Process("IMGFREQ_FILTER", "Filter") {
    setNumInputs(1);
    setNumOutputs(1);
    addChoice("TYPE", "Type", "Filter|KeepOnly", "Filter");
    addChoice("FILTERTYPE", "Filter Type", "LowPass|HighPass|BPFSquare|BPFCorner|Sine|Circle",
              "LowPass");
    addReal("FREQ1", "Frequency1", 0.001f, 1.0f, 0.02f, 1, 10.0f);
    addReal("FREQ2", "Frequency2", 0.001f, 1.0f, 0.05f, 1, 10.0f);
    addReal("FREQXY", "X/Y Frequency", 0.01f, 100.0f, 1.0f, 1, 0.0f);
    addChoice("KEEPTYPE", "What", "Positive|Negative", "Positive");
    parameterChanged("");
}

bool FilterI::parameterChanged(const std::string& key) {
    const bool filter = getString("TYPE") == "Filter";
    const std::string shape = getString("FILTERTYPE");
    const bool band = shape == "BPFSquare" || shape == "BPFCorner";
    setEnabled("TYPE", true);
    setEnabled("FILTERTYPE", filter);
    setEnabled("FREQ1", filter);
    setEnabled("FREQXY", filter);
    setEnabled("FREQ2", filter && band);
    setEnabled("KEEPTYPE", getString("TYPE") == "KeepOnly");
    return key == "TYPE" || key == "FILTERTYPE";
}

int32_t FilterI::getInputType(int32_t i) {
    return i == 0 ? OBJ_IMGFREQ : OBJ_NONE;
}

int32_t FilterI::getOutputType(int32_t i) {
    return i == 0 ? OBJ_IMGFREQ : OBJ_NONE;
}

bool FilterI::process() {
    if (!slotsFilled(1)) return false;
    outputs[0]->copySampleRate(*inputs[0]);
    ImgFreq& in = *static_cast<ImgFreq*>(inputs[0]);
    ImgFreq& out = *static_cast<ImgFreq*>(outputs[0]);

    const std::string type = getString("TYPE");
    const std::string shapeText = getString("FILTERTYPE");
    int shape = LOWPASS;
    if (shapeText == "LowPass") shape = LOWPASS;
    if (shapeText == "HighPass") shape = HIGHPASS;
    if (shapeText == "Sine") shape = SINE;
    if (shapeText == "Circle") shape = CIRCLE;
    if (shapeText == "BPFCorner") shape = BPF_CORNER;
    if (shapeText == "BPFSquare") shape = BPF_SQUARE;
    // Anything but "KeepOnly" filters.
    const bool keep = type == "KeepOnly";

    const float f1 = getReal("FREQ1");
    const float xy = getReal("FREQXY");
    const float f2 = getReal("FREQ2");
    // FREQXY is the ratio of the vertical to the horizontal corner frequency; their
    // geometric mean stays f1 (f2).
    const float r = static_cast<float>(std::sqrt(static_cast<double>(xy)));
    // With FREQ1 0.02 and FREQXY 4, r is 2, giving fx1 = 0.01 and fy1 = 0.04. The clamp wins over
    // the ratio: FREQ1 0.5 with FREQXY 100 gives fy1 = 1, not 5. Its lower bound also keeps the
    // divisors of CIRCLE and SINE above 0.
    const float fx1 = clampValue(f1 / r, 0.001f, 1.0f);
    const float fx2 = clampValue(f2 / r, 0.001f, 1.0f);
    const float fy1 = clampValue(f1 * r, 0.001f, 1.0f);
    const float fy2 = clampValue(f2 * r, 0.001f, 1.0f);
    const bool negative = getString("KEEPTYPE") == "Negative";

    if (keep)
        keepOnly(in, out, negative);
    else
        applyFilter(in, out, fx1, fy1, fx2, fy2, shape);
    return true;
}

namespace {

// Multiplies bin (x, y) of in by g into out. Each bin is read just before its own new
// value is written, so in place and out of place agree.
void scaleBin(const ImgFreq& in, ImgFreq& out, int x, int y, float g) {
    float re, im;
    in.get(x, y, re, im);
    out.set(x, y, g * re, g * im);
}

}  // namespace

void FilterI::applyFilter(const ImgFreq& in, ImgFreq& out, float fx1, float fy1, float fx2,
                          float fy2, int filterType) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    if (&out != &in) out.setSize(nx, ny);
    if (nx == 0 || ny == 0) return;

    if (filterType == BPF_SQUARE || filterType == BPF_CORNER) {
        // The band tests need the lower corner first; reversed corners would match no bin.
        if (fx1 > fx2) swapValues(fx1, fx2);
        if (fy1 > fy2) swapValues(fy1, fy2);
    }

    // Row y holds bins (x, y) for 0 <= x < nx/2 and (-x, y) for 0 < x <= (nx + 1)/2, and
    // only rows up to ny/2 are stored, so the loops stop there. A width of 1 stores only
    // column -1, which the pass leaves alone.
    const int lastRow = imin(ny - 1, ny / 2);
    const int lastColumn = imin(nx - 1, (nx + 1) / 2);
    // The horizontal frequency of a column is the same in every row.
    std::vector<float> columnU(static_cast<size_t>(lastColumn) + 1);
    // For nx = 512 column 256 gets u = 0.25, the top of the axis, so a corner of 0.3 lies beyond
    // all the columns.
    for (int x = 0; x <= lastColumn; x++) columnU[x] = static_cast<float>(x * 0.5 / nx);

    for (int y = 0; y <= lastRow; y++) {
        const float v = static_cast<float>(y * 0.5 / ny);
        for (int x = 0; x <= lastColumn; x++) {
            const float u = columnU[x];
            float g;
            switch (filterType) {
            case LOWPASS:
                g = (u > fx1 || v > fy1) ? 0.0f : 1.0f;
                break;
            case HIGHPASS:
                g = (u > fx1 || v > fy1) ? 1.0f : 0.0f;
                break;
            case BPF_SQUARE:
                // Both axes must lie in the band, so positive corners remove row 0 and column 0:
                // with corners 0.02 and 0.05, the bin at u = 0.03, v = 0 gets 0.
                g = (fx1 < u && u <= fx2 && fy1 < v && v <= fy2) ? 1.0f : 0.0f;
                break;
            case BPF_CORNER: {
                // Inside the outer rectangle and outside the low one.
                const bool band = (fx1 < u && u <= fx2) || (fy1 < v && v <= fy2);
                // One axis in the band is enough, so with corners 0.02 and 0.05 the bin at u =
                // 0.03, v = 0 passes. The strict comparison drops a bin lying exactly on an upper
                // corner.
                g = band && u < fx2 && v < fy2 ? 1.0f : 0.0f;
                break;
            }
            case CIRCLE: {
                // Rings around the constant bin, where the gain is 1. Along u the first zero is at
                // r = pi / 2, about 0.785 fx1; at u = fx1, r is 2 and the gain about 0.416.
                const double qx = 2.0f * (u / fx1);
                const double qy = 2.0f * (v / fy1);
                const double r = std::sqrt(std::pow(qx, 2.0) + std::pow(qy, 2.0));
                g = std::fabs(static_cast<float>(std::cos(r)));
                break;
            }
            case SINE: {
                // The two cosines add, so the gain runs from 0 to 2: it is 2 at the constant bin
                // and 0 at u = fx1 / 2, v = 0.
                const double ax = 2.0f * (u / fx1) * PI;
                const double ay = 2.0f * (v / fy1) * PI;
                g = std::fabs(static_cast<float>(std::cos(ax) + std::cos(ay)));
                break;
            }
            default:
                g = 1.0f;
                break;
            }
            // For nx = 8 the pair covers columns 0..3 and -1..-4, for nx = 5 columns 0, 1 and
            // -1..-3. Column 0 must not be repeated as -x: in place it would be scaled twice,
            // turning a gain of 0.5 into 0.25.
            if (x < nx / 2) scaleBin(in, out, x, y, g);
            if (x != 0) scaleBin(in, out, -x, y, g);
        }
    }
}

void FilterI::keepOnly(const ImgFreq& in, ImgFreq& out, bool negative) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    if (&out != &in) out.setSize(nx, ny);
    if (nx == 0 || ny == 0) return;

    const float keepNonNegative = negative ? 0.0f : 1.0f;
    const float keepNegative = negative ? 1.0f : 0.0f;
    const int lastRow = imin(ny - 1, ny / 2);
    const int lastColumn = imin(nx - 1, (nx + 1) / 2);
    for (int y = 0; y <= lastRow; y++) {
        for (int x = 0; x <= lastColumn; x++) {
            // Column 0 belongs to the non-negative side. Without the x != 0 test the second call
            // would write it again with the other gain, zeroing it when the positive side is kept.
            if (x < nx / 2) scaleBin(in, out, x, y, keepNonNegative);
            if (x != 0) scaleBin(in, out, -x, y, keepNegative);
        }
    }
}
