/*
 * Scales the bins of a sound spectrum by real gains that depend on frequency, with TYPE choosing
 * the shape. The four pass and stop kinds go through passBand, which multiplies a rising and a
 * falling edge and may invert the product. comb computes its gain directly from the bin position.
 * padFilter needs two passes, since its bands must be summed over the harmonics before the peak
 * that normalises them is known.
 */
#include "effects/FilterS.h"

#include <cmath>
#include <memory>

#include "effects/Constants.h"
#include "process/Numeric.h"
#include "signal/SndFreq.h"

namespace {

// Shared start of the kernels: a different output takes the input's size.
void prepareOutput(const SndFreq& in, SndFreq& out) {
    if (&out != &in) out.setNx(in.getNx());
}

// Response of one raised-cosine edge at e for a bin at f: 1 below e - h, 0 above e + h.
float edgeResponse(float f, float e, float h, float w) {
    // The limits are formed in double because near 20000 Hz neighbouring floats are about 0.002
    // apart, so adding a half-width of 0.0005 in float would be lost. With e = 1000 and w = 100, f
    // = 975 gives t = 0.25 and a response of about 0.854.
    if (f > static_cast<double>(e) + h) return 0.0f;
    const double start = static_cast<double>(e) - h;
    if (f > start) {
        const float t = static_cast<float>((f - start) / w);
        return static_cast<float>((std::cos(PI * t) + 1.0) * 0.5);
    }
    return 1.0f;
}

}  // namespace

FilterS::FilterS() : Process("SNDFREQ_FILTER", "Filter") {
    setNumInputs(1);
    setNumOutputs(1);
    addChoice("TYPE", "Type", "LowPass|HighPass|BandPass|BandStop|Comb|PADFilter", "LowPass");
    addReal("FREQ1", "Frequency (Hz)", 0.01f, 22050.0f, 1000.0f, 0, 20.0f);
    addReal("FREQ2", "Frequency (Hz)", 0.01f, 22050.0f, 2000.0f, 0, 20.0f);
    addReal("SMOOTH", "Smooth (Hz)", 0.01f, 10000.0f, 1.0f, 1, -10.0f);
    addReal("STRENGTH", "Strength", 0.5f, 50.0f, 1.0f, 1, 0.0f);
    addReal("PHASE", "Phase", -static_cast<float>(PI), static_cast<float>(PI), 0.0f, 0, 0.0f);
    addReal("STRETCH", "Stretch", -2.0f, 2.0f, 0.0f, 0, 0.0f);
    addReal("BANDWIDTH", "Bandwidth (cents)", 0.1f, 250.0f, 30.0f, 1, -10.0f);
    addInt("NHARMONICS", "Number of harmonics(overtones)", 1, 256, 40, 20.0f);
    addBool("GAUSS", "Gauss mode", true);
    parameterChanged("");
}

bool FilterS::parameterChanged(const std::string& key) {
    // Substring tests: "Band" covers both band types, "Pass" the two pass types.
    const std::string type = getString("TYPE");
    const bool band = type.find("Band") != std::string::npos;
    const bool pass = type.find("Pass") != std::string::npos;
    const bool comb = type.find("Comb") != std::string::npos;
    const bool pad = type.find("PADFilter") != std::string::npos;
    setEnabled("FREQ1", true);
    setEnabled("FREQ2", band);
    // BandStop contains "Band" but not "Pass", so both flags are needed here.
    setEnabled("SMOOTH", pass || band);
    setEnabled("STRENGTH", comb);
    setEnabled("PHASE", comb);
    setEnabled("STRETCH", comb);
    setEnabled("BANDWIDTH", pad);
    setEnabled("NHARMONICS", pad);
    setEnabled("GAUSS", pad);
    return key == "TYPE";
}

int32_t FilterS::getInputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

int32_t FilterS::getOutputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

