#pragma once

#include <cstdint>
#include <string>

// Reads a sound file through the audiofile library as interleaved signed 16-bit frames,
// whatever the file stores.
//
// The library trusts the sizes in a file's header, so open() checks them first: a chunked
// container (RIFF/RIFX/RF64 WAVE, FORM AIFF/AIFC/8SVX, CAF) whose chunk sizes overrun the
// file or make the library's chunk walk wrap around is refused before the library sees it,
// as is a fixed-size header cut short. After the library has opened a file, a channel count
// outside 1..MAX_CHANNELS or a rate that is not finite within MIN_RATE..MAX_RATE refuses it
// too. Floating-point samples are converted here, so NaN and infinity become 0.
class SndReader {
public:
    static const int MAX_CHANNELS = 256;
    static constexpr double MIN_RATE = 1.0;
    static constexpr double MAX_RATE = 10000000.0;

    SndReader() {}
    ~SndReader() { close(); }
    SndReader(const SndReader&) = delete;
    SndReader& operator=(const SndReader&) = delete;

    bool open(const std::string& path);
    // Reads up to n frames; fewer (also 0) sets atEnd.
    int read(int n, short* buffer);
    void close();

    // The frame count the header announces, or -1 when the file cannot hold that many
    // frames (or the count does not fit): then read until atEnd, at most maxFrames.
    int32_t frames = 0;
    int32_t channels = 0;
    int32_t rate = 1;
    bool atEnd = false;
    // The most frames the file's data can really hold, whatever its header says.
    int32_t maxFrames = 0;

private:
    void* handle = nullptr;  // AFfilehandle, kept out of this header
    bool floatSamples = false;
};
