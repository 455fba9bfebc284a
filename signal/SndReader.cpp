#include "signal/SndReader.h"

#include <af_vfs.h>
#include <audiofile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "signal/FlacScan.h"
#include "signal/InputFile.h"

// The file as the library reads it: the bytes of the opened file up to `length`, with a
// few of them replaced (a FLAC stream's sample count, and whether its stream info is the
// last metadata) where the file's own are not true, and from `skipAt` on the bytes `skip`
// further into the file (the frames of a FLAC stream after junk the library cannot read
// past).
struct SndReader::Source {
    InputFile file;
    long long length = 0;
    long long pos = 0;
    long long patchAt = -1;
    unsigned char patch[22] = {0};
    long long skipAt = -1;
    long long skip = 0;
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

// A RIFF/RIFX/RF64 WAVE or FORM AIFF/AIFC/8SVX container, walked the way the library walks
// it: chunks from offset 12 up to the container's stated end. Only the sample-data chunk
// may run past the end of the file (a truncated download), and the last chunk may lack its
// pad byte; any other chunk the library would allocate for by its stated size must be in
// the file, no chunk may make the library's 32-bit walk wrap around, and the walk may not
// promise much beyond the file.
const char* containerProblem(FILE* f, long long length, bool bigEndian, bool rf64, const char* dataTag,
                             AdpcmFormat& format) {
    unsigned long long declared = 0;
    if (!readU32(f, 4, bigEndian, declared)) return "its header is cut short";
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
    long long pos = 12;
    for (int n = 0; pos < end; n++) {
        if (n > MAX_CHUNKS) return "it has more chunks than any sound file";
        unsigned char h[8];
        if (pos + 8 > length || !readAt(f, pos, h, 8)) break;
        long long size = static_cast<long long>(getUnsigned(h + 4, 4, bigEndian));
        const bool isData = sameTag(h, dataTag);
        if (rf64 && isData && size == 0xFFFFFFFFll) size = static_cast<long long>(dataSize64);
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
// the end of the file, and it must be the last chunk.
const char* cafProblem(FILE* f, long long length) {
    long long pos = 8;
    for (int n = 0; pos + 12 <= length; n++) {
        if (n > MAX_CHUNKS) return "it has more chunks than any sound file";
        unsigned char h[12];
        if (!readAt(f, pos, h, 12)) return "a chunk header is cut short";
        const unsigned long long size = getUnsigned(h + 4, 8, true);
        const bool isData = sameTag(h, "data");
        if (isData && size == ~0ull) return nullptr;
        // The library takes the size as signed: a negative one walks it back into the file.
        if (size >> 63) return "a chunk size is negative";
        if (size > static_cast<unsigned long long>(length) || pos + 12 + static_cast<long long>(size) > length)
            return isData ? nullptr : "a chunk runs past the end of the file";
        pos += 12 + static_cast<long long>(size);
    }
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
const char* headerProblem(FILE* f, long long length, AdpcmFormat& format) {
    unsigned char h[20] = {0};
    const size_t got = fread(h, 1, sizeof h, f);
    if (got < 4) return nullptr;
    if (got >= 12 && sameTag(h + 8, "WAVE")) {
        if (sameTag(h, "RIFF")) return containerProblem(f, length, false, false, "data", format);
        if (sameTag(h, "RIFX")) return containerProblem(f, length, true, false, "data", format);
        if (sameTag(h, "RF64")) return containerProblem(f, length, false, true, "data", format);
    }
    if (got >= 12 && sameTag(h, "FORM")) {
        if (sameTag(h + 8, "AIFF") || sameTag(h + 8, "AIFC"))
            return containerProblem(f, length, true, false, "SSND", format);
        if (sameTag(h + 8, "8SVX")) return containerProblem(f, length, true, false, "BODY", format);
    }
    if (sameTag(h, "caff")) return cafProblem(f, length);
    if (got == 20 && std::memcmp(h, "Creative Voice File\x1a", 20) == 0) return vocProblem(f, length);
    // Fixed-size headers: a file cut inside one leaves the library reading fields it never
    // filled in.
    const char* cut = "its header is cut short";
    if (sameTag(h, ".snd") || sameTag(h, "dns.")) return length >= 24 ? nullptr : cut;
    const unsigned long long magicLe = getUnsigned(h, 4, false);
    const unsigned long long magicBe = getUnsigned(h, 4, true);
    for (unsigned long long m : {0x0001a364ull, 0x0002a364ull, 0x0003a364ull, 0x0004a364ull})
        if (magicLe == m || magicBe == m) return length >= 1024 ? nullptr : cut;  // IRCAM
    if (got >= 8 && std::memcmp(h, "NIST_1A\n", 8) == 0) return length >= 1024 ? nullptr : cut;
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

// The frames the data after the header really holds, or -1 where only decoding can tell.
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

// A lossless stream the library decodes itself (ALAC) stores a silent block of 4096 frames
// in about 3 bytes a channel, so no encoder writes more frames a byte than this; counting
// what decodes stops there.
long long mostFramesDecodable(AFfilehandle h, long long length, int channels) {
    const long long offset = afGetDataOffset(h, AF_DEFAULT_TRACK);
    const long long avail = offset >= 0 && offset <= length ? length - offset : 0;
    return avail * 4096 / channels;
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
    for (long long i = 0; s.patchAt >= 0 && i < static_cast<long long>(sizeof s.patch); i++) {
        const long long at = s.patchAt + i - from;
        if (at >= 0 && at < static_cast<long long>(got)) out[at] = s.patch[i];
    }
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

AFfilehandle openSource(Source& s) {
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
    return afOpenVirtualFile(vf, "r", nullptr);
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
    // The stream info up to its total, as the file has it until told otherwise.
    s.patchAt = 4;
    std::memcpy(s.patch, info + 4, sizeof s.patch);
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
        s.patch[0] = info[4] | 0x80;  // the last metadata block
        recovered = later.run(shown, s.length) && later.frames > 0;
        framesFollow = framesFollow || later.otherShape;
    }
    if (recovered) {
        scan = later;
    } else {
        if (tries == MAX_FLAC_TRIES) return "none of the first FLAC frame headers after its metadata decodes";
        if (framesFollow) return "its FLAC frames are not of the shape its stream info gives";
        s.skipAt = -1;
        s.patch[0] = info[4];
        s.length = fileLength;
        if (!headerRead) return "its FLAC header cannot be read";
        if (secondInfo) return "it has a second FLAC stream info";
    }
    if (scan.frames > 0 && scan.firstSample != 0) return "its FLAC frames do not begin at its first sample";
    if (scan.frames > 0x7FFFFFFFll) return "it holds more samples than a sound can";
    present = scan.frames;
    s.length = scan.end;
    s.patch[17] = static_cast<unsigned char>((info[21] & 0xf0) | ((scan.frames >> 32) & 0x0f));
    for (int i = 0; i < 4; i++) s.patch[18 + i] = static_cast<unsigned char>(scan.frames >> (24 - 8 * i));
    return nullptr;
}

bool refuse(const std::string& path, const char* reason) {
    fprintf(stderr, "Quorvane: cannot import \"%s\": %s\n", path.c_str(), reason);
    return false;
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
    const char* problem = headerProblem(f, s.length, format);
    unsigned char magic[4] = {0};
    const bool flac = !problem && readAt(f, 0, magic, 4) && sameTag(magic, "fLaC");
    long long flacAnnounced = 0;
    long long flacPresent = 0;
    if (flac) problem = showDecodableFlac(s, flacAnnounced, flacPresent);
    if (problem) return refuse(path, problem);

    AFfilehandle h = openSource(s);
    if (h == AF_NULL_FILEHANDLE) return false;
    const int ch = afGetVirtualChannels(h, AF_DEFAULT_TRACK);
    const double r = afGetRate(h, AF_DEFAULT_TRACK);
    if (ch < 1 || ch > MAX_CHANNELS) problem = "its channel count is beyond 1 to 256";
    else if (!(r >= MIN_RATE && r < MAX_RATE + 1.0)) problem = "its sample rate is not a number from 1 Hz to 2^31 Hz";
    if (problem) {
        afCloseFile(h);
        return refuse(path, problem);
    }
    long long present = flac ? flacPresent : framesPresentIn(h, f, s.length, ch, format);
    if (present < 0) {
        // Only decoding tells: count what the library delivers, then start again.
        const long long most = mostFramesDecodable(h, s.length, ch);
        afSetVirtualSampleFormat(h, AF_DEFAULT_TRACK, AF_SAMPFMT_TWOSCOMP, 16);
        std::unique_ptr<short[]> block(new short[static_cast<size_t>(1024) * ch]);
        present = 0;
        for (int got = 1024; got == 1024 && present < most;) {
            got = afReadFrames(h, AF_DEFAULT_TRACK, block.get(), 1024);
            if (got > 0) present += got;
        }
        afCloseFile(h);
        h = openSource(s);
        if (h == AF_NULL_FILEHANDLE) return false;
    }
    // A FLAC stream info's count of 0 means "unknown": the stream is as long as its frames.
    const long long announced =
        !flac ? afGetFrameCount(h, AF_DEFAULT_TRACK) : flacAnnounced > 0 ? flacAnnounced : present;
    long long length = present;
    if (announced >= 0 && announced <= present) {
        length = present = announced;
    } else if (announced > present) {
        const long long missing = announced - present;
        if (missing <= present || missing <= KEPT_MISSING_FRAMES) length = announced;
    }
    if (length > 0x7FFFFFFFll) {
        afCloseFile(h);
        return refuse(path, "it holds more samples than a sound can");
    }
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
