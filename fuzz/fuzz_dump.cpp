// The dump loader of the four containers: whatever it accepts must be safe to read through
// every accessor, and so must whatever state a refused dump leaves.
#include "FuzzInput.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"

namespace {

volatile float sink;

void check(const Snd& s) {
    float a = 0.0f;
    for (int i = -1; i <= s.getNx(); i++) a += s.get(i);
    sink = a;
    s.debugPrint();
}

void check(const SndFreq& s) {
    float a = 0.0f;
    for (int k = -1; k <= s.getNfreq(); k++) {
        float re, im;
        s.get(k, re, im);
        a += re + im;
    }
    sink = a + s.getMaxAmplitude();
    s.debugPrint();
}

// A dump may hold an image of width 0 and any height (no floats at all); there is
// nothing to read then, and walking its rows would only take time.
void check(const Img& s) {
    if (s.getNx() == 0) return;
    float a = 0.0f;
    for (int y = -1; y <= s.getNy(); y++)
        for (int x = -1; x <= s.getNx(); x++) a += s.get(x, y);
    if (s.getNx() > 0 && s.getNy() > 0) {
        a += s.getInterpolated(0.5f, 0.5f);
        a += s.getInterpolated(static_cast<float>(s.getNx()) - 0.25f, static_cast<float>(s.getNy()) - 0.25f);
    }
    sink = a;
    s.debugPrint();
}

void check(const ImgFreq& s) {
    if (s.getNx() == 0) return;
    float a = 0.0f;
    for (int y = -1; y <= s.getNy() / 2 + 1; y++)
        for (int x = -(s.getNx() + 1) / 2 - 1; x <= s.getNx() / 2; x++) {
            float re, im;
            s.get(x, y, re, im);
            a += re + im;
        }
    float re, im;
    s.getInterpolated(0.5f, 0.5f, re, im);
    a += re;
    s.getInterpolated(static_cast<float>(s.getNx()) / 2 - 1.25f, static_cast<float>(s.getNy()) / 2 - 0.25f, re, im);
    sink = a + re + s.getMaxAmplitude();
    s.debugPrint();
}

// Sizes 0 with the floats they need: what a dump refused after its sizes leaves.
bool isEmpty(const Snd& s) { return s.getNx() == 0 && s.getCount() == 0; }
bool isEmpty(const SndFreq& s) { return s.getNx() == 0 && s.getCount() == 2; }
bool isEmpty(const Img& s) { return s.getNx() == 0 && s.getNy() == 0 && s.getCount() == 0; }
bool isEmpty(const ImgFreq& s) { return s.getNx() == 0 && s.getNy() == 0 && s.getCount() == 4; }

// The floats an accepted dump leaves are those its sizes need, whatever count it gave.
long long need(const Snd& s) { return s.getNx(); }
long long need(const SndFreq& s) { return static_cast<long long>(s.getNx()) + 2; }
long long need(const Img& s) { return static_cast<long long>(s.getNx()) * s.getNy() + s.getNx(); }
long long need(const ImgFreq& s) { return (static_cast<long long>(s.getNy()) + 4) * s.getNx() + 4; }

template <class T>
void loadAndCheck(T& t, const std::string& path) {
    // t holds data before the load: a refusal leaves it either as it was or empty, never
    // with new sizes beside its old floats.
    const int countBefore = t.getCount();
    const long long needBefore = need(t);
    if (t.load(path) ? t.getCount() != need(t)
                     : !isEmpty(t) && !(t.getCount() == countBefore && need(t) == needBefore))
        std::abort();
    check(t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzzinput::write(data, size);
    Snd snd(3);
    loadAndCheck(snd, path);
    SndFreq sndFreq(3);
    loadAndCheck(sndFreq, path);
    Img img(2, 2);
    loadAndCheck(img, path);
    ImgFreq imgFreq(2, 2);
    loadAndCheck(imgFreq, path);
    return 0;
}
