#include "effects/ExpdecayGen.h"

#include <cmath>
#include <cstdint>

#include "process/Random.h"
#include "signal/Snd.h"

ExpdecayGen::ExpdecayGen() : Process("SND_EXPDECAY_GEN", "Exponential Decay Generator") {
    setNumInputs(0);
    setNumOutputs(1);
    addReal("DECAY", "Decay time (s)", 0.001f, 900.0f, 1.0f, 1, -10.0f);
    addReal("DAMP", "High Frequency Damp", 0.0f, 10.0f, 1.0f, 0, 10.0f);
    addReal("DAMPSTART", "High Freq. Damp Start", 0.01f, 1.0f, 1.0f, 0, 10.0f);
    addSeparator("", "");
    addRealPresets("DURATION", "Duration (s)", "0.5|1.0|2.0|5.0|10.0|30.0", 0.01f, 1800.0f, 2.0f);
    addRealPresets("DELAY", "Delay (s)", "0.0|0.1|0.5|1.0|10.0", 0.0f, 1000.0f, 0.0f);
    addIntPresets("SAMPLERATE", "Sample Rate", "11025|16000|22050|32000|44100|48000", 4000, 96000,
                  44100);
}

int32_t ExpdecayGen::getInputType(int32_t) {
    return OBJ_NONE;
}

int32_t ExpdecayGen::getOutputType(int32_t i) {
    return i == 0 ? OBJ_SND : OBJ_NONE;
}

bool ExpdecayGen::process() {
    if (!slotsFilled(0)) return false;
    const float decay = getReal("DECAY");
    const float damp = getReal("DAMP");
    const float dampStart = getReal("DAMPSTART");
    const float duration = getReal("DURATION");
    const float delay = getReal("DELAY");
    const int rate = getInt("SAMPLERATE");
    Snd& out = *static_cast<Snd*>(outputs[0]);

    // The product of a 32-bit rate and a float duration is exact in double; the largest
    // settings ask for 96000 x 1800 samples, so the count is formed in 64 bits and checked
    // before it becomes the sound's 32-bit length.
    const double samples = static_cast<double>(rate) * static_cast<double>(duration);
    if (!(samples >= 0.0) || samples >= static_cast<double>(INT32_MAX)) return false;
    const int n = static_cast<int>(samples);

    generate(out, n, rate, decay, damp, dampStart, delay);
    return true;
}

void ExpdecayGen::generate(Snd& out, int n, int rate, float decay, float damp, float dampStart,
                           float delay) {
    if (n < 0) n = 0;
    out.setNx(n);
    out.setSampleRate(rate);

    float y1 = 0.0f;
    float y2 = 0.0f;
    float y3 = 0.0f;
    for (int i = 0; i < n; i++) {
        const float t = static_cast<float>(static_cast<double>(i) / rate - delay);
        // t grows with i, so only the leading samples are silent, while the stages are 0.
        if (t < 0.0f) {
            out.set(i, 0.0f);
            continue;
        }
        const double td = static_cast<double>(t) / decay;
        const float env = static_cast<float>(std::pow(0.001, td));
        const float u = globalRandom.uniform();
        const float x = static_cast<float>((2.0 * u - 1.0) * env);
        const float k = static_cast<float>(std::pow(0.001, std::sqrt(td * damp)) * dampStart);
        y1 = y1 * (1.0f - k) + x * k;
        y2 = y2 * (1.0f - k) + y1 * k;
        y3 = y3 * (1.0f - k) + y2 * k;
        out.set(i, y3);
    }
}