bool FilterS::process() {
    if (!slotsFilled(1)) return false;
    const std::string type = getString("TYPE");
    SndFreq& in = *static_cast<SndFreq*>(inputs[0]);
    SndFreq& out = *static_cast<SndFreq*>(outputs[0]);
    out.copySampleRate(in);

    const float freq1 = getReal("FREQ1");
    const float freq2 = getReal("FREQ2");
    const float smooth = getReal("SMOOTH");
    const float strength = getReal("STRENGTH");
    const float phase = getReal("PHASE");
    const float stretch = getReal("STRETCH");
    const float bandwidth = getReal("BANDWIDTH");
    const int harmonics = getInt("NHARMONICS");
    const bool gauss = getBool("GAUSS");

    if (type == "LowPass") lowPass(in, out, freq1, smooth);
    if (type == "HighPass") highPass(in, out, freq1, smooth);
    if (type == "BandPass") bandPass(in, out, freq1, freq2, smooth);
    if (type == "BandStop") bandStop(in, out, freq1, freq2, smooth);
    if (type == "Comb") comb(in, out, freq1, strength, phase, stretch);
    if (type == "PADFilter") padFilter(in, out, freq1, bandwidth, harmonics, gauss);
    return true;
}

void FilterS::lowPass(const SndFreq& in, SndFreq& out, float freq, float smooth) {
    // A low edge of -1 counts as absent, which leaves the falling edge at freq as the whole gain.
    passBand(in, out, false, -1.0f, freq, smooth);
}

void FilterS::highPass(const SndFreq& in, SndFreq& out, float freq, float smooth) {
    passBand(in, out, true, -1.0f, freq, smooth);
}

void FilterS::bandPass(const SndFreq& in, SndFreq& out, float f1, float f2, float smooth) {
    // Reversed edges further apart than smooth would give a product of 0 at all bins.
    if (f1 > f2) swapValues(f1, f2);
    passBand(in, out, false, f1, f2, smooth);
}

void FilterS::bandStop(const SndFreq& in, SndFreq& out, float f1, float f2, float smooth) {
    if (f1 > f2) swapValues(f1, f2);
    passBand(in, out, true, f1, f2, smooth);
}

void FilterS::passBand(const SndFreq& in, SndFreq& out, bool invert, float low, float high,
                       float smooth) {
    const int nx = in.getNx();
    // edgeResponse divides by this width, so it must not reach 0.
    const float w = smooth < 0.001 ? 0.001f : smooth;
    prepareOutput(in, out);
    if (nx == 0) return;
    const int rate = in.getSampleRate();

    const float h = w * 0.5f;
    const float d = static_cast<float>(static_cast<double>(rate) / nx);
    // Bins above nx/2 are not held; visiting them would change nothing.
    for (int k = 0; k <= nx / 2; k++) {
        const float f = static_cast<float>(k * static_cast<double>(d));
        float re, im;
        in.get(k, re, im);
        // edgeResponse falls with frequency, so one minus it gives the rising low edge. Edges
        // closer than smooth overlap and never reach full gain: for 1000 and 1010 Hz with smooth
        // 100, the gain at 1005 Hz is 0.578 * 0.578, about 0.33.
        const float gLow = low > 0.0f ? 1.0f - edgeResponse(f, low, h, w) : 1.0f;
        const float gHigh = high > 0.0f ? edgeResponse(f, high, h, w) : 1.0f;
        float g = gLow * gHigh;
        if (invert) g = 1.0f - g;
        out.set(k, re * g, im * g);
    }
}

void FilterS::comb(const SndFreq& in, SndFreq& out, float freq, float strength, float phase,
                   float stretch) {
    const int nx = in.getNx();
    const float f0 = freq < 0.001 ? 0.001f : freq;
    prepareOutput(in, out);
    if (nx == 0) return;
    const int rate = in.getSampleRate();

    // Stretch 1 gives s = 0.5: at u = 0.025 and rate 44100, a is 0.25^0.5 * 2205 = 1102.5, so the
    // bin at 1102.5 Hz takes the gain that 2205 Hz has unstretched.
    const float s = static_cast<float>(std::pow(2.0, -static_cast<double>(stretch)));
    const float rateF = static_cast<float>(rate);
    for (int k = 0; k <= nx / 2; k++) {
        const float u = static_cast<float>(static_cast<double>(k) / nx);
        // (10 u)^s * rate / 20: half the bin frequency when s is 1; the bin at a tenth of
        // the rate stays in place whatever the stretch.
        const float a = static_cast<float>(std::pow(10.0 * u, static_cast<double>(s)) * rateF *
                                           0.5 * 0.1);
        const float c = static_cast<float>(std::cos(((a * PI) / f0) * 2.0 + phase));
        // The absolute value puts a tooth at each multiple of f0 instead of every second one, and
        // pow of a negative base with a fractional strength would be NaN. Raising strength narrows
        // the teeth: 0.707 becomes 0.25 at strength 4.
        const float g = static_cast<float>(std::pow(std::fabs(static_cast<double>(c)),
                                                    static_cast<double>(strength)));
        float re, im;
        in.get(k, re, im);
        out.set(k, re * g, im * g);
    }
}

