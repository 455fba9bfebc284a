// The two mapping directions on real files, as the mapping flows run them: a WAV made by
// sox through sound-to-image into a PGM that ImageMagick reads back, and a PGM made by
// ImageMagick through image-to-sound into a WAV that sox reads back. A single sinusoid on
// one side must come out as a single grating on the other, at the place the scan path
// gives it.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "MappingTestUtil.h"
#include "TestUtil.h"
#include "signal/SpectrumTransform.h"

namespace {

using namespace maptest;
using testutil::mustRun;
using testutil::TempDir;

const double TWO_PI = 6.283185307179586;

// The linear scan without alternation, so path point c is (c % width, c / width).
void setPlainScan(MapScanning& m) {
    setParam(m, "MODE", "Linear");
    setParam(m, "DIRECTION", "Horizontal");
    setParam(m, "ALTERNATIVE", "No");
}

TEST(EndToEnd, SoundFileToImageFile) {
    TempDir dir;
    const std::string wav = dir.path("in.wav");
    const std::string pgm = dir.path("out.pgm");
    // 8100 samples at 8100 Hz: a 100 Hz sine lies exactly on bin 100.
    mustRun("sox -D -r 8100 -n -b 16 -c 1 '" + wav + "' synth 8100s sine 100 vol 0.5");

    Snd snd;
    ASSERT_TRUE(snd.importSound(wav, 0, 0));
    ASSERT_EQ(snd.getNx(), 8100);
    SpectrumTransform transform;
    SndFreq sndFreq;
    transform.sndToFreq(snd, sndFreq, true);
    MapScanning mapping(MAPPING_SNDFREQ_TO_IMGFREQ);
    setPlainScan(mapping);
    ImgFreq imgFreq;
    ASSERT_TRUE(mapping.setInput(0, &sndFreq));
    ASSERT_TRUE(mapping.setOutput(0, &imgFreq));
    ASSERT_TRUE(mapping.run());
    Img img;
    transform.freqToImg(imgFreq, img, true);
    img.exportImage(pgm, false);

    // A grid of 90 by 90, a path grid of 45 by 45: bin 100 is the even bin of point 50,
    // placed at column 5 of row 1.
    EXPECT_EQ(mustRun("identify -format '%w %h' '" + pgm + "'"), "90 90");
    const std::string pixels = mustRun("convert '" + pgm + "' -depth 8 gray:-");
    ASSERT_EQ(pixels.size(), 8100u);

    // Fit the grating 128 + A cos(2 pi (5 a + c) / 90 + phase) to the pixels read back.
    double sumC = 0, sumS = 0;
    for (int c = 0; c < 90; c++)
        for (int a = 0; a < 90; a++) {
            const double v = static_cast<unsigned char>(pixels[static_cast<size_t>(a + 90 * c)]) - 128.0;
            const double t = TWO_PI * (5 * a + c) / 90.0;
            sumC += v * std::cos(t);
            sumS += v * std::sin(t);
        }
    const double amplitude = 2 * std::sqrt(sumC * sumC + sumS * sumS) / 8100.0;
    const double phase = std::atan2(-sumS, sumC);
    EXPECT_NEAR(amplitude, 127.0, 2.0);
    double residual = 0;
    for (int c = 0; c < 90; c++)
        for (int a = 0; a < 90; a++) {
            const double v = static_cast<unsigned char>(pixels[static_cast<size_t>(a + 90 * c)]) - 128.0;
            const double e = v - amplitude * std::cos(TWO_PI * (5 * a + c) / 90.0 + phase);
            residual += e * e;
        }
    EXPECT_LT(std::sqrt(residual / 8100.0), 1.5);
}

TEST(EndToEnd, ImageFileToSoundFile) {
    TempDir dir;
    const std::string pgm = dir.path("in.pgm");
    const std::string wav = dir.path("out.wav");
    // A grating with 3 periods across the 64 columns and 2 down the 48 rows.
    mustRun("convert -size 64x48 xc: -fx '0.5+0.4*cos(2*pi*(3*i/64+2*j/48))' -depth 8 '" + pgm + "'");

    Img img;
    ASSERT_TRUE(img.importImage(pgm, 0, 0, 0, 0));
    ASSERT_EQ(img.getNx(), 64);
    ASSERT_EQ(img.getNy(), 48);
    SpectrumTransform transform;
    ImgFreq imgFreq;
    transform.imgToFreq(img, imgFreq, true);
    MapScanning mapping(MAPPING_IMGFREQ_TO_SNDFREQ);
    setPlainScan(mapping);
    SndFreq sndFreq;
    ASSERT_TRUE(mapping.setInput(0, &imgFreq));
    ASSERT_TRUE(mapping.setOutput(0, &sndFreq));
    ASSERT_TRUE(mapping.run());
    Snd snd;
    transform.freqToSnd(sndFreq, snd, true);
    ASSERT_TRUE(snd.exportSound(wav));

    // 64 by 48 bins give a sound of 3072 samples at the image's rate.
    EXPECT_EQ(mustRun("soxi -s '" + wav + "'"), "3072\n");
    EXPECT_EQ(mustRun("soxi -r '" + wav + "'"), "44100\n");
    EXPECT_EQ(mustRun("soxi -c '" + wav + "'"), "1\n");
    EXPECT_EQ(mustRun("soxi -b '" + wav + "'"), "16\n");

    std::istringstream dat(mustRun("sox '" + wav + "' -t dat -"));
    std::vector<double> samples;
    std::string line;
    while (std::getline(dat, line)) {
        if (line.empty() || line[0] == ';') continue;
        std::istringstream fields(line);
        double time = 0, value = 0;
        if (fields >> time >> value) samples.push_back(value);
    }
    ASSERT_EQ(samples.size(), 3072u);

    // The grating's bin (3, 2) is the even bin of path point 3 + 2 * 32 = 67: the sound is
    // one sinusoid on bin 134 over a small constant, normalised to full scale.
    double mean = 0;
    for (double v : samples) mean += v;
    mean /= 3072.0;
    double energy = 0, sumC = 0, sumS = 0, peak = 0;
    for (size_t n = 0; n < samples.size(); n++) {
        const double v = samples[n] - mean;
        energy += v * v;
        sumC += v * std::cos(TWO_PI * 134.0 * static_cast<double>(n) / 3072.0);
        sumS += v * std::sin(TWO_PI * 134.0 * static_cast<double>(n) / 3072.0);
        peak = std::fmax(peak, std::fabs(samples[n]));
    }
    const double atBin = 2 * (sumC * sumC + sumS * sumS) / 3072.0;
    EXPECT_GT(atBin / energy, 0.99);
    EXPECT_NEAR(peak, 1.0, 0.001);
}

}  // namespace
