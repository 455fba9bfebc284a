// End to end on real files: a sound (or image) made by an outside tool is imported,
// transformed, processed in place as the flows do, transformed back and exported; the file
// written is then read by the outside tool again and measured with a plain DFT here.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "TestUtil.h"
#include "effects/AmplitudePhaseI.h"
#include "effects/AmplitudePhaseS.h"
#include "effects/Constants.h"
#include "effects/FilterS.h"
#include "effects/PhaseChangeS.h"
#include "effects/TranslateS.h"
#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"
#include "signal/SpectrumTransform.h"

namespace {

const int RATE = 44100;

void setPar(Process& p, const std::string& key, const std::string& text, float value = 0.0f) {
    for (Par& r : p.pars) {
        if (r.key != key) continue;
        if (r.kind == PAR_CHOICE) r.setString(text);
        if (r.kind == PAR_REAL) r.setReal(value);
        if (r.kind == PAR_BOOL) r.setBool(text == "true");
    }
}

// The sound flow's road from the input file to the output file.
bool processSoundFile(const std::string& in, const std::string& out, Process& effect) {
    Snd snd;
    if (!snd.importSound(in, 0, 0)) return false;
    SpectrumTransform transform;
    SndFreq spectrum;
    transform.sndToFreq(snd, spectrum, true);
    if (!effect.setInput(0, &spectrum) || !effect.setOutput(0, &spectrum)) return false;
    if (!effect.run()) return false;
    transform.freqToSnd(spectrum, snd, true);
    return snd.exportSound(out);
}

// Samples as sox reads them, -1..1.
std::vector<double> soxSamples(const testutil::TempDir& dir, const std::string& wav) {
    const std::string raw = dir.path("samples.f32");
    testutil::mustRun("sox '" + wav + "' -t raw -e floating-point -b 32 -c 1 '" + raw + "'");
    const std::vector<unsigned char> bytes = testutil::readBytes(raw);
    std::vector<double> x(bytes.size() / 4);
    for (size_t i = 0; i < x.size(); i++) {
        float v;
        std::memcpy(&v, &bytes[4 * i], 4);
        x[i] = v;
    }
    return x;
}

// Amplitude of the sinusoid at f Hz (a whole number of periods in the sound).
double amplitude(const std::vector<double>& x, double f) {
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < x.size(); n++)
        sum += x[n] * std::polar(1.0, -2.0 * PI * f * static_cast<double>(n) / RATE);
    return 2.0 * std::abs(sum) / static_cast<double>(x.size());
}

// One case of the tone file: the two amplitudes, the effect as the flow would set it up,
// and what the output file must show (given the input's samples and the output's).
struct ToneCase {
    std::string name;
    double a300, a5000;
    std::function<bool(const std::string& in, const std::string& out)> process;
    std::function<void(const std::vector<double>& before, const std::vector<double>& x)> check;
};

