#include "signal/SpectrumTransform.h"

#include <fftw3.h>

#include <algorithm>
#include <memory>

#include "signal/Img.h"
#include "signal/ImgFreq.h"
#include "signal/Snd.h"
#include "signal/SndFreq.h"

namespace {

// Makes, runs and destroys one plan. Every buffer is filled before its plan is made, which
// FFTW_ESTIMATE allows because it leaves the arrays untouched while planning.
struct Plan {
    explicit Plan(fftwf_plan p) : plan(p) {}
    ~Plan() {
        if (plan) fftwf_destroy_plan(plan);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
    void execute() const {
        if (plan) fftwf_execute(plan);
    }
    fftwf_plan plan;
};

std::unique_ptr<float[]> makeBuffer(size_t n) {
    return std::unique_ptr<float[]>(new float[n]);
}

// FFT row r of an image of width nx is the spectrum column r below nx/2, r - nx above.
int columnOfRow(int r, int nx) {
    return r < nx / 2 ? r : r - nx;
}

// Calls f(i, j) for every i < ni and j < nj, j fastest, one tile at a time. The image
// copies read one layout row by row and write the other column by column; within a tile
// both stay in the first-level cache. Every call writes its own element, so the order
// changes no value.
template <class F>
void forEachTiled(int ni, int nj, F f) {
    const int TILE = 64;
    for (int i0 = 0; i0 < ni; i0 += TILE) {
        const int i1 = std::min(ni, i0 + TILE);
        for (int j0 = 0; j0 < nj; j0 += TILE) {
            const int j1 = std::min(nj, j0 + TILE);
            for (int i = i0; i < i1; i++)
                for (int j = j0; j < j1; j++) f(i, j);
        }
    }
}

}  // namespace

int r2rKind(int family, int type) {
    if (type < 0 || type > 3) return 0;
    if (family == 0) return FFTW_REDFT00 + type;
    if (family == 1) return FFTW_RODFT00 + type;
    return 0;
}

void SpectrumTransform::sndToFreq(Snd& in, SndFreq& out, bool releaseSource) {
    const int n = in.getNx();
    out.setNx(0);
    out.copySampleRate(in);
    if (n == 0) return;

    // FFTW's real-to-complex plan rather than the halfcomplex r2r kind: the same bins up to
    // rounding, at a fraction of the cost. In place, the buffer holds the n samples and then
    // the n/2 + 1 complex values they become.
    auto p = makeBuffer(2 * (static_cast<size_t>(n) / 2 + 1));
    for (int i = 0; i < n; i++) p[i] = in.get(i);
    if (releaseSource) in.setNx(0);

    fftwf_complex* c = reinterpret_cast<fftwf_complex*>(p.get());
    Plan(fftwf_plan_dft_r2c_1d(n, p.get(), c, FFTW_ESTIMATE)).execute();

    // Y_k = (p[2k], p[2k + 1]); the bin is (2/n) * conj(Y_k), real at 0 and at n/2.
    out.setNx(n);
    const float s = static_cast<float>(2.0 / n);
    out.set(0, s * p[0], 0.0f);
    for (int k = 1; k <= (n - 1) / 2; k++) out.set(k, s * p[2 * k], -s * p[2 * k + 1]);
    if (n % 2 == 0) out.set(n / 2, s * p[n], 0.0f);
}

void SpectrumTransform::freqToSnd(SndFreq& in, Snd& out, bool releaseSource) {
    const int n = in.getNx();
    out.setNx(0);
    out.copySampleRate(in);
    if (n == 0) return;

    // The complex-to-real plan in place on the n/2 + 1 complex values of the spectrum.
    auto p = makeBuffer(2 * (static_cast<size_t>(n) / 2 + 1));
    float re, im;
    in.get(0, re, im);
    p[0] = 0.5f * re;
    p[1] = 0.0f;
    for (int k = 1; k <= (n - 1) / 2; k++) {
        in.get(k, re, im);
        p[2 * k] = 0.5f * re;
        p[2 * k + 1] = -0.5f * im;
    }
    if (n % 2 == 0) {
        // The imaginary part of the Nyquist bin (like that of bin 0) has no place in a real
        // signal's spectrum; it is never used.
        in.get(n / 2, re, im);
        p[n] = 0.5f * re;
        p[n + 1] = 0.0f;
    }
    if (releaseSource) in.setNx(0);

    fftwf_complex* c = reinterpret_cast<fftwf_complex*>(p.get());
    Plan(fftwf_plan_dft_c2r_1d(n, c, p.get(), FFTW_ESTIMATE)).execute();

    out.setNx(n);
    for (int i = 0; i < n; i++) out.set(i, p[i]);
}

void SpectrumTransform::sndRealTransform(Snd& in, Snd& out, bool releaseSource, int family,
                                         int type) {
    const int n = in.getNx();
    out.copySampleRate(in);
    if (&out != &in) out.setNx(0);
    if (n == 0) return;

    auto p = makeBuffer(static_cast<size_t>(n));
    std::fill(p.get(), p.get() + n, 0.0f);
    for (int i = 0; i < n; i++) p[i] = in.get(i);
    if (releaseSource) in.setNx(0);

    const auto kind = static_cast<fftw_r2r_kind>(r2rKind(family, type));
    Plan(fftwf_plan_r2r_1d(n, p.get(), p.get(), kind, FFTW_ESTIMATE)).execute();

    out.setNx(n);
    const float s = static_cast<float>(2.0 / n);
    for (int i = 0; i < n; i++) out.set(i, p[i] * s);
}

void SpectrumTransform::imgToFreq(Img& in, ImgFreq& out, bool releaseSource) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    out.copySampleRate(in);
    out.setSize(0, 0);
    if (nx == 0 || ny == 0) return;

