#pragma once

#include <cstdint>
#include <string>

// Reads a sound file through the audiofile library as interleaved signed 16-bit frames,
// whatever the file stores.
class SndReader {
public:
    SndReader() {}
    ~SndReader() { close(); }
    SndReader(const SndReader&) = delete;
    SndReader& operator=(const SndReader&) = delete;

    bool open(const std::string& path);
    // Reads up to n frames; fewer (also 0) sets atEnd.
    int read(int n, short* buffer);
    void close();

    int32_t frames = 0;
    int32_t channels = 0;
    int32_t rate = 1;
    bool atEnd = false;

private:
    void* handle = nullptr;  // AFfilehandle, kept out of this header
};
