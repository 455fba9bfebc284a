#include "signal/SndReader.h"

#include <af_vfs.h>
#include <audiofile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "signal/FlacScan.h"
#include "signal/InputFile.h"

// The file as the library reads it: the bytes of the opened file up to `length`, with a
// few of them replaced where the file's own are not true (a FLAC stream's sample count and
// whether its stream info is the last metadata, a size its writer left unknown, a count
// the library cannot hold), and from `skipAt` on the bytes `skip` further into the file
// (the frames of a FLAC stream after junk the library cannot read past).
struct SndReader::Source {
    InputFile file;
    long long length = 0;
    long long pos = 0;
    std::map<long long, unsigned char> patched;  // offset as shown: the byte the library reads there
    // The header's own frame count where the library is shown another, or -1.
    long long headerFrames = -1;
    long long skipAt = -1;
    long long skip = 0;

    void patch(long long at, const unsigned char* bytes, int n) {
        for (int i = 0; i < n; i++) patched[at + i] = bytes[i];
    }
};

namespace {

using Source = SndReader::Source;

// The library walks a container's chunks with a 32-bit index up to the container's stated
// size. Once its reads fail at the end of the file it keeps stepping 8 bytes at a time
// (about 1 us a step, so 0.1 s a megabyte), and wraps around at 4 GB. A container whose
// stated size needs more blind steps than this is refused.
const int MAX_BLIND_STEPS = 1 << 17;
// More chunks than any real file has; a walk that needs more is refused rather than slow.
const int MAX_CHUNKS = 100000;
// Frame headers tried in turn where the frames of a FLAC stream do not follow its metadata.
// Few bytes of real files other than frame headers pass for one.
const int MAX_FLAC_TRIES = 64;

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

// What a WAVE format chunk says about ADPCM blocks, for counting the blocks that decode.
struct AdpcmFormat {
    unsigned codec = 0;  // 0x0002 MS ADPCM, 0x0011 IMA ADPCM, 0 for anything else
    unsigned channels = 0;
    unsigned blockAlign = 0;
    unsigned samplesPerBlock = 0;
    unsigned coefficients = 0;  // MS ADPCM: predictor coefficient pairs
};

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
// (IMA ADPCM it checks), and decodes each block as the format chunk describes it: two
// samples a channel from the block's header, then two 4-bit samples a byte, always in
// pairs. Samples per block that need more bytes than a block has make it decode memory
// past the block; an odd count of samples after the header makes it write one sample past
// its buffer. Coefficients the chunk does not hold it would take from memory never filled.
// A block larger than its samples need is read whole, one block at a time, into a buffer
// of max(1024, samples per block) frames of 16-bit samples: a block larger than that
// overruns it. (Found by a sweep under valgrind and ASan: one and two channels, 2 to
// 65,535 samples per block, blocks from the least their samples need through 2 bytes
// either side of this bound and of 2048 bytes a channel to 64 bytes past it and 65,535,
// read in requests of 999 and 1024 frames, and of 1 and 4096 at the bound. Every block
// up to the bound decoded cleanly, as sox decodes it; every larger one overran.)
const char* adpcmFormatProblem(FILE* f, long long body, long long size, bool bigEndian, AdpcmFormat& format) {
    unsigned char b[22] = {0};
    if (size < 2 || !readAt(f, body, b, size < 22 ? static_cast<size_t>(size) : 22)) return nullptr;
    const unsigned codec = static_cast<unsigned>(getUnsigned(b, 2, bigEndian));
    format = AdpcmFormat();
    if (codec != 0x0002 && codec != 0x0011) return nullptr;
    if (size < 20) return "its ADPCM format chunk is cut short";
    format.codec = codec;
    format.channels = static_cast<unsigned>(getUnsigned(b + 2, 2, bigEndian));
    format.blockAlign = static_cast<unsigned>(getUnsigned(b + 12, 2, bigEndian));
    format.samplesPerBlock = static_cast<unsigned>(getUnsigned(b + 18, 2, bigEndian));
    if (format.blockAlign < 1 || format.samplesPerBlock < 1) return "its ADPCM blocks hold no samples";
    if (codec != 0x0002) return nullptr;
    if (size < 22) return "its MS ADPCM format chunk is cut short";
    format.coefficients = static_cast<unsigned>(getUnsigned(b + 20, 2, bigEndian));
    if (22 + 4 * static_cast<long long>(format.coefficients) > size)
        return "its MS ADPCM coefficients run past their chunk";
    const long long ch = format.channels;
    const long long spb = format.samplesPerBlock;
    if (ch < 1 || ch > 2) return "MS ADPCM with other than one or two channels";
    if (spb < 2 || (spb - 2) * ch % 2 != 0 || 7 * ch + (spb - 2) * ch / 2 > format.blockAlign)
        return "its MS ADPCM samples per block do not fit its blocks";
    if (format.blockAlign > 2 * ch * std::max(1024ll, spb))
        return "its MS ADPCM blocks are larger than the library reads";
    return nullptr;
}

// What a writer leaves in a size field it cannot go back to fill in (a stream to a pipe).
const unsigned long long UNKNOWN_SIZE = 0xFFFFFFFFull;

// Shows the library a 32-bit size in place of the file's own.
void patchSize(Source& s, long long at, unsigned long long size, bool bigEndian) {
    unsigned char b[4];
    for (int i = 0; i < 4; i++) b[bigEndian ? 3 - i : i] = static_cast<unsigned char>(size >> (8 * i));
    s.patch(at, b, 4);
}

// The chunks whose fields the library reads (format, sample data, frame count, markers):
// one cut inside its header leaves the library reading them from memory the file never
// filled. Other chunks it skips unread.
bool fieldsRead(const unsigned char* tag, bool wave) {
    static const char* const tags[2][5] = {{"COMM", "SSND", "MARK", "VHDR", "BODY"},
                                           {"fmt ", "data", "fact", "cue ", "plst"}};
    for (const char* t : tags[wave ? 1 : 0])
        if (sameTag(tag, t)) return true;
    return false;
}

// A RIFF/RIFX/RF64 WAVE or FORM AIFF/AIFC/8SVX container, walked the way the library walks
// it: chunks from offset 12 up to the container's stated end. Only the sample-data chunk
// may run past the end of the file (a truncated download), and the last chunk may lack its
// pad byte; any other chunk the library would allocate for by its stated size must be in
// the file, no chunk may make the library's 32-bit walk wrap around, and the walk may not
// promise much beyond the file. The format chunk and the sample-data chunk must be there,
// the latter with its whole header (for SSND its offset and block size too), or the
// library takes the fields it misses from memory never filled, or refuses without a word.
// A container or sample-data size left unknown (0xFFFFFFFF) runs to the end of the file:
// the library is shown that size instead.
const char* containerProblem(Source& s, bool bigEndian, bool rf64, const char* formatTag, const char* dataTag,
                             AdpcmFormat& format) {
    FILE* f = s.file.get();
    const long long length = s.length;
    unsigned long long declared = 0;
    if (!readU32(f, 4, bigEndian, declared)) return "its header is cut short";
    if (!rf64 && declared == UNKNOWN_SIZE && length - 8 < static_cast<long long>(UNKNOWN_SIZE)) {
        declared = static_cast<unsigned long long>(length - 8);
        patchSize(s, 4, declared, bigEndian);
    }
    unsigned long long dataSize64 = 0;
    if (rf64) {
        // RF64 keeps its real sizes in a ds64 chunk right after the form type.
        unsigned char h[36];
        if (!readAt(f, 12, h, sizeof h) || !sameTag(h, "ds64") || getUnsigned(h + 4, 4, false) < 24)
            return "its ds64 chunk is missing or cut short";
        if (declared == 0xFFFFFFFFull) declared = getUnsigned(h + 8, 8, false);
        dataSize64 = getUnsigned(h + 16, 8, false);
        if (declared > (1ull << 62) || dataSize64 > (1ull << 62)) return "its ds64 sizes are beyond any file";
    }
    const long long end = static_cast<long long>(declared) + 8;
    const long long wrap = rf64 ? (1ll << 62) : (1ll << 32);
    const bool wave = std::strcmp(dataTag, "data") == 0;
    const long long dataHeader = std::strcmp(dataTag, "SSND") == 0 ? 16 : 8;
    bool hasFormat = false;
    bool hasData = false;
    long long pos = 12;
    for (int n = 0; pos < end; n++) {
        if (n > MAX_CHUNKS) return "it has more chunks than any sound file";
        unsigned char h[8];
        if (pos + 8 > length || !readAt(f, pos, h, 8)) {
            if (pos + 4 <= length && readAt(f, pos, h, 4) && fieldsRead(h, wave)) {
                if (sameTag(h, dataTag)) return "its sample data chunk's header is cut short";
                return "a chunk header is cut short";
            }
            break;
        }
        long long size = static_cast<long long>(getUnsigned(h + 4, 4, bigEndian));
        const bool isData = sameTag(h, dataTag);
        if (rf64 && isData && size == 0xFFFFFFFFll) size = static_cast<long long>(dataSize64);
        if (isData && pos + dataHeader > length) return "its sample data chunk's header is cut short";
        if (!rf64 && isData && size == static_cast<long long>(UNKNOWN_SIZE) && length - pos - 8 < size) {
            size = length - pos - 8;
            patchSize(s, pos + 4, static_cast<unsigned long long>(size), bigEndian);
        }
        hasFormat = hasFormat || sameTag(h, formatTag);
        hasData = hasData || isData;
        const long long chunkEnd = pos + 8 + size + (size & 1);
        if (chunkEnd >= wrap) return "a chunk size makes the chunk walk wrap around";
        if (chunkEnd - (size & 1) > length && !isData) return "a chunk runs past the end of the file";
        if (wave && sameTag(h, "fmt ")) {
            const char* problem = adpcmFormatProblem(f, pos + 8, size, bigEndian, format);
            if (problem) return problem;
        }
        if (!bigEndian && sameTag(h, "LIST") && !infoListFits(f, length, pos + 8, pos + 8 + size))
            return "a text chunk runs past its list or the file";
        if (!bigEndian && sameTag(h, "cue ")) {
            // The library allocates by the cue point count; each point takes 24 bytes here.
            unsigned long long points = 0;
            if (size < 4 || !readU32(f, pos + 8, false, points) || 4 + 24 * points > static_cast<unsigned long long>(size))
                return "its cue point count is beyond its chunk";
        }
        pos = chunkEnd;
    }
    if (!hasFormat) return "it has no format chunk";
    if (!hasData) return "it has no sample data chunk";
    if (pos >= end || rf64) return nullptr;
    // The rest of the walk happens past the end of the file, where every read fails.
    uint32_t index = static_cast<uint32_t>(pos - 8);
    for (int n = 0; index < static_cast<uint32_t>(declared); n++) {
        if (n > MAX_BLIND_STEPS) return "its container size promises far more than the file holds";
        index += 8;
    }
    return nullptr;
}

// A CAF file: 64-bit chunk sizes from offset 8; only the audio data may run to (or past)
// the end of the file, and it must be the last chunk. A file cut inside a chunk header, or
// inside the data chunk's edit count, the library refuses without a word; a file without
// audio data it opens as an empty sound, one without its format (desc) chunk with a format
// from memory never filled. A packet table may give its valid frames as negative, a count
// the library believes and then reads nothing by: it is shown "unknown" instead, and the
// frames are what the packets hold.
//
// ALAC is refused. The library decodes it itself, and its decoder trusts the packets: a
// packet that says it holds more samples than the magic cookie's frame length makes it
// write past its buffers and read past the packet, in a file whose header is the honest
// one; only decoding the packet tells. It also dereferences NULL on an empty cookie, and
// overruns on a frame length of 0 or on frames per packet beyond the frame length.
const char* cafProblem(Source& s) {
    FILE* f = s.file.get();
    const long long length = s.length;
    bool hasFormat = false;
    bool hasData = false;
    long long pos = 8;
    for (int n = 0; pos < length; n++) {
        if (n > MAX_CHUNKS) return "it has more chunks than any sound file";
        unsigned char h[12];
        if (pos + 12 > length || !readAt(f, pos, h, 12)) return "a chunk header is cut short";
        const unsigned long long size = getUnsigned(h + 4, 8, true);
        const bool isData = sameTag(h, "data");
        hasFormat = hasFormat || sameTag(h, "desc");
        unsigned char codec[4];
        if (sameTag(h, "desc") && readAt(f, pos + 20, codec, 4) && sameTag(codec, "alac"))
            return "it is ALAC, which the audiofile library decodes past its buffers on damaged packets";
        if (isData && pos + 16 > length) return "its sample data chunk's header is cut short";
        if (isData && size == ~0ull) return hasFormat ? nullptr : "it has no format chunk";
        // The library takes the size as signed: a negative one walks it back into the file.
        if (size >> 63) return "a chunk size is negative";
        if (size > static_cast<unsigned long long>(length) || pos + 12 + static_cast<long long>(size) > length) {
            if (!isData) return "a chunk runs past the end of the file";
            return hasFormat ? nullptr : "it has no format chunk";
        }
        unsigned char valid[8];
        if (sameTag(h, "pakt") && size >= 16 && readAt(f, pos + 20, valid, 8) &&
            static_cast<long long>(getUnsigned(valid, 8, true)) < -1) {
            const unsigned char unknown[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
            s.patch(pos + 20, unknown, 8);
        }
        hasData = hasData || isData;
        pos += 12 + static_cast<long long>(size);
    }
    if (!hasFormat) return "it has no format chunk";
    return hasData ? nullptr : "it has no sample data chunk";
}

// A NIST SPHERE header: 1024 bytes of text (up to its first NUL), whose integer fields the
// library reads each from the first line that begins with its key, as a C scanf would. A
// field that is there but holds no number it takes from another field or from memory never
// filled; such a header is refused. The sample count it holds in 32 bits, modulo 2^32: from
// 2^31 on it is negative and the library reads nothing. A count beyond 2^31 - 1, or
// negative, is shown to the library as -1, "unknown", so that it reads the samples the
// file holds; the header's own count still decides the length.
const char* nistProblem(Source& s) {
    if (s.length < 1024) return "its header is cut short";
    char text[1025] = {0};
    if (!readAt(s.file.get(), 0, reinterpret_cast<unsigned char*>(text), 1024)) return "its header is cut short";
    for (const char* key : {"sample_count -i", "sample_n_bytes -i", "channel_count -i", "sample_rate -i"}) {
        const char* line = text;
        while (line && std::strncmp(line, key, std::strlen(key)) != 0) {
            line = std::strchr(line, '\n');
            if (line) line++;
        }
        if (!line) continue;  // the library says itself what is missing
        const char* start = line + std::strlen(key);
        while (std::isspace(static_cast<unsigned char>(*start))) start++;
        const char* p = start;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') p++;
        if (!std::isdigit(static_cast<unsigned char>(*p))) return "a field of its header is not a number";
        long long value = 0;
        for (; std::isdigit(static_cast<unsigned char>(*p)); p++)
            if (value <= 0x7FFFFFFFFFFll) value = value * 10 + (*p - '0');
        if (negative) value = -value;
        if (std::strcmp(key, "sample_count -i") != 0 || value == -1 || (value >= 0 && value <= 0x7FFFFFFF)) continue;
        // The number's own bytes, at least two of them: "-1" and spaces.
        const std::string unknown = "-1" + std::string(static_cast<size_t>(p - start - 2), ' ');
        s.patch(start - text, reinterpret_cast<const unsigned char*>(unknown.data()), static_cast<int>(unknown.size()));
        s.headerFrames = value >= 0 ? value : -1;
    }
    return nullptr;
}

// A SampleVision file: a fixed header of 116 bytes ending with the sample count, the 16-bit
// samples, then a trailer whose fields the library reads from where the count puts it,
// the rate 203 bytes into it. A file that ends before the rate leaves the library with a
// rate from memory never filled.
const char* sampleVisionProblem(FILE* f, long long length) {
    unsigned long long count = 0;
    if (length < 116 || !readU32(f, 112, false, count)) return "its header is cut short";
    if (116 + 2 * static_cast<long long>(count) + 207 > length)
        return "its sample rate, kept after its samples, is not in the file";
    return nullptr;
}

// A Creative Voice file: the library follows the header's offset to the first block, skips
// blocks up to the first one of sound data and reads its rate, sample size, channels and
// codec from it. A file that ends before those fields leaves them as memory never filled.
const char* vocProblem(FILE* f, long long length) {
    unsigned char h[2];
    if (!readAt(f, 20, h, 2)) return "its header is cut short";
    long long pos = static_cast<long long>(getUnsigned(h, 2, false));
    for (int n = 0; n <= MAX_CHUNKS; n++) {
        unsigned char b[4];
        if (!readAt(f, pos, b, 1)) return "it ends before its sound data";
        if (b[0] == 0) return "it has no sound data";
        if (!readAt(f, pos, b, 4)) return "a block header is cut short";
        const long long size = static_cast<long long>(getUnsigned(b + 1, 3, false));
        long long fields = 0;  // the fixed fields the library reads from the block
        if (b[0] == 1) fields = 2;
        if (b[0] == 8) fields = 4;
        if (b[0] == 9) fields = 12;
        if (pos + 4 + fields > length) return "the fields of its sound block are cut short";
        if (b[0] == 1 || b[0] == 9) return nullptr;
        pos += 4 + size;
    }
    return "it has more blocks than any sound file";
}

// Checks what the library would believe blindly. Files of formats that are not recognised
// here pass; the library decides about them.
const char* headerProblem(Source& s, AdpcmFormat& format) {
    FILE* f = s.file.get();
    const long long length = s.length;
    unsigned char h[20] = {0};
    const size_t got = fread(h, 1, sizeof h, f);
    if (got < 4) return nullptr;
    if (got >= 12 && sameTag(h + 8, "WAVE")) {
        if (sameTag(h, "RIFF")) return containerProblem(s, false, false, "fmt ", "data", format);
        if (sameTag(h, "RIFX")) return containerProblem(s, true, false, "fmt ", "data", format);
        if (sameTag(h, "RF64")) return containerProblem(s, false, true, "fmt ", "data", format);
    }
    if (got >= 12 && sameTag(h, "FORM")) {
        if (sameTag(h + 8, "AIFF") || sameTag(h + 8, "AIFC"))
            return containerProblem(s, true, false, "COMM", "SSND", format);
        if (sameTag(h + 8, "8SVX")) return containerProblem(s, true, false, "VHDR", "BODY", format);
    }
    if (sameTag(h, "caff")) return cafProblem(s);
    if (got == 20 && std::memcmp(h, "Creative Voice File\x1a", 20) == 0) return vocProblem(f, length);
    if (got >= 18 && std::memcmp(h, "SOUND SAMPLE DATA ", 18) == 0) return sampleVisionProblem(f, length);
    if (got >= 8 && std::memcmp(h, "NIST_1A\n", 8) == 0) return nistProblem(s);
    // Fixed-size headers: a file cut inside one leaves the library reading fields it never
    // filled in.
    const char* cut = "its header is cut short";
    if (sameTag(h, ".snd") || sameTag(h, "dns.")) {
        if (length < 24) return cut;
        // Sample data said to start past the end of the file: the library would take the
        // negative distance to it for the data's size.
        return static_cast<long long>(getUnsigned(h + 4, 4, h[0] == '.')) > length
                   ? "its sample data starts past the end of the file"
                   : nullptr;
    }
    const unsigned long long magicLe = getUnsigned(h, 4, false);
    const unsigned long long magicBe = getUnsigned(h, 4, true);
    for (unsigned long long m : {0x0001a364ull, 0x0002a364ull, 0x0003a364ull, 0x0004a364ull})
        if (magicLe == m || magicBe == m) return length >= 1024 ? nullptr : cut;  // IRCAM
    if (sameTag(h, "2BIT")) return length >= 128 ? nullptr : cut;  // AVR
    return nullptr;
}

// The frames of an ADPCM WAVE stream the library can deliver: its complete blocks, up to
// the first MS ADPCM block whose predictor is not among the coefficients (the library
// would decode it with coefficients it never read).
long long adpcmFramesPresent(FILE* f, const AdpcmFormat& format, long long offset, long long bytes) {
    const long long blocks = bytes / format.blockAlign;
    if (format.codec != 0x0002) return blocks * format.samplesPerBlock;
    long long good = 0;
    for (; good < blocks; good++) {
        unsigned char predictors[2];
        if (!readAt(f, offset + good * format.blockAlign, predictors, format.channels)) break;
        if (predictors[0] >= format.coefficients) break;
        if (format.channels == 2 && predictors[1] >= format.coefficients) break;
    }
    return good * format.samplesPerBlock;
}

// The frames the data after the header really holds, or -1 for an encoding whose length
// only decoding can tell.
long long framesPresentIn(AFfilehandle h, FILE* f, long long length, int channels, const AdpcmFormat& format) {
    const long long offset = afGetDataOffset(h, AF_DEFAULT_TRACK);
    long long avail = offset >= 0 && offset <= length ? length - offset : 0;
    const long long declared = afGetTrackBytes(h, AF_DEFAULT_TRACK);
    if (declared >= 0 && declared < avail) avail = declared;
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
            if (format.codec != 0) return adpcmFramesPresent(f, format, offset, avail);
            // IMA ADPCM in AIFC and CAF: packets of 34 bytes a channel, 64 frames each.
            return avail / (34ll * channels) * 64;
        default:
            return -1;
    }
}

// Up to n bytes of what the library sees from `from` on; -1 when the file cannot be read.
long long sourceBytes(const Source& s, long long from, unsigned char* out, size_t n) {
    if (from < 0 || from >= s.length) return 0;
    if (static_cast<long long>(n) > s.length - from) n = static_cast<size_t>(s.length - from);
    FILE* f = s.file.get();
    size_t got = 0;
    while (got < n) {
        const long long at = from + static_cast<long long>(got);
        size_t part = n - got;
        long long fileAt = at;
        if (s.skipAt >= 0 && at >= s.skipAt)
            fileAt = at + s.skip;
        else if (s.skipAt >= 0 && static_cast<long long>(part) > s.skipAt - at)
            part = static_cast<size_t>(s.skipAt - at);  // up to the seam, then on from its far side
        if (fseeko(f, static_cast<off_t>(fileAt), SEEK_SET) != 0) return got > 0 ? static_cast<long long>(got) : -1;
        const size_t read = fread(out + got, 1, part, f);
        got += read;
        if (read < part) break;
    }
    const long long end = from + static_cast<long long>(got);
    for (auto p = s.patched.lower_bound(from); p != s.patched.end() && p->first < end; ++p)
        out[p->first - from] = p->second;
    return static_cast<long long>(got);
}

ssize_t sourceRead(AFvirtualfile* vf, void* data, size_t n) {
    Source& s = *static_cast<Source*>(vf->closure);
    const long long got = sourceBytes(s, s.pos, static_cast<unsigned char*>(data), n);
    if (got > 0) s.pos += got;
    return static_cast<ssize_t>(got);
}

AFfileoffset sourceLength(AFvirtualfile* vf) {
    return static_cast<Source*>(vf->closure)->length;
}

ssize_t sourceWrite(AFvirtualfile*, const void*, size_t) {
    return -1;
}

// The source belongs to the reader, which outlives the library's handle.
void sourceDestroy(AFvirtualfile*) {}

AFfileoffset sourceSeek(AFvirtualfile* vf, AFfileoffset offset, int relative) {
    Source& s = *static_cast<Source*>(vf->closure);
    const long long to = relative ? s.pos + offset : offset;
    if (to < 0) return -1;
    s.pos = to;
    return to;
}

AFfileoffset sourceTell(AFvirtualfile* vf) {
    return static_cast<Source*>(vf->closure)->pos;
}

// What the library said while openSource ran, held back until the open is settled, so that
// a refusal leaves one line: the library's first message where it refused the file with
// one, ours where it refused without a word or where our checks refuse what it opened.
std::vector<std::pair<long, std::string>> libraryMessages;
AFerrfunc libraryReport = nullptr;  // where the library's messages go

void holdLibraryMessage(long code, const char* text) {
    libraryMessages.emplace_back(code, text ? text : "");
}

// Sends on at most `most` of the messages held, and forgets them all.
void passOnLibraryMessages(size_t most) {
    for (size_t i = 0; i < libraryMessages.size() && i < most; i++)
        if (libraryReport) libraryReport(libraryMessages[i].first, libraryMessages[i].second.c_str());
    libraryMessages.clear();
}

AFfilehandle openSource(Source& s) {
    libraryMessages.clear();
    AFvirtualfile* vf = af_virtual_file_new();
    if (!vf) return AF_NULL_FILEHANDLE;
    vf->read = sourceRead;
    vf->length = sourceLength;
    vf->write = sourceWrite;
    vf->destroy = sourceDestroy;
    vf->seek = sourceSeek;
    vf->tell = sourceTell;
    vf->closure = &s;
    s.pos = 0;
    libraryReport = afSetErrorHandler(holdLibraryMessage);
    AFfilehandle h = afOpenVirtualFile(vf, "r", nullptr);
    afSetErrorHandler(libraryReport);
    return h;
}

// A FLAC stream as the library is shown it: only the frames that decode, with their true
// count in the stream info (which may say 0, "unknown", or anything else), so that the
// library reads exactly those. `announced` is the stream info's own count and `present`
// the samples of those frames.
//
// Where no frame decodes right after the metadata, frames may still follow: after junk, or
// after a metadata length that is wrong. The library cannot find them itself (it gives
// back nothing), so it is shown the stream info alone, as the last metadata, followed by
// the frames from the first header on that decodes. The library can only begin a stream
// at its first sample, so frames that follow one that is lost are refused.
const char* showDecodableFlac(Source& s, long long& announced, long long& present) {
    FILE* f = s.file.get();
    const long long streamInfoEnd = 42;
    unsigned char info[26];
    if (!readAt(f, 0, info, sizeof info) || (info[4] & 0x7f) != 0 || getUnsigned(info + 5, 3, true) != 34)
        return "its FLAC stream info is missing";
    // The 36-bit total: the low 4 bits of byte 21, then bytes 22..25.
    announced = static_cast<long long>(info[21] & 0x0f) << 32 | static_cast<long long>(getUnsigned(info + 22, 4, true));
    // The library takes the last stream info it meets; the format allows only the first.
    bool secondInfo = false;
    long long pos = 4;
    for (int n = 0; n <= MAX_CHUNKS; n++) {
        unsigned char b[4];
        if (!readAt(f, pos, b, 4)) break;
        if ((b[0] & 0x7f) == 0 && pos != 4) secondInfo = true;
        pos += 4 + static_cast<long long>(getUnsigned(b + 1, 3, true));
        if (b[0] & 0x80) break;
    }
    const long long fileLength = s.length;
    const FlacScan::Reader inFile = [f](long long at, unsigned char* out, size_t n) {
        return at >= 0 && fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 ? fread(out, 1, n, f) : size_t(0);
    };
    const FlacScan::Reader shown = [&s](long long at, unsigned char* out, size_t n) {
        const long long got = sourceBytes(s, at, out, n);
        return got > 0 ? static_cast<size_t>(got) : size_t(0);
    };
    FlacScan scan;
    const bool headerRead = scan.run(shown, s.length);
    FlacScan later;
    bool recovered = false;
    bool framesFollow = scan.otherShape;
    int tries = 0;
    for (long long at = streamInfoEnd; scan.frames == 0 && !recovered && tries < MAX_FLAC_TRIES; at++, tries++) {
        at = FlacScan::findFrameHeader(inFile, at, fileLength);
        if (at < 0) break;
        s.skipAt = streamInfoEnd;
        s.skip = at - streamInfoEnd;
        s.length = fileLength - s.skip;
        const unsigned char last = info[4] | 0x80;  // the last metadata block
        s.patch(4, &last, 1);
        recovered = later.run(shown, s.length) && later.frames > 0;
        framesFollow = framesFollow || later.otherShape;
    }
    if (recovered) {
        scan = later;
    } else {
        if (tries == MAX_FLAC_TRIES) return "none of the first FLAC frame headers after its metadata decodes";
        if (framesFollow) return "its FLAC frames are not of the shape its stream info gives";
        s.skipAt = -1;
        s.patched.erase(4);
        s.length = fileLength;
        if (!headerRead) return "its FLAC header cannot be read";
        if (secondInfo) return "it has a second FLAC stream info";
    }
    if (scan.frames > 0 && scan.firstSample != 0) return "its FLAC frames do not begin at its first sample";
    if (scan.frames > 0x7FFFFFFFll) return "it holds more samples than a sound can";
    present = scan.frames;
    s.length = scan.end;
    // The 36-bit total: the low 4 bits of byte 21, then bytes 22..25.
    unsigned char total[5];
    total[0] = static_cast<unsigned char>((info[21] & 0xf0) | ((scan.frames >> 32) & 0x0f));
    for (int i = 0; i < 4; i++) total[1 + i] = static_cast<unsigned char>(scan.frames >> (24 - 8 * i));
    s.patch(21, total, 5);
    return nullptr;
}

bool refuse(const std::string& path, const char* reason) {
    fprintf(stderr, "Quorvane: cannot import \"%s\": %s\n", path.c_str(), reason);
    return false;
}

// After openSource failed: the library's own message where it gave one, else ours.
bool refuseUnlessSaid(const std::string& path) {
    if (libraryMessages.empty()) return refuse(path, "the audiofile library cannot read it");
    passOnLibraryMessages(1);
    return false;
}

// A file the library opened and our checks refuse: our reason, not its remarks.
bool refuseOpened(AFfilehandle h, const std::string& path, const char* reason) {
    afCloseFile(h);
    libraryMessages.clear();
    return refuse(path, reason);
}

}  // namespace

