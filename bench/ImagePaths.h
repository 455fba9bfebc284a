#pragma once

class Img;
class ImgFreq;

// The image spectrum transform with its two copies between image and FFT buffer walked in
// square tiles instead of whole rows and columns. Same buffer, plan, arithmetic and so the
// same bits as SpectrumTransform::imgToFreq / freqToImg; only the memory order of the copies
// differs, which is what the benchmark measures.
namespace imagepaths {

void tiledToFreq(Img& in, ImgFreq& out, bool releaseSource);
void tiledToImg(ImgFreq& in, Img& out, bool releaseSource);

}  // namespace imagepaths
