#pragma once

class Snd;
class SndFreq;

// The two ways of carrying the sound spectrum transform on FFTW, kept here side by side so
// one run can show what the choice costs. Both give the bins of SpectrumTransform::sndToFreq
// and take them back as SpectrumTransform::freqToSnd does, with one buffer and one
// FFTW_ESTIMATE plan per call and the source released before the FFT.
namespace soundpaths {

// Halfcomplex r2r (FFTW_R2HC / FFTW_HC2R): n floats of buffer.
void halfcomplexToFreq(Snd& in, SndFreq& out, bool releaseSource);
void halfcomplexToSnd(SndFreq& in, Snd& out, bool releaseSource);

// Real-to-complex pair (fftwf_plan_dft_r2c_1d / c2r_1d) in place: n + 2 floats of buffer.
void r2cToFreq(Snd& in, SndFreq& out, bool releaseSource);
void r2cToSnd(SndFreq& in, Snd& out, bool releaseSource);

}  // namespace soundpaths
