#pragma once

class Img;
class ImgFreq;
class Snd;
class SndFreq;

// The input or the output of one mapping pass, each object in the member of its type and
// the other three null. Owns nothing.
struct SignalSet {
    SignalSet() : img(nullptr), imgFreq(nullptr), snd(nullptr), sndFreq(nullptr) {}

    Img* img;
    ImgFreq* imgFreq;
    Snd* snd;
    SndFreq* sndFreq;
};
