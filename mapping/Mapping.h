#pragma once

#include <cstdint>
#include <string>

#include "process/Process.h"

class Img;
class ImgFreq;
class Snd;
class SndFreq;

// Mapping modes: which kinds of object go in and out. The flows build only the two
// spectrum modes.
const int MAPPING_SND_TO_IMG = 0;
const int MAPPING_IMG_TO_SND = 1;
const int MAPPING_SNDFREQ_TO_IMGFREQ = 2;
const int MAPPING_IMGFREQ_TO_SNDFREQ = 3;

// Turns a sound into an image and back by walking a path over an image grid. The n-th
// path point (from 0) receives or gives back sample n, or in the spectrum modes the two
// bins 2n (at column +x) and 2n + 1 (at the mirrored column -x; dropped when x is 0).
//
// A subclass supplies the path (generatePath, one visitPixel per point, in path order)
// and may round the grid (adjustSize). The grid of a sound of N samples (or a spectrum of
// an N-sample sound) is trunc(sqrt(N)) square, at least 1; an image keeps its own size.
// In the spectrum modes the path covers only the quadrant of columns 0..nx/2 - 1 and rows
// 0..ny/2 - 1 of the half-plane spectrum. The output is resized to the grid and
// zero-filled, so whatever the path does not reach stays 0; path points outside the
// containers still consume a path index, and the bounded accessors absorb them.
//
// Input and output are of different kinds, so a mapping never works in place. No virtual
// destructor: a mapping is destroyed as its own type.
class Mapping : public Process {
public:
    Mapping(const std::string& id, const std::string& title, int mode);

    int32_t getInputType(int32_t i) override;
    int32_t getOutputType(int32_t i) override;
    // One complete pass. False when a slot is empty, and when the adjusted grid gives an
    // output too large for a 32-bit float count; the output is then left empty.
    bool process() override;

    // The passes: output sized from the adjusted grid, then the path walked. Same result
    // as process.
    bool mapSndToImg(Snd& in, Img& out, int nx, int ny);
    bool mapImgToSnd(Img& in, Snd& out, int nx, int ny);
    bool mapSndFreqToImgFreq(SndFreq& in, ImgFreq& out, int nx, int ny);
    bool mapImgFreqToSndFreq(ImgFreq& in, SndFreq& out, int nx, int ny);

    // Calls visitPixel once per path point over an nx by ny grid.
    virtual void generatePath(int nx, int ny) = 0;
    // May change the grid before the output is sized.
    virtual void adjustSize(int& nx, int& ny) = 0;

    int getMode() const { return mode; }

    // The grid of a sound of n samples: sqrt(n) rounded to single precision, times and
    // divided by the aspect, each truncated and at least 1.
    static void chooseGrid(int n, float aspect, int& nx, int& ny);

protected:
    ~Mapping();

    // Copies the values of the next path point; spends a path index whatever the
    // containers accept.
    void visitPixel(int x, int y);

    int32_t mode;
    // Width-to-height factor of a grid derived from a sound length; always 1.
    float aspect;
    // Set only during a pass: the input and the output of its mode.
    Snd* snd;
    Img* img;
    SndFreq* sndFreq;
    ImgFreq* imgFreq;
    int32_t pathIndex;

private:
    // Whether the output of this mode for an nx by ny grid fits a 32-bit float count.
    bool outputFits(int nx, int ny) const;
    void clearSignals();
};
