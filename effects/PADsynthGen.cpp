#include "effects/PADsynthGen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "effects/Constants.h"
#include "process/Random.h"
#include "signal/SndFreq.h"

PADsynthGen::PADsynthGen() : Process("SNDFREQ_PADsynth_GEN", "PADsynth Generator") {
    setNumInputs(0);
    setNumOutputs(1);
    addReal("FREQ", "Base Frequency (Hz)", 1.0f, 10000.0f, 220.0f, 0, 20.0f);
    addReal("BANDWIDTH", "Bandwidth (cents)", 2.0f, 1000.0f, 30.0f, 1, -10.0f);
    addInt("NHARMONICS", "Number of harmonics(overtones)", 1, 512, 40, 20.0f);
    addReal("HDAMP", "Damp Higher Frequencies", 0.0f, 4.0f, 1.0f, 0, 0.0f);
    addSeparator("", "");
    addReal("BWSCALE", "Bandwidth scaling", -1.0f, 2.0f, 1.0f, 0, 0.0f);
    addReal("FREQDETUNE", "Frequency detuning", -10.0f, 20.0f, 0.0f, 0, 0.0f);
    addIntPresets("SAMPLES", "Samples", "32768|65536|131072|262144|524288|1048576", 128, 134217728,
                  262144);
    addIntPresets("SAMPLERATE", "Sample Rate", "11025|16000|22050|32000|44100|48000", 4000, 96000,
                  44100);
}

int32_t PADsynthGen::getInputType(int32_t) {
    return OBJ_NONE;
}

int32_t PADsynthGen::getOutputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

bool PADsynthGen::process() {
    if (!slotsFilled(0)) return false;
    const int n = getInt("SAMPLES");
    const int rate = getInt("SAMPLERATE");
    const int harmonics = getInt("NHARMONICS");
    const float hdamp = getReal("HDAMP");
    const float freq = getReal("FREQ");
    const float bandwidth = getReal("BANDWIDTH");
    const float bwScale = getReal("BWSCALE");
    const float detune = getReal("FREQDETUNE");
    // The spectrum holds n + 2 floats counted in 32 bits.
    if (n < 0 || static_cast<int64_t>(n) + 2 > INT32_MAX) return false;
    synthesize(*static_cast<SndFreq*>(outputs[0]), n, rate, harmonics, hdamp, freq, bandwidth,
               bwScale, detune);
    return true;
}

float PADsynthGen::profile(float d, float b) {
    const float t = d / b;
    const float x = t * t;
    if (x > PROFILE_CUTOFF) return 0.0f;
    return static_cast<float>(std::exp(-static_cast<double>(x)) / b);
}

void PADsynthGen::synthesize(SndFreq& out, int n, int rate, int harmonics, float hdamp, float freq,
                             float bandwidthCents, float bwScale, float detune) {
    if (bandwidthCents < 0.01f) bandwidthCents = 0.01f;
    if (harmonics <= 0) harmonics = 1;
    // The spectrum holds n + 2 floats counted in 32 bits; a length whose count would not fit
    // (or a negative one) gives an empty spectrum instead of a wrapped size.
    if (n < 0 || static_cast<int64_t>(n) + 2 > INT32_MAX) n = 0;
    out.setNx(n);
    out.setSampleRate(rate);
    const int half = n / 2;

    const double exponent = std::pow(2.0, detune / 10.0);
    const double widthFactor = std::pow(2.0, bandwidthCents / 1200.0) - 1.0;
    for (int k = 1; k <= harmonics; k++) {
        const float fk = static_cast<float>(freq * std::pow(static_cast<double>(k), exponent));
        if (fk >= half) break;
        const float bwHz = static_cast<float>(
            widthFactor * freq *
            std::pow(static_cast<double>(fk) / freq, static_cast<double>(bwScale)));
        const float bwRel = bwHz / (2.0f * static_cast<float>(rate));
        const float fRel = fk / static_cast<float>(rate);
        const float a =
            static_cast<float>(std::pow(2.0, (1 - k) * static_cast<double>(hdamp) / 10.0));

        // Every bin outside the band's cutoff gets profile 0, and adding 0 changes nothing, so
        // only the bins near the centre are visited: the window is wider than the cutoff by a
        // margin far above the rounding of d and d/b. A width the window cannot be formed
        // from (not finite) falls back to every bin.
        int lo = 1;
        int hi = half - 1;
        const double reach =
            std::fabs(static_cast<double>(bwRel)) * std::sqrt(PROFILE_CUTOFF) * 1.01;
        if (std::isfinite(reach) && std::isfinite(static_cast<double>(fRel))) {
            const double from = std::floor((static_cast<double>(fRel) - reach) * n) - 2.0;
            const double to = std::ceil((static_cast<double>(fRel) + reach) * n) + 2.0;
            // Clamped in double first, so a far-away band converts to an empty range.
            lo = static_cast<int>(std::min(std::max(from, 1.0), static_cast<double>(half)));
            hi = static_cast<int>(std::max(std::min(to, half - 1.0), 0.0));
        }
        for (int i = lo; i <= hi; i++) {
            const float d = static_cast<float>(static_cast<double>(i) / n - fRel);
            const float p = profile(d, bwRel);
            out.add(i, p * a, 0.0f);
        }
    }

    for (int i = 0; i < half; i++) {
        const float u = globalRandom.uniform();
        const float phi = static_cast<float>(2.0 * u * PI);
        float re, im;
        out.get(i, re, im);
        out.set(i, static_cast<float>(re * std::cos(static_cast<double>(phi))),
                static_cast<float>(re * std::sin(static_cast<double>(phi))));
    }
}
