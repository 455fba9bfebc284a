#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Reads a sound file through the audiofile library as interleaved signed 16-bit frames,
// whatever the file stores.
//
// The library trusts what a file says about itself, so open() checks it first and refuses,
// with one line on standard error naming the file and the reason, what would make the
// library hang, allocate what the file cannot back, divide by zero or hand out memory the
// file never filled: a FIFO, a device or a directory; chunk sizes of a WAVE, AIFF, 8SVX or
// CAF container that overrun the file or make the library's chunk walk wrap around; a
// container without its format or sample-data chunk, or cut inside a chunk header whose
// fields the library reads; a fixed header cut short, or a SampleVision trailer without its
// rate; MS ADPCM block parameters the library cannot decode within its buffers; ALAC in
// CAF, whose decoder in the library writes past its buffers on damaged packets; a channel
// count outside 1..MAX_CHANNELS; a rate that is not finite within MIN_RATE..MAX_RATE. A path
// that cannot be opened at all goes to the library, which fails at once with its own
// message; a file the library refuses leaves its first message, or ours where it gave none.
//
// A size the writer left unknown (0xFFFFFFFF, a stream written to a pipe) and a frame count
// the library cannot hold are shown to the library as the end of the file and "unknown".
//
// The length is what the file really holds where the library would otherwise believe its
// header: a FLAC stream is decoded once by libFLAC and the library is shown only the frames
// that decode, with their true count (also where they follow junk), and its stream info's
// count is what its header announces; ADPCM data counts its complete blocks, up to the
// first block the library cannot decode. A header announcing more than that keeps its
// length when the missing part is bounded (no more than the frames present, or
// KEPT_MISSING_FRAMES): reads stop at the frames present and the rest of the sound stays
// silent. Beyond that bound the sound is as long as what the file holds.
class SndReader {
public:
    static const int MAX_CHANNELS = 256;
    static constexpr double MIN_RATE = 1.0;
    static constexpr double MAX_RATE = 2147483647.0;
    static const int32_t KEPT_MISSING_FRAMES = 1 << 16;

    SndReader();
    ~SndReader();
    SndReader(const SndReader&) = delete;
    SndReader& operator=(const SndReader&) = delete;

    bool open(const std::string& path);
    // Reads up to n frames, never past the frames present; fewer (also 0) sets atEnd.
    int read(int n, short* buffer);
    void close();

    // The length of the sound in frames.
    int32_t frames = 0;
    int32_t channels = 0;
    int32_t rate = 1;
    bool atEnd = false;
    // The frames the file really holds, at most frames; the rest of frames reads as silence.
    int32_t framesPresent = 0;

    struct Source;  // the file as the library sees it

private:
    void* handle = nullptr;  // AFfilehandle, kept out of this header
    std::unique_ptr<Source> source;
    bool floatSamples = false;
    int32_t position = 0;
};
