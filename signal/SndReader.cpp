#include "signal/SndReader.h"

#include <audiofile.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The library walks a container's chunks with a 32-bit index up to the container's stated
// size. Once its reads fail at the end of the file it keeps stepping 8 bytes at a time
// (about 1 us a step, so 0.1 s a megabyte), and wraps around at 4 GB. A container whose
// stated size needs more blind steps than this is refused.
const int MAX_BLIND_STEPS = 1 << 17;
// More chunks than any real file has; a walk that needs more is refused rather than slow.
const int MAX_CHUNKS = 100000;

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool readAt(FILE* f, long long offset, unsigned char* out, size_t n) {
    if (offset < 0 || fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
    return fread(out, 1, n, f) == n;
}

unsigned long long getUnsigned(const unsigned char* b, int n, bool bigEndian) {
    unsigned long long v = 0;
    for (int i = 0; i < n; i++) v |= static_cast<unsigned long long>(b[bigEndian ? n - 1 - i : i]) << (8 * i);
    return v;
}

bool readU32(FILE* f, long long offset, bool bigEndian, unsigned long long& v) {
    unsigned char b[4];
    if (!readAt(f, offset, b, 4)) return false;
    v = getUnsigned(b, 4, bigEndian);
    return true;
}

bool sameTag(const unsigned char* b, const char* tag) {
    return std::memcmp(b, tag, 4) == 0;
}

// The sub-chunks of a LIST/INFO chunk are text the library allocates by their stated
// size; each must lie inside its LIST chunk and inside the file.
bool infoListFits(FILE* f, long long length, long long body, long long end) {
    unsigned char kind[4];
    if (end - body < 4 || !readAt(f, body, kind, 4) || !sameTag(kind, "INFO")) return true;
    long long pos = body + 4;
    for (int n = 0; pos + 8 <= end; n++) {
        if (n > MAX_CHUNKS) return false;
        unsigned char h[8];
        if (!readAt(f, pos, h, 8)) return false;
        const long long size = static_cast<long long>(getUnsigned(h + 4, 4, false));
        if (pos + 8 + size > end || pos + 8 + size > length) return false;
        pos += 8 + size + (size & 1);
    }
    return true;
}

// The library divides by the samples per block of an MS ADPCM stream without checking it
// (IMA ADPCM it checks), so a WAVE format chunk with an ADPCM codec needs a block size and
// a count of samples per block.
bool adpcmFormatSane(FILE* f, long long body, long long size, bool bigEndian) {
    unsigned char b[20];
    if (size < 2 || !readAt(f, body, b, size < 20 ? 2 : 20)) return true;
    const unsigned long long codec = getUnsigned(b, 2, bigEndian);
    if (codec != 0x0002 && codec != 0x0011) return true;
    return size >= 20 && getUnsigned(b + 12, 2, bigEndian) >= 1 && getUnsigned(b + 18, 2, bigEndian) >= 1;
}

// A RIFF/RIFX/RF64 WAVE or FORM AIFF/AIFC/8SVX container, walked the way the library walks
// it: chunks from offset 12 up to the container's stated end. Only the sample-data chunk
// may run past the end of the file (a truncated download); any other chunk the library
// would allocate for by its stated size must be in the file, no chunk may make the
// library's 32-bit walk wrap around, and the walk may not promise much beyond the file.
bool containerFits(FILE* f, long long length, bool bigEndian, bool rf64, const char* dataTag) {
    unsigned long long declared = 0;
    if (!readU32(f, 4, bigEndian, declared)) return false;
    unsigned long long dataSize64 = 0;
    if (rf64) {
        // RF64 keeps its real sizes in a ds64 chunk right after the form type.
        unsigned char h[36];
        if (!readAt(f, 12, h, sizeof h) || !sameTag(h, "ds64") || getUnsigned(h + 4, 4, false) < 24)
            return false;
        if (declared == 0xFFFFFFFFull) declared = getUnsigned(h + 8, 8, false);
        dataSize64 = getUnsigned(h + 16, 8, false);
        if (declared > (1ull << 62) || dataSize64 > (1ull << 62)) return false;
    }
    const long long end = static_cast<long long>(declared) + 8;
    const long long wrap = rf64 ? (1ll << 62) : (1ll << 32);
    long long pos = 12;
    for (int n = 0; pos < end; n++) {
        if (n > MAX_CHUNKS) return false;
        unsigned char h[8];
        if (pos + 8 > length || !readAt(f, pos, h, 8)) break;
        long long size = static_cast<long long>(getUnsigned(h + 4, 4, bigEndian));
        const bool isData = sameTag(h, dataTag);
        if (rf64 && isData && size == 0xFFFFFFFFll) size = static_cast<long long>(dataSize64);
        const long long chunkEnd = pos + 8 + size + (size & 1);
        if (chunkEnd >= wrap) return false;
        if (chunkEnd > length && !isData) return false;
        if (std::strcmp(dataTag, "data") == 0 && sameTag(h, "fmt ") &&
            !adpcmFormatSane(f, pos + 8, size, bigEndian))
            return false;
        if (!bigEndian && sameTag(h, "LIST") && !infoListFits(f, length, pos + 8, pos + 8 + size))
            return false;
        if (!bigEndian && sameTag(h, "cue ")) {
            // The library allocates by the cue point count; each point takes 24 bytes here.
            unsigned long long points = 0;
            if (size < 4 || !readU32(f, pos + 8, false, points) || 4 + 24 * points > static_cast<unsigned long long>(size))
                return false;
        }
        pos = chunkEnd;
    }
    if (pos >= end || rf64) return true;
    // The rest of the walk happens past the end of the file, where every read fails.
    uint32_t index = static_cast<uint32_t>(pos - 8);
    for (int n = 0; index < static_cast<uint32_t>(declared); n++) {
        if (n > MAX_BLIND_STEPS) return false;
        index += 8;
    }
    return true;
}

// A CAF file: 64-bit chunk sizes from offset 8; only the audio data may run to (or past)
// the end of the file, and it must be the last chunk.
bool cafFits(FILE* f, long long length) {
    long long pos = 8;
    for (int n = 0; pos + 12 <= length; n++) {
        if (n > MAX_CHUNKS) return false;
        unsigned char h[12];
        if (!readAt(f, pos, h, 12)) return false;
        const unsigned long long size = getUnsigned(h + 4, 8, true);
        const bool isData = sameTag(h, "data");
        if (isData && size == ~0ull) return true;
        if (size > static_cast<unsigned long long>(length)) return isData;
        const long long chunkEnd = pos + 12 + static_cast<long long>(size);
        if (chunkEnd > length) return isData;
        pos = chunkEnd;
    }
    return true;
}

// Checks what the library would believe blindly. Files of formats that are not recognised
// here pass; the library decides about them.
bool headerIsSane(FILE* f, long long length) {
    unsigned char h[16] = {0};
    const size_t got = fread(h, 1, sizeof h, f);
    if (got < 4) return true;
    if (got >= 12 && sameTag(h + 8, "WAVE")) {
        if (sameTag(h, "RIFF")) return containerFits(f, length, false, false, "data");
        if (sameTag(h, "RIFX")) return containerFits(f, length, true, false, "data");
        if (sameTag(h, "RF64")) return containerFits(f, length, false, true, "data");
    }
    if (got >= 12 && sameTag(h, "FORM")) {
        if (sameTag(h + 8, "AIFF") || sameTag(h + 8, "AIFC")) return containerFits(f, length, true, false, "SSND");
        if (sameTag(h + 8, "8SVX")) return containerFits(f, length, true, false, "BODY");
    }
    if (sameTag(h, "caff")) return cafFits(f, length);
    // Fixed-size headers: a file cut inside one leaves the library reading fields it never
    // filled in.
    if (sameTag(h, ".snd") || sameTag(h, "dns.")) return length >= 24;
    const unsigned long long magicLe = getUnsigned(h, 4, false);
    const unsigned long long magicBe = getUnsigned(h, 4, true);
    for (unsigned long long m : {0x0001a364ull, 0x0002a364ull, 0x0003a364ull, 0x0004a364ull})
        if (magicLe == m || magicBe == m) return length >= 1024;  // IRCAM
    if (got >= 8 && std::memcmp(h, "NIST_1A\n", 8) == 0) return length >= 1024;
    if (sameTag(h, "2BIT")) return length >= 128;  // AVR
    return true;
}

// The most frames that the data after the header can decode to: exact for uncompressed
// samples, two samples a byte for the 4-bit ADPCM codecs, one for G.711. The lossless
// codecs store a silent block of 4096 frames in about 3 bytes a channel plus a frame
// header, so 4096 frames a byte and channel is beyond what an encoder writes.
long long framesTheFileCanHold(AFfilehandle h, long long length, int channels) {
    const long long offset = afGetDataOffset(h, AF_DEFAULT_TRACK);
    const long long avail = offset >= 0 && offset <= length ? length - offset : 0;
    switch (afGetCompression(h, AF_DEFAULT_TRACK)) {
        case AF_COMPRESSION_NONE: {
            const double frameSize = afGetFrameSize(h, AF_DEFAULT_TRACK, 0);
            if (!(frameSize > 0.0)) return 0;
            return static_cast<long long>(static_cast<double>(avail) / frameSize);
        }
        case AF_COMPRESSION_G711_ULAW:
        case AF_COMPRESSION_G711_ALAW:
            return avail / channels;
        case AF_COMPRESSION_IMA:
        case AF_COMPRESSION_MS_ADPCM:
            return avail * 2 / channels;
        default:
            return avail * 4096 / channels;
    }
}

}  // namespace

