/*
 * Transforms sound to spectrum and back through a single in-place FFTW buffer, in either
 * halfcomplex or interleaved complex layout. Forward bins are scaled by 2 / n and inverse input by
 * 0.5, which cancels FFTW's factor n over a round trip. The imaginary sign is flipped both ways.
 * Bin 0 and, for even n, bin n / 2 are real and handled outside the loops.
 */
#include "bench/SoundPaths.h"

#include <fftw3.h>

#include <memory>

#include "signal/Snd.h"
#include "signal/SndFreq.h"

namespace soundpaths {

namespace {

void runOnce(fftwf_plan plan) {
    if (!plan) return;
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
}

}  // namespace

void halfcomplexToFreq(Snd& in, SndFreq& out, bool releaseSource) {
    const int n = in.getNx();
    out.setNx(0);
    out.copySampleRate(in);
    if (n == 0) return;

    std::unique_ptr<float[]> p(new float[static_cast<size_t>(n)]);
    for (int i = 0; i < n; i++) p[i] = in.get(i);
    // The samples are already in p, so the source can go before the output is allocated.
    if (releaseSource) in.setNx(0);

    runOnce(fftwf_plan_r2r_1d(n, p.get(), p.get(), FFTW_R2HC, FFTW_ESTIMATE));

    out.setNx(n);
    const float s = static_cast<float>(2.0 / n);
    out.set(0, s * p[0], 0.0f);
    // Halfcomplex order keeps the real part of bin k at k and its imaginary part at n - k. With n
    // = 8 the loop covers k = 1 to 3, pairing 1 with 7 and 3 with 5, and index 4 is left for the
    // middle bin.
    for (int k = 1; k <= (n - 1) / 2; k++) out.set(k, s * p[k], -s * p[n - k]);
    if (n % 2 == 0) out.set(n / 2, s * p[n / 2], 0.0f);
}

void halfcomplexToSnd(SndFreq& in, Snd& out, bool releaseSource) {
    const int n = in.getNx();
    out.setNx(0);
    out.copySampleRate(in);
    if (n == 0) return;

    std::unique_ptr<float[]> p(new float[static_cast<size_t>(n)]);
    float re, im;
    in.get(0, re, im);
    p[0] = 0.5f * re;
    for (int k = 1; k <= (n - 1) / 2; k++) {
        in.get(k, re, im);
        p[k] = 0.5f * re;
        p[n - k] = -0.5f * im;
    }
    if (n % 2 == 0) {
        in.get(n / 2, re, im);
        p[n / 2] = 0.5f * re;
    }
    if (releaseSource) in.setNx(0);

    runOnce(fftwf_plan_r2r_1d(n, p.get(), p.get(), FFTW_HC2R, FFTW_ESTIMATE));

    out.setNx(n);
    for (int i = 0; i < n; i++) out.set(i, p[i]);
}

void r2cToFreq(Snd& in, SndFreq& out, bool releaseSource) {
    const int n = in.getNx();
    out.setNx(0);
    out.copySampleRate(in);
    if (n == 0) return;

    // In place: the n samples, then room for the n/2 + 1 complex values they become.
    const size_t floats = 2 * (static_cast<size_t>(n) / 2 + 1);
    std::unique_ptr<float[]> p(new float[floats]);
    for (int i = 0; i < n; i++) p[i] = in.get(i);
    if (releaseSource) in.setNx(0);

    runOnce(fftwf_plan_dft_r2c_1d(n, p.get(), reinterpret_cast<fftwf_complex*>(p.get()),
                                  FFTW_ESTIMATE));

    out.setNx(n);
    const float s = static_cast<float>(2.0 / n);
    out.set(0, s * p[0], 0.0f);
    for (int k = 1; k <= (n - 1) / 2; k++) out.set(k, s * p[2 * k], -s * p[2 * k + 1]);
    // The middle bin's real part sits at 2 * (n / 2), which is n when n is even.
    if (n % 2 == 0) out.set(n / 2, s * p[n], 0.0f);
}

void r2cToSnd(SndFreq& in, Snd& out, bool releaseSource) {
    const int n = in.getNx();
    out.setNx(0);
    out.copySampleRate(in);
    if (n == 0) return;

    // Room for n / 2 + 1 complex values: 10 floats for n = 8, 6 for n = 5.
    const size_t floats = 2 * (static_cast<size_t>(n) / 2 + 1);
    std::unique_ptr<float[]> p(new float[floats]);
    float re, im;
    in.get(0, re, im);
    p[0] = 0.5f * re;
    // The buffer starts uninitialised, so the imaginary part of this real bin has to be written
    // explicitly.
    p[1] = 0.0f;
    for (int k = 1; k <= (n - 1) / 2; k++) {
        in.get(k, re, im);
        p[2 * k] = 0.5f * re;
        p[2 * k + 1] = -0.5f * im;
    }
    if (n % 2 == 0) {
        in.get(n / 2, re, im);
        p[n] = 0.5f * re;
        p[n + 1] = 0.0f;
    }
    if (releaseSource) in.setNx(0);

    runOnce(fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(p.get()), p.get(),
                                  FFTW_ESTIMATE));

    out.setNx(n);
    for (int i = 0; i < n; i++) out.set(i, p[i]);
}

}  // namespace soundpaths
