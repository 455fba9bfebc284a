#include "effects/TranslateS.h"

#include "process/Numeric.h"
#include "signal/SndFreq.h"

namespace {

// Bin numbers are kept below this, so that sums and differences of two of them stay
// within int.
const double MAX_BIN = 1073741824.0;  // 2^30

// Positions outside int read as (0, 0) like any other position the spectrum does not hold.
void getBin(const SndFreq& s, long long k, float& re, float& im) {
    if (k < 0 || k > s.getNx() / 2) {
        re = 0.0f;
        im = 0.0f;
        return;
    }
    s.get(static_cast<int>(k), re, im);
}

void setBin(SndFreq& s, long long k, float re, float im) {
    if (k < 0 || k > s.getNx() / 2) return;
    s.set(static_cast<int>(k), re, im);
}

// clampValue(v, 0, h) on bin numbers that may lie outside int.
long long clampBin(long long v, long long h) {
    if (v < 0) return 0;
    if (v > h) return h;
    return v;
}

// Bins a and b take each other's values, conjugated; both are read before either write.
void exchangeConjugated(const SndFreq& in, SndFreq& out, long long a, long long b) {
    float reA, imA, reB, imB;
    getBin(in, a, reA, imA);
    getBin(in, b, reB, imB);
    setBin(out, b, reA, -imA);
    setBin(out, a, reB, -imB);
}

}  // namespace

TranslateS::TranslateS() : Process("SNDFREQ_TRANSLATE", "Spectrum Translate") {
    setNumInputs(1);
    setNumOutputs(1);
    addChoice("TYPE", "Type", "ShiftUp|ShiftDown|Mirror|MirrorAll", "ShiftUp");
    addReal("FREQ1", "Frequency (Hz)", 0.01f, 22050.0f, 500.0f, 0, 20.0f);
    addReal("FREQ2", "Frequency (Hz)", 0.01f, 22050.0f, 2000.0f, 0, 20.0f);
}

bool TranslateS::parameterChanged(const std::string& key) {
    setEnabled("TYPE", true);
    setEnabled("FREQ1", true);
    setEnabled("FREQ2", getString("TYPE").find("Mirror") != std::string::npos);
    return key == "TYPE";
}

int32_t TranslateS::getInputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

int32_t TranslateS::getOutputType(int32_t i) {
    return i == 0 ? OBJ_SNDFREQ : OBJ_NONE;
}

bool TranslateS::process() {
    if (!slotsFilled(1)) return false;
    const std::string type = getString("TYPE");
    SndFreq& in = *static_cast<SndFreq*>(inputs[0]);
    SndFreq& out = *static_cast<SndFreq*>(outputs[0]);
    out.copySampleRate(in);

    const float freq1 = getReal("FREQ1");
    const float freq2 = getReal("FREQ2");
    const int nx = in.getNx();
    const int b1 = binOf(freq1, nx, in.getSampleRate());
    const int b2 = binOf(freq2, nx, in.getSampleRate());

    if (type == "ShiftUp") shiftUp(in, out, b1);
    if (type == "ShiftDown") shiftDown(in, out, b1);
    if (type == "Mirror") mirror(in, out, b1, b2);
    if (type == "MirrorAll") mirrorAll(in, out, b1, b2);
    return true;
}

int TranslateS::binOf(float freq, int nx, int rate) {
    if (rate <= 0) return 0;
    const float q = static_cast<float>(static_cast<double>(freq) / rate);
    // The product is truncated without rounding it to single precision first.
    const double bin = static_cast<double>(nx) * q;
    if (!(bin > 0.0)) return 0;
    return static_cast<int>(bin < MAX_BIN ? bin : MAX_BIN);
}

void TranslateS::shiftUp(const SndFreq& in, SndFreq& out, int bins) {
    const int nx = in.getNx();
    const int h = nx / 2;
    if (&out != &in) out.setNx(nx);
    // Descending, so that in place every source is read before it is overwritten.
    for (int k = h - 1; k >= 0; k--) {
        float re, im;
        getBin(in, static_cast<long long>(k) - bins, re, im);
        out.set(k, re, im);
    }
}

void TranslateS::shiftDown(const SndFreq& in, SndFreq& out, int bins) {
    const int nx = in.getNx();
    const int h = nx / 2;
    if (&out != &in) out.setNx(nx);
    // Ascending, so that in place every source is read before it is overwritten.
    for (int k = 0; k < h; k++) {
        float re, im;
        getBin(in, static_cast<long long>(k) + bins, re, im);
        out.set(k, re, im);
    }
}

void TranslateS::mirror(const SndFreq& in, SndFreq& out, int b1, int b2) {
    if (b1 > b2) swapValues(b1, b2);
    const long long lo = b1;
    const long long hi = b2;
    const long long w = hi - lo;
    if (w <= 1) return;

    const int nx = in.getNx();
    const long long h = nx / 2;
    long long pairs = w / 2;
    if (&out != &in) {
        out.setNx(nx);
        for (long long k = 0; k < lo && k <= h; k++) {
            float re, im;
            getBin(in, k, re, im);
            setBin(out, k, re, im);
        }
        for (long long k = hi < 0 ? 0 : hi; k < h; k++) {
            float re, im;
            getBin(in, k, re, im);
            setBin(out, k, re, im);
        }
        pairs = w;
    }
    for (long long i = 0; i < pairs; i++) {
        // Where both partners lie above the held bins nothing is written; go on with the
        // first pair whose upper partner is held again.
        if (lo + i > h && hi - i > h) {
            i = hi - h - 1;
            continue;
        }
        exchangeConjugated(in, out, lo + i, hi - i);
    }
}

void TranslateS::mirrorAll(const SndFreq& in, SndFreq& out, int b1, int b2) {
    if (b1 > b2) swapValues(b1, b2);
    const long long w = static_cast<long long>(b2) - b1;
    if (w <= 1) return;

    const int nx = in.getNx();
    const bool inPlace = &out == &in;
    if (!inPlace) out.setNx(nx);
    const long long h = nx / 2;
    const long long r = b1 % w;
    const long long bands = nx / (2 * w);
    // The first band runs from 0 to r; each later one starts where the one below ends, so
    // in place the bottom bin of the lowest band travels up, conjugated once per band.
    for (long long i = -1; i < bands; i++) {
        const long long c = clampBin(r + i * w, h);
        const long long d = clampBin(r + (i + 1) * w, h);
        long long n = d - c;
        if (inPlace) n = n / 2;
        if (n <= 1) continue;
        for (long long j = 0; j < n; j++) exchangeConjugated(in, out, c + j, d - j);
    }
}
