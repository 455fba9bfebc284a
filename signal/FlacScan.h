#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Walks a native FLAC stream with libFLAC, decoding every frame without keeping its samples,
// to learn what the stream really holds: the samples of the frames that decode, up to the
// first one that does not, and where that good part ends. The stream's own header is not
// believed: it may give a total the frames never reach, a total beyond them, or 0 (unknown).
class FlacScan {
public:
    // Reads up to n bytes of the stream from offset into out; returns how many it read.
    using Reader = std::function<size_t(long long offset, unsigned char* out, size_t n)>;

    // Reads the first `length` bytes of the stream. False, with the reason in error, when
    // the stream's header cannot be read.
    bool run(const Reader& read, long long length);

    // The offset of the first frame header at or after `from` whose fields are all valid and
    // whose checksum holds, or -1. Whether the frame behind it decodes only run() can tell.
    static long long findFrameHeader(const Reader& read, long long from, long long length);

    long long frames = 0;       // samples per channel in the frames that decode
    long long end = 0;          // the byte just past the last frame that decodes
    long long firstSample = 0;  // the number of the first sample of the first of them
    bool otherShape = false;    // the good part ends at a frame that decodes, of another shape
    std::string error;
};
