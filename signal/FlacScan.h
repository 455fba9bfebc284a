#pragma once

#include <cstdio>
#include <string>

// Walks a native FLAC stream with libFLAC, decoding every frame without keeping its samples,
// to learn what the stream really holds: the samples of the frames that decode, up to the
// first one that does not, and where that good part ends. The stream's own header is not
// believed: it may give a total the frames never reach, a total beyond them, or 0 (unknown).
class FlacScan {
public:
    // Reads the first `length` bytes of f from its start. False, with the reason in error,
    // when the stream's header cannot be read.
    bool run(FILE* f, long long length);

    long long frames = 0;  // samples per channel in the frames that decode
    long long end = 0;     // the byte just past the last frame that decodes
    std::string error;
};
