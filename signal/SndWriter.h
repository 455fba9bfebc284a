#pragma once

#include <string>

// Writes a mono signed 16-bit RIFF WAVE file through the audiofile library, whatever the
// path's extension.
class SndWriter {
public:
    SndWriter() {}
    ~SndWriter() { close(); }
    SndWriter(const SndWriter&) = delete;
    SndWriter& operator=(const SndWriter&) = delete;

    bool open(const std::string& path, int sampleRate);
    void write(int frames, const short* buffer);
    void close();

private:
    void* handle = nullptr;  // AFfilehandle
};