    const size_t b = static_cast<size_t>(ny / 2) * 2 + 2;
    auto p = makeBuffer(static_cast<size_t>(nx) * b);
    forEachTiled(ny, nx, [&](int y, int x) { p[x * b + y] = in.get(x, y); });
    if (releaseSource) in.setSize(0, 0);

    fftwf_complex* c = reinterpret_cast<fftwf_complex*>(p.get());
    Plan(fftwf_plan_dft_r2c_2d(nx, ny, p.get(), c, FFTW_ESTIMATE)).execute();

    out.setSize(nx, ny);
    const float s = static_cast<float>(2.0 / (static_cast<double>(nx) * ny));
    forEachTiled(ny / 2 + 1, nx, [&](int y, int r) {
        const float* v = &p[r * b + 2 * static_cast<size_t>(y)];
        out.set(columnOfRow(r, nx), y, s * v[0], -s * v[1]);
    });
}

void SpectrumTransform::freqToImg(ImgFreq& in, Img& out, bool releaseSource) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    out.copySampleRate(in);
    out.setSize(0, 0);
    if (nx == 0 || ny == 0) return;

    const size_t b = static_cast<size_t>(ny / 2) * 2 + 2;
    auto p = makeBuffer(static_cast<size_t>(nx) * b);
    std::fill(p.get(), p.get() + static_cast<size_t>(nx) * b, 0.0f);
    forEachTiled(ny / 2 + 1, nx, [&](int y, int r) {
        float re, im;
        in.get(columnOfRow(r, nx), y, re, im);
        p[r * b + 2 * static_cast<size_t>(y)] = re;
        p[r * b + 2 * static_cast<size_t>(y) + 1] = -im;
    });
    if (releaseSource) in.setSize(0, 0);

    fftwf_complex* c = reinterpret_cast<fftwf_complex*>(p.get());
    Plan(fftwf_plan_dft_c2r_2d(nx, ny, c, p.get(), FFTW_ESTIMATE)).execute();

    out.setSize(nx, ny);
    forEachTiled(ny, nx, [&](int y, int x) { out.set(x, y, 0.5f * p[x * b + y]); });
}

void SpectrumTransform::imgRealTransform(Img& in, Img& out, bool releaseSource, int familyX,
                                         int typeX, int familyY, int typeY) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    out.copySampleRate(in);
    if (&out != &in) out.setSize(0, 0);
    if (nx == 0 || ny == 0) return;

    const size_t total = static_cast<size_t>(nx) * ny;
    auto p = makeBuffer(total);
    std::fill(p.get(), p.get() + total, 0.0f);
    for (int x = 0; x < nx; x++)
        for (int y = 0; y < ny; y++) p[static_cast<size_t>(x) * ny + y] = in.get(x, y);
    if (releaseSource) in.setSize(0, 0);

    const auto kindX = static_cast<fftw_r2r_kind>(r2rKind(familyX, typeX));
    const auto kindY = static_cast<fftw_r2r_kind>(r2rKind(familyY, typeY));
    Plan(fftwf_plan_r2r_2d(nx, ny, p.get(), p.get(), kindX, kindY, FFTW_ESTIMATE)).execute();

    out.setSize(nx, ny);
    const float s = static_cast<float>(4.0 / (static_cast<double>(nx) * ny));
    for (int x = 0; x < nx; x++)
        for (int y = 0; y < ny; y++) out.set(x, y, p[static_cast<size_t>(x) * ny + y] * s);
}
