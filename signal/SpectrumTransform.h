#pragma once

class Snd;
class SndFreq;
class Img;
class ImgFreq;

// Forward and inverse spectrum transforms between the signal containers, on FFTW in single
// precision. The scaling is fixed here once for every effect and mapping:
//   - a bin is (2/n) * conj(Y), Y the usual forward DFT: a sinusoid of amplitude A gives a
//     bin of magnitude A, its phase negated; the constant bin holds twice the mean;
//   - for images the same with 2/(nx * ny) and F(x mod nx, y) in the half plane;
//   - the inverse after the forward transform restores the signal up to rounding.
// The output takes the input's sample rate. releaseSource empties the input as soon as its
// values are in the work buffer, before the FFT runs, so a signal is held twice at most.
// Each call makes one buffer and one FFTW_ESTIMATE plan and keeps nothing.
class SpectrumTransform {
public:
    void sndToFreq(Snd& in, SndFreq& out, bool releaseSource);
    void freqToSnd(SndFreq& in, Snd& out, bool releaseSource);
    // Cosine (family 0) or sine (family 1) transform of type 0..3, scaled by 2/n; in and
    // out may be the same object.
    void sndRealTransform(Snd& in, Snd& out, bool releaseSource, int family, int type);

    void imgToFreq(Img& in, ImgFreq& out, bool releaseSource);
    void freqToImg(ImgFreq& in, Img& out, bool releaseSource);
    // Two-dimensional cosine/sine transform, one kind per axis, scaled by 4/(nx * ny).
    void imgRealTransform(Img& in, Img& out, bool releaseSource, int familyX, int typeX,
                          int familyY, int typeY);
};

// The FFTW r2r kind of a cosine (family 0) or sine (family 1) transform of type 0..3;
// anything else gives 0 (FFTW_R2HC).
int r2rKind(int family, int type);
