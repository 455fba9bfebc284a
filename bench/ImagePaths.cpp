/*
 * Copies an image or its spectrum into one padded FFTW buffer, transforms it in place and copies
 * the result out, with both copies done in tiles. The forward direction scales by 2 / (nx * ny)
 * and the inverse by 0.5, which cancels FFTW's unnormalised factor nx * ny over a round trip. Both
 * negate the imaginary part, so stored bins are conjugates of FFTW's. An empty source leaves an
 * empty output.
 */
#include "bench/ImagePaths.h"

#include <fftw3.h>

#include <algorithm>
#include <cstddef>
#include <memory>

#include "signal/Img.h"
#include "signal/ImgFreq.h"

namespace imagepaths {

namespace {

// 64 x 64 floats: a tile's rows of either layout stay in the first-level cache.
const int TILE = 64;

// Maps FFTW's row order to signed columns, the upper half becoming negative: with nx = 5, rows 0
// to 4 give 0, 1, -3, -2, -1.
int columnOfRow(int r, int nx) {
    return r < nx / 2 ? r : r - nx;
}

void runOnce(fftwf_plan plan) {
    if (!plan) return;
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
}

}  // namespace

void tiledToFreq(Img& in, ImgFreq& out, bool releaseSource) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    out.copySampleRate(in);
    out.setSize(0, 0);
    if (nx == 0 || ny == 0) return;

    // Floats per x line: ny / 2 + 1 complex values, the room an in-place real transform needs.
    // Both ny = 4 and ny = 5 give 6.
    const size_t b = static_cast<size_t>(ny / 2) * 2 + 2;
    std::unique_ptr<float[]> p(new float[static_cast<size_t>(nx) * b]);
    for (int y0 = 0; y0 < ny; y0 += TILE)
        for (int x0 = 0; x0 < nx; x0 += TILE) {
            const int y1 = std::min(ny, y0 + TILE), x1 = std::min(nx, x0 + TILE);
            for (int y = y0; y < y1; y++)
                for (int x = x0; x < x1; x++) p[x * b + y] = in.get(x, y);
        }
    // Released once the samples are in p, so the source and the output need not be held together.
    if (releaseSource) in.setSize(0, 0);

    runOnce(fftwf_plan_dft_r2c_2d(nx, ny, p.get(), reinterpret_cast<fftwf_complex*>(p.get()),
                                  FFTW_ESTIMATE));

    out.setSize(nx, ny);
    const float s = static_cast<float>(2.0 / (static_cast<double>(nx) * ny));
    const int rows = ny / 2 + 1;
    // A complex value takes two floats, so y advances by TILE / 2 to keep the tile 64 floats wide.
    for (int r0 = 0; r0 < nx; r0 += TILE)
        for (int y0 = 0; y0 < rows; y0 += TILE / 2) {
            const int r1 = std::min(nx, r0 + TILE), y1 = std::min(rows, y0 + TILE / 2);
            for (int y = y0; y < y1; y++)
                for (int r = r0; r < r1; r++) {
                    const float* v = &p[r * b + 2 * static_cast<size_t>(y)];
                    out.set(columnOfRow(r, nx), y, s * v[0], -s * v[1]);
                }
        }
}

void tiledToImg(ImgFreq& in, Img& out, bool releaseSource) {
    const int nx = in.getNx();
    const int ny = in.getNy();
    out.copySampleRate(in);
    out.setSize(0, 0);
    if (nx == 0 || ny == 0) return;

    const size_t b = static_cast<size_t>(ny / 2) * 2 + 2;
    const size_t floats = static_cast<size_t>(nx) * b;
    std::unique_ptr<float[]> p(new float[floats]);
    std::fill(p.get(), p.get() + floats, 0.0f);
    const int rows = ny / 2 + 1;
    for (int r0 = 0; r0 < nx; r0 += TILE)
        for (int y0 = 0; y0 < rows; y0 += TILE / 2) {
            const int r1 = std::min(nx, r0 + TILE), y1 = std::min(rows, y0 + TILE / 2);
            for (int y = y0; y < y1; y++)
                for (int r = r0; r < r1; r++) {
                    float re, im;
                    in.get(columnOfRow(r, nx), y, re, im);
                    p[r * b + 2 * static_cast<size_t>(y)] = re;
                    p[r * b + 2 * static_cast<size_t>(y) + 1] = -im;
                }
        }
    if (releaseSource) in.setSize(0, 0);

    // FFTW_ESTIMATE plans without touching the arrays, so the buffer can be filled before the plan
    // exists.
    runOnce(fftwf_plan_dft_c2r_2d(nx, ny, reinterpret_cast<fftwf_complex*>(p.get()), p.get(),
                                  FFTW_ESTIMATE));

    out.setSize(nx, ny);
    for (int y0 = 0; y0 < ny; y0 += TILE)
        for (int x0 = 0; x0 < nx; x0 += TILE) {
            const int y1 = std::min(ny, y0 + TILE), x1 = std::min(nx, x0 + TILE);
            for (int y = y0; y < y1; y++)
                for (int x = x0; x < x1; x++) out.set(x, y, 0.5f * p[x * b + y]);
        }
}

}  // namespace imagepaths