void PrintTo(const ToneCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundFile : public testing::TestWithParam<ToneCase> {
protected:
    // One second at 44.1 kHz, 16 bits, mono: 300 Hz and 5 kHz at the given amplitudes.
    std::string makeTones(double a300, double a5000) {
        const std::string path = dir.path("tones.wav");
        testutil::mustRun("sox -n -r 44100 -b 16 -c 1 '" + path + "' synth 1 sine 300 sine 5000 remix 1v" +
                          std::to_string(a300) + ",2v" + std::to_string(a5000));
        return path;
    }
    std::string output() const { return dir.path("output.wav"); }
    void expectWaveFormat() {
        EXPECT_EQ(testutil::mustRun("soxi -r '" + output() + "'"), "44100\n");
        EXPECT_EQ(testutil::mustRun("soxi -c '" + output() + "'"), "1\n");
        EXPECT_EQ(testutil::mustRun("soxi -b '" + output() + "'"), "16\n");
        EXPECT_EQ(testutil::mustRun("soxi -s '" + output() + "'"), "44100\n");
    }

    testutil::TempDir dir;
};

TEST_P(SoundFile, ToneEffectExport) {
    const ToneCase& c = GetParam();
    const std::string in = makeTones(c.a300, c.a5000);
    const std::vector<double> before = soxSamples(dir, in);
    ASSERT_TRUE(c.process(in, output()));
    expectWaveFormat();
    const std::vector<double> x = soxSamples(dir, output());
    ASSERT_EQ(x.size(), before.size());
    c.check(before, x);
}

struct Setting {
    std::string key, text;
    float value;
};

// The flow's road through a new Effect with these settings.
template <class Effect>
std::function<bool(const std::string&, const std::string&)> through(
    const std::vector<Setting>& settings) {
    return [settings](const std::string& in, const std::string& out) {
        Effect e;
        for (const Setting& s : settings) setPar(e, s.key, s.text, s.value);
        return processSoundFile(in, out, e);
    };
}

// The ramp turns the 300 Hz tone by about a third of a turn and the 5 kHz one hardly at
// all, so the waveform itself changed.
double correlation(const std::vector<double>& a, const std::vector<double>& b) {
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (size_t n = 0; n < a.size(); n++) {
        ab += a[n] * b[n];
        aa += a[n] * a[n];
        bb += b[n] * b[n];
    }
    return ab / std::sqrt(aa * bb);
}

// The magnitudes stay: the tones keep their ratio, and away from them there is still next
// to nothing.
void expectSameMagnitudes(const std::vector<double>& before, const std::vector<double>& x) {
    const double ratioBefore = amplitude(before, 5000) / amplitude(before, 300);
    EXPECT_NEAR(amplitude(x, 5000) / amplitude(x, 300), ratioBefore, 0.01 * ratioBefore);
    EXPECT_LT(amplitude(x, 1234) / amplitude(x, 300), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Effects, SoundFile,
    testing::Values(
        ToneCase{"LowPassAtOneKilohertzRemovesTheHighTone", 0.4, 0.4,
                 through<FilterS>({{"FREQ1", "", 1000.0f}}),
                 [](const std::vector<double>&, const std::vector<double>& x) {
                     const double low = amplitude(x, 300), high = amplitude(x, 5000);
                     EXPECT_GT(low, 0.9);  // the export normalises the peak to full scale
                     EXPECT_LT(high / low, 1e-3);
                 }},
        ToneCase{"ThresholdRemovesTheToneBelowATenthOfThePeak", 0.5, 0.02,
                 through<AmplitudePhaseS>({{"TYPE", "Threshold", 0.0f}}),
                 [](const std::vector<double>& before, const std::vector<double>& x) {
                     EXPECT_NEAR(amplitude(before, 5000) / amplitude(before, 300), 0.04, 0.002);
                     EXPECT_GT(amplitude(x, 300), 0.9);
                     EXPECT_LT(amplitude(x, 5000) / amplitude(x, 300), 1e-3);
                 }},
        // Random phases, and the default group delay ramp (0.1 per minute of a 1 s sound).
        ToneCase{"RandomPhasesKeepTheMagnitudeSpectrum", 0.4, 0.2,
                 through<PhaseChangeS>({{"TYPEPHASE", "Randomize", 0.0f},
                                        {"PHAMOUNTRAND", "", 1.0f}}),
                 expectSameMagnitudes},
        ToneCase{"GroupDelayKeepsTheMagnitudeSpectrumAndMovesTheWaveform", 0.4, 0.2,
                 through<PhaseChangeS>({{"TYPE", "GroupDelay", 0.0f}}),
                 [](const std::vector<double>& before, const std::vector<double>& x) {
                     expectSameMagnitudes(before, x);
                     EXPECT_LT(std::fabs(correlation(x, before)), 0.5);
                 }},
        ToneCase{"ShiftUpByOneKilohertzMovesBothTones", 0.4, 0.4,
                 through<TranslateS>({{"FREQ1", "", 1000.0f}}),
                 [](const std::vector<double>&, const std::vector<double>& x) {
                     const double moved = amplitude(x, 1300);
                     EXPECT_GT(moved, 0.45);  // two equal tones share the full scale
                     EXPECT_NEAR(amplitude(x, 6000) / moved, 1.0, 0.01);
                     EXPECT_LT(amplitude(x, 300) / moved, 1e-3);
                     EXPECT_LT(amplitude(x, 5000) / moved, 1e-3);
                 }}),
    [](const testing::TestParamInfo<ToneCase>& i) { return i.param.name; });

// The image twin through the image flow's road: a strong grating across and a faint one
// down, the faint one below a tenth of the peak.
TEST(ImageFile, ThresholdRemovesTheFaintGrating) {
    testutil::TempDir dir;
    const std::string in = dir.path("gratings.pgm"), out = dir.path("output.pgm");
    testutil::mustRun("convert -size 64x48 xc: -fx '0.5+0.4*cos(2*pi*4*i/w)+0.02*cos(2*pi*6*j/h)' "
                      "-depth 8 '" + in + "'");
    Img img;
    ASSERT_TRUE(img.importImage(in, 0, 0, 0, 0));
    SpectrumTransform transform;
    ImgFreq spectrum;
    transform.imgToFreq(img, spectrum, true);
    AmplitudePhaseI effect;
    setPar(effect, "TYPE", "Threshold");
    ASSERT_TRUE(effect.setInput(0, &spectrum));
    ASSERT_TRUE(effect.setOutput(0, &spectrum));
    ASSERT_TRUE(effect.run());
    transform.freqToImg(spectrum, img, true);
    img.exportImage(out, false);

    // Read the PGM back with netpbm's plain form, then measure the two gratings.
    const std::string plain = testutil::mustRun("pnmtopnm -plain '" + out + "'");
    std::vector<double> pixels;
    {
        std::istringstream s(plain);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        s >> magic >> w >> h >> maxval;
        ASSERT_EQ(magic, "P2");
        ASSERT_EQ(w, 64);
        ASSERT_EQ(h, 48);
        int v;
        while (s >> v) pixels.push_back(v);
    }
    ASSERT_EQ(pixels.size(), 64u * 48u);
    auto grating = [&](int u, int v) {
        std::complex<double> sum = 0.0;
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++)
                sum += pixels[x + 64 * y] * std::polar(1.0, -2.0 * PI * (u * x / 64.0 + v * y / 48.0));
        return 2.0 * std::abs(sum) / (64.0 * 48.0);
    };
    const double across = grating(4, 0), down = grating(0, 6);
    EXPECT_GT(across, 100.0);  // normalised to nearly the full byte range
    EXPECT_LT(down / across, 0.005);
}

}  // namespace