SndReader::SndReader() {}

SndReader::~SndReader() {
    close();
}

bool SndReader::open(const std::string& path) {
    close();
    atEnd = true;
    source.reset(new Source());
    Source& s = *source;
    if (!s.file.open(path)) {
        // A path that names nothing (also the empty path) or cannot be opened: the library
        // fails on it at once and says so itself. Only what we refuse is ours to report.
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return refuse(path, s.file.error().c_str());
        AFfilehandle h = afOpenFile(path.c_str(), "r", nullptr);
        if (h == AF_NULL_FILEHANDLE) return false;
        afCloseFile(h);
        return refuse(path, "it changed while it was opened");
    }
    s.length = s.file.size();
    FILE* f = s.file.get();
    AdpcmFormat format;
    const char* problem = headerProblem(s, format);
    unsigned char magic[4] = {0};
    const bool flac = !problem && readAt(f, 0, magic, 4) && sameTag(magic, "fLaC");
    long long flacAnnounced = 0;
    long long flacPresent = 0;
    if (flac) problem = showDecodableFlac(s, flacAnnounced, flacPresent);
    if (problem) return refuse(path, problem);

    AFfilehandle h = openSource(s);
    if (h == AF_NULL_FILEHANDLE) return refuseUnlessSaid(path);
    const int ch = afGetVirtualChannels(h, AF_DEFAULT_TRACK);
    const double r = afGetRate(h, AF_DEFAULT_TRACK);
    if (ch < 1 || ch > MAX_CHANNELS) problem = "its channel count is beyond 1 to 256";
    else if (!(r >= MIN_RATE && r < MAX_RATE + 1.0)) problem = "its sample rate is not a number from 1 Hz to 2^31 Hz";
    if (problem) return refuseOpened(h, path, problem);
    long long present = flac ? flacPresent : framesPresentIn(h, f, s.length, ch, format);
    // Every encoding the library reads but ALAC (refused above) tells its length without
    // decoding; one that does not is not read blind.
    if (present < 0) return refuseOpened(h, path, "its encoding tells its length only by decoding");
    // A FLAC stream info's count of 0 means "unknown": the stream is as long as its frames.
    const long long announced = flac                  ? (flacAnnounced > 0 ? flacAnnounced : present)
                                : s.headerFrames >= 0 ? s.headerFrames
                                                      : afGetFrameCount(h, AF_DEFAULT_TRACK);
    long long length = present;
    if (announced >= 0 && announced <= present) {
        length = present = announced;
    } else if (announced > present) {
        const long long missing = announced - present;
        if (missing <= present || missing <= KEPT_MISSING_FRAMES) length = announced;
    }
    if (length > 0x7FFFFFFFll) return refuseOpened(h, path, "it holds more samples than a sound can");
    passOnLibraryMessages(libraryMessages.size());
    handle = h;
    atEnd = false;
    channels = ch;
    rate = static_cast<int32_t>(r);
    frames = static_cast<int32_t>(length);
    framesPresent = static_cast<int32_t>(present);
    position = 0;

    // Floating-point samples are read as doubles and converted in read(), so that a NaN
    // becomes 0 instead of whatever the library's conversion makes of it.
    int sampleFormat = 0;
    int width = 0;
    afGetSampleFormat(h, AF_DEFAULT_TRACK, &sampleFormat, &width);
    floatSamples = (sampleFormat == AF_SAMPFMT_FLOAT || sampleFormat == AF_SAMPFMT_DOUBLE) &&
                   afSetVirtualSampleFormat(h, AF_DEFAULT_TRACK, AF_SAMPFMT_DOUBLE, 64) == 0;
    if (!floatSamples) afSetVirtualSampleFormat(h, AF_DEFAULT_TRACK, AF_SAMPFMT_TWOSCOMP, 16);
    return true;
}

