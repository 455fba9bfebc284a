/*
 * Measures bare FFTW planning and execution on a buffer of generated noise. Both public functions
 * size a buffer for an in-place transform, fill it, and pass timePlan one lambda for the forward
 * plan and one for the inverse. The inverse works on what the forward transform left in the
 * buffer, so the order matters.
 */
#include "bench/FftwFloor.h"

#include <fftw3.h>

#include <cstddef>
#include <memory>

#include "bench/Stopwatch.h"

namespace {

// The fixed seed gives the same noise in every run, so timings compare like with like. Unsigned
// arithmetic wraps by definition. The shift leaves 24 bits, and dividing by 2 to the 23rd and
// subtracting 1 maps them to -1 up to just below 1.
void fillNoise(float* p, size_t n) {
    unsigned seed = 12345u;
    for (size_t i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        p[i] = static_cast<float>((seed >> 8) / 8388608.0 - 1.0);
    }
}

// Times the planning and the one execution of a plan made by makePlan.
template <typename MakePlan>
void timePlan(MakePlan makePlan, double& plan, double& execute) {
    // The plan is destroyed after the second lap, so that cost is in neither figure. A null plan
    // is not executed.
    Stopwatch clock;
    fftwf_plan p = makePlan();
    plan = clock.lap();
    if (p) fftwf_execute(p);
    execute = clock.lap();
    if (p) fftwf_destroy_plan(p);
}

}  // namespace

FftwTimes FftwFloor::sound(int n, bool realToComplex) {
    FftwTimes t;
    if (n < 1) return t;
    // An in-place r2c result needs n / 2 + 1 complex values: for n = 8 that is 5 pairs, or 10
    // floats. Halfcomplex output fits in n floats.
    const size_t floats = realToComplex ? 2 * (static_cast<size_t>(n) / 2 + 1) : static_cast<size_t>(n);
    std::unique_ptr<float[]> p(new float[floats]);
    fillNoise(p.get(), floats);
    float* r = p.get();
    fftwf_complex* c = reinterpret_cast<fftwf_complex*>(r);
    if (realToComplex) {
        timePlan([&] { return fftwf_plan_dft_r2c_1d(n, r, c, FFTW_ESTIMATE); }, t.planForward,
                 t.executeForward);
        timePlan([&] { return fftwf_plan_dft_c2r_1d(n, c, r, FFTW_ESTIMATE); }, t.planInverse,
                 t.executeInverse);
    } else {
        timePlan([&] { return fftwf_plan_r2r_1d(n, r, r, FFTW_R2HC, FFTW_ESTIMATE); },
                 t.planForward, t.executeForward);
        timePlan([&] { return fftwf_plan_r2r_1d(n, r, r, FFTW_HC2R, FFTW_ESTIMATE); },
                 t.planInverse, t.executeInverse);
    }
    return t;
}

FftwTimes FftwFloor::image(int nx, int ny) {
    FftwTimes t;
    if (nx < 1 || ny < 1) return t;
    // FFTW pads the last dimension for in-place r2c. With nx = 4 and ny = 5 a row takes 2 * 2 + 2
    // = 6 floats, so the buffer holds 24.
    const size_t floats = static_cast<size_t>(nx) * (static_cast<size_t>(ny / 2) * 2 + 2);
    std::unique_ptr<float[]> p(new float[floats]);
    fillNoise(p.get(), floats);
    float* r = p.get();
    fftwf_complex* c = reinterpret_cast<fftwf_complex*>(r);
    timePlan([&] { return fftwf_plan_dft_r2c_2d(nx, ny, r, c, FFTW_ESTIMATE); }, t.planForward,
             t.executeForward);
    timePlan([&] { return fftwf_plan_dft_c2r_2d(nx, ny, c, r, FFTW_ESTIMATE); }, t.planInverse,
             t.executeInverse);
    return t;
}