void FilterS::padFilter(const SndFreq& in, SndFreq& out, float freq, float bandwidthCents,
                        int harmonics, bool gauss) {
    const int nx = in.getNx();
    const float f0 = freq < 10.0f ? 10.0f : freq;
    prepareOutput(in, out);
    if (nx == 0) return;
    const int rate = in.getSampleRate();

    const int half = nx / 2;
    // Accumulators for bins 1 .. half - 1, the only ones read.
    std::unique_ptr<float[]> acc(new float[static_cast<size_t>(imax(half, 1))]());
    // Cents are a frequency ratio, 1200 to the octave: 30 cents gives about 0.0175, so the band at
    // 440 Hz is about 7.7 Hz wide, and the width grows in proportion to the harmonic's frequency.
    const double widthFactor = std::pow(2.0, bandwidthCents / 1200.0) - 1.0;
    const double reach = std::sqrt(PROFILE_CUTOFF) * 1.001;

    // Without a positive rate no harmonic has a place on the axis.
    for (int i = 1; rate > 0 && i <= harmonics; i++) {
        const float fi = static_cast<float>(i * static_cast<double>(f0));
        // Compared with half the sample count, not with half the rate.
        if (fi >= static_cast<double>(half)) break;
        const float bw = static_cast<float>(widthFactor * fi);
        const float b = static_cast<float>(bw / (2.0 * rate));
        const float c = static_cast<float>(fi / static_cast<double>(rate));

        // The profile is 0 beyond the cutoff, so only the bins within reach of the band
        // centre can change; the margin keeps rounding at the edge on the safe side.
        const double r = reach * std::fabs(static_cast<double>(b));
        // For 440 Hz, 30 cents, rate 44100 and nx 262144 the window is bins 2525 to 2706. The
        // limits are clamped while still double, since converting an out-of-range double to int is
        // undefined; a centre far beyond the top gives lo = half, hi = half - 1 and an empty loop.
        double lo = std::floor((c - r) * nx) - 2.0;
        double hi = std::ceil((c + r) * nx) + 2.0;
        lo = lo < 1.0 ? 1.0 : (lo > half ? half : lo);
        hi = hi > half - 1.0 ? half - 1.0 : hi;
        for (int j = static_cast<int>(lo); j <= hi; j++) {
            const float x = static_cast<float>(static_cast<double>(j) / nx - c);
            acc[j] = acc[j] + profile(x, b);
        }
    }

    float m = 0.0f;
    for (int j = 1; j < half; j++)
        if (acc[j] > m) m = acc[j];
    // If no band reached a bin, the sums are 0 and this floor avoids 0 / 0; the gains are then 0
    // and bins 1 to half - 1 are silenced.
    if (m < 1e-8) m = static_cast<float>(1e-8);

    for (int j = 1; j < half; j++) {
        float g = acc[j] / m;
        // exp(-1) is about 0.3679, so for a lone band whose centre reaches m, the bins closer to
        // it than about b are kept and the rest zeroed.
        if (!gauss) g = g < 0.368 ? 0.0f : 1.0f;
        float re, im;
        in.get(j, re, im);
        out.set(j, re * g, im * g);
    }
}

float FilterS::profile(float d, float b) {
    // The result is not divided by b, so a band's centre is 1 whatever its width. At d = 2b the
    // value is exp(-4), about 0.018.
    float t = d / b;
    t = t * t;
    if (t > PROFILE_CUTOFF) return 0.0f;
    return static_cast<float>(std::exp(-static_cast<double>(t)));
}