bool SndReader::open(const std::string& path) {
    close();
    atEnd = true;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const long long length = static_cast<long long>(st.st_size);
    {
        File f(fopen(path.c_str(), "rb"));
        if (!f || !headerIsSane(f.get(), length)) return false;
    }
    AFfilehandle h = afOpenFile(path.c_str(), "r", nullptr);
    if (h == AF_NULL_FILEHANDLE) return false;
    const int ch = afGetVirtualChannels(h, AF_DEFAULT_TRACK);
    const double r = afGetRate(h, AF_DEFAULT_TRACK);
    if (ch < 1 || ch > MAX_CHANNELS || !(r >= MIN_RATE && r <= MAX_RATE)) {
        afCloseFile(h);
        return false;
    }
    handle = h;
    atEnd = false;
    channels = ch;
    rate = static_cast<int32_t>(r);

    long long hold = framesTheFileCanHold(h, length, ch);
    const long long limit = 0x7FFFFFFFll - 1024;  // so a position plus a block still fits
    if (hold > limit) hold = limit;
    maxFrames = static_cast<int32_t>(hold);
    const long long count = afGetFrameCount(h, AF_DEFAULT_TRACK);
    frames = count >= 0 && count <= hold ? static_cast<int32_t>(count) : -1;

    // Floating-point samples are read as doubles and converted in read(), so that a NaN or
    // an infinity becomes 0 instead of a clipped full-scale value.
    int format = 0;
    int width = 0;
    afGetSampleFormat(h, AF_DEFAULT_TRACK, &format, &width);
    floatSamples = (format == AF_SAMPFMT_FLOAT || format == AF_SAMPFMT_DOUBLE) &&
                   afSetVirtualSampleFormat(h, AF_DEFAULT_TRACK, AF_SAMPFMT_DOUBLE, 64) == 0;
    if (!floatSamples) afSetVirtualSampleFormat(h, AF_DEFAULT_TRACK, AF_SAMPFMT_TWOSCOMP, 16);
    return true;
}