int SndReader::read(int n, short* buffer) {
    if (!handle || n <= 0) {
        if (n != 0) atEnd = true;
        return 0;
    }
    // Never into the part of the data that is missing: the library answers a request that
    // runs into it with no frames at all, also for the ones it has.
    const int want = framesPresent - position < n ? framesPresent - position : n;
    AFfilehandle h = static_cast<AFfilehandle>(handle);
    int got = 0;
    if (want > 0 && floatSamples) {
        const size_t values = static_cast<size_t>(want) * static_cast<size_t>(channels);
        std::unique_ptr<double[]> samples(new double[values]);
        got = afReadFrames(h, AF_DEFAULT_TRACK, samples.get(), want);
        // The library's own conversion to 16 bits: scaled by 32768, truncated, clipped.
        for (size_t i = 0; got > 0 && i < static_cast<size_t>(got) * channels; i++) {
            const double v = samples[i] * 32768.0;
            short s = 0;
            if (std::isnan(v)) s = 0;
            else if (v >= 32767.0) s = 32767;
            else if (v <= -32768.0) s = -32768;
            else s = static_cast<short>(static_cast<int>(v));
            buffer[i] = s;
        }
    } else if (want > 0) {
        got = afReadFrames(h, AF_DEFAULT_TRACK, buffer, want);
    }
    if (got < 0) got = 0;
    position += got;
    if (got != n) atEnd = true;
    return got;
}

void SndReader::close() {
    if (handle) {
        afCloseFile(static_cast<AFfilehandle>(handle));
        handle = nullptr;
    }
    source.reset();
}
