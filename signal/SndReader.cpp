#include "signal/SndReader.h"

#include <audiofile.h>

bool SndReader::open(const std::string& path) {
    close();
    AFfilehandle h = afOpenFile(path.c_str(), "r", nullptr);
    if (h == AF_NULL_FILEHANDLE) {
        atEnd = true;
        return false;
    }
    handle = h;
    atEnd = false;
    frames = static_cast<int32_t>(afGetFrameCount(h, AF_DEFAULT_TRACK));
    channels = afGetVirtualChannels(h, AF_DEFAULT_TRACK);
    rate = static_cast<int32_t>(afGetRate(h, AF_DEFAULT_TRACK));
    afSetVirtualSampleFormat(h, AF_DEFAULT_TRACK, AF_SAMPFMT_TWOSCOMP, 16);
    return true;
}

int SndReader::read(int n, short* buffer) {
    if (!handle) return 0;
    const int got = afReadFrames(static_cast<AFfilehandle>(handle), AF_DEFAULT_TRACK, buffer, n);
    if (got != n) atEnd = true;
    return got < 0 ? 0 : got;
}

void SndReader::close() {
    if (handle) {
        afCloseFile(static_cast<AFfilehandle>(handle));
        handle = nullptr;
    }
}
