/*
 * Keeps one library handle between open() and close(); write() appends through it and does nothing
 * while no file is open.
 */
#include "signal/SndWriter.h"

#include <audiofile.h>

bool SndWriter::open(const std::string& path, int sampleRate) {
    close();
    AFfilesetup setup = afNewFileSetup();
    afInitChannels(setup, AF_DEFAULT_TRACK, 1);
    afInitRate(setup, AF_DEFAULT_TRACK, static_cast<double>(sampleRate));
    AFfilehandle h = afOpenFile(path.c_str(), "w", setup);
    // Freed before the failure check, so both outcomes release it.
    afFreeFileSetup(setup);
    if (h == AF_NULL_FILEHANDLE) return false;
    handle = h;
    afSetVirtualChannels(h, AF_DEFAULT_TRACK, 1);
    afSetVirtualSampleFormat(h, AF_DEFAULT_TRACK, AF_SAMPFMT_TWOSCOMP, 16);
    return true;
}

void SndWriter::write(int frames, const short* buffer) {
    if (handle) afWriteFrames(static_cast<AFfilehandle>(handle), AF_DEFAULT_TRACK, buffer, frames);
}

void SndWriter::close() {
    if (handle) {
        afCloseFile(static_cast<AFfilehandle>(handle));
        // Cleared so that the destructor's close() after an explicit one does not close the handle
        // twice.
        handle = nullptr;
    }
}