int SndReader::read(int n, short* buffer) {
    if (!handle || n <= 0) {
        if (n != 0) atEnd = true;
        return 0;
    }
    AFfilehandle h = static_cast<AFfilehandle>(handle);
    int got;
    if (floatSamples) {
        const size_t values = static_cast<size_t>(n) * static_cast<size_t>(channels);
        std::unique_ptr<double[]> samples(new double[values]);
        got = afReadFrames(h, AF_DEFAULT_TRACK, samples.get(), n);
        // The library's own conversion to 16 bits: scaled by 32768, truncated, clipped.
        for (size_t i = 0; got > 0 && i < static_cast<size_t>(got) * channels; i++) {
            const double v = samples[i] * 32768.0;
            short s = 0;
            if (!std::isfinite(samples[i])) s = 0;
            else if (v >= 32767.0) s = 32767;
            else if (v <= -32768.0) s = -32768;
            else s = static_cast<short>(static_cast<int>(v));
            buffer[i] = s;
        }
    } else {
        got = afReadFrames(h, AF_DEFAULT_TRACK, buffer, n);
    }
    if (got != n) atEnd = true;
    return got < 0 ? 0 : got;
}

void SndReader::close() {
    if (handle) {
        afCloseFile(static_cast<AFfilehandle>(handle));
        handle = nullptr;
    }
}
