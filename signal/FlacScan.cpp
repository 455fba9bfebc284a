#include "signal/FlacScan.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Walk {
    const FlacScan::Reader* read = nullptr;
    long long length = 0;
    long long pos = 0;
    bool haveInfo = false;
    unsigned channels = 0;
    unsigned bits = 0;
    unsigned maxBlock = 0;
    bool failed = false;     // a frame did not decode, or did not match the stream's header
    bool wrote = false;      // the last call decoded a good frame
    bool otherShape = false; // a frame decoded, but not of the stream's shape
    bool beforeFirstFrame = true;  // no frame has decoded yet
    unsigned blockSize = 0;  // its samples per channel
    long long frameEnd = 0;  // where it ended
    long long sample = 0;    // and the number of its first sample
};

Walk& walkOf(void* data) {
    return *static_cast<Walk*>(data);
}

FLAC__StreamDecoderReadStatus onRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    Walk& w = walkOf(data);
    const long long left = w.length - w.pos;
    size_t n = *bytes;
    // Once a frame has failed the good part is over; the decoder would otherwise search
    // the rest of the stream for the next frame it can decode. Until a first frame has
    // decoded it is fed a little at a time (the metadata too: it buffers what it is given),
    // so that after a failure there it holds little more to search.
    if (w.failed) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    if (w.beforeFirstFrame && n > 256) n = 256;
    if (left <= 0) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    if (static_cast<long long>(n) > left) n = static_cast<size_t>(left);
    n = (*w.read)(w.pos, buffer, n);
    w.pos += static_cast<long long>(n);
    *bytes = n;
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus onSeek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data) {
    Walk& w = walkOf(data);
    if (offset > static_cast<FLAC__uint64>(w.length)) return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    w.pos = static_cast<long long>(offset);
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus onTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data) {
    *offset = static_cast<FLAC__uint64>(walkOf(data).pos);
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus onLength(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data) {
    *length = static_cast<FLAC__uint64>(walkOf(data).length);
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool onEof(const FLAC__StreamDecoder*, void* data) {
    const Walk& w = walkOf(data);
    return w.pos >= w.length;
}

FLAC__StreamDecoderWriteStatus onWrite(const FLAC__StreamDecoder* d, const FLAC__Frame* frame,
                                       const FLAC__int32* const[], void* data) {
    Walk& w = walkOf(data);
    // The sound library sizes its buffers by the stream's header and copies each frame as
    // the header describes it, so a frame of another shape is as bad as one that does not
    // decode.
    const FLAC__FrameHeader& h = frame->header;
    FLAC__uint64 position = 0;
    if (w.failed || !w.haveInfo || h.channels != w.channels || h.bits_per_sample != w.bits ||
        h.blocksize > w.maxBlock || !FLAC__stream_decoder_get_decode_position(d, &position)) {
        if (!w.failed) w.otherShape = true;
        w.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    w.wrote = true;
    w.beforeFirstFrame = false;
    w.blockSize = h.blocksize;
    w.frameEnd = static_cast<long long>(position);
    w.sample = h.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
                   ? static_cast<long long>(h.number.sample_number)
                   : static_cast<long long>(h.number.frame_number) * h.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void onMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* data) {
    Walk& w = walkOf(data);
    if (m->type != FLAC__METADATA_TYPE_STREAMINFO) return;
    w.haveInfo = true;
    w.channels = m->data.stream_info.channels;
    w.bits = m->data.stream_info.bits_per_sample;
    w.maxBlock = m->data.stream_info.max_blocksize;
}

void onError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    walkOf(data).failed = true;
}

struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
};

unsigned crc8(const unsigned char* b, size_t n) {
    unsigned c = 0;
    for (size_t i = 0; i < n; i++) {
        c ^= b[i];
        for (int k = 0; k < 8; k++) c = c & 0x80 ? ((c << 1) ^ 0x07) & 0xff : (c << 1) & 0xff;
    }
    return c;
}

// A frame header of the format: the sync code, no reserved or invalid field values, the
// frame or sample number coded as in UTF-8, the optional block size and rate, then its
// CRC-8. `n` bytes are there to read.
bool isFrameHeader(const unsigned char* b, size_t n) {
    if (n < 6 || b[0] != 0xff || (b[1] & 0xfe) != 0xf8) return false;
    const unsigned sizeCode = b[2] >> 4;
    const unsigned rateCode = b[2] & 0x0f;
    const unsigned channelCode = b[3] >> 4;
    const unsigned bitsCode = (b[3] >> 1) & 0x07;
    if (sizeCode == 0 || rateCode == 15 || channelCode > 10 || bitsCode == 3 || (b[3] & 1)) return false;
    size_t at = 4;
    int more = 0;  // continuation bytes of the coded number
    if (b[at] < 0x80) more = 0;
    else if ((b[at] & 0xe0) == 0xc0) more = 1;
    else if ((b[at] & 0xf0) == 0xe0) more = 2;
    else if ((b[at] & 0xf8) == 0xf0) more = 3;
    else if ((b[at] & 0xfc) == 0xf8) more = 4;
    else if ((b[at] & 0xfe) == 0xfc) more = 5;
    else if (b[at] == 0xfe && (b[1] & 1)) more = 6;  // 36-bit sample numbers only
    else return false;
    at++;
    for (int i = 0; i < more; i++, at++)
        if (at >= n || (b[at] & 0xc0) != 0x80) return false;
    if (sizeCode == 6) at += 1;
    if (sizeCode == 7) at += 2;
    if (rateCode == 12) at += 1;
    if (rateCode == 13 || rateCode == 14) at += 2;
    return at < n && crc8(b, at) == b[at];
}

}  // namespace

long long FlacScan::findFrameHeader(const Reader& read, long long from, long long length) {
    // Read in blocks that overlap by the longest header, so none is missed at a seam.
    const size_t block = 1 << 16;
    const size_t longest = 16;
    std::vector<unsigned char> b(block + longest);
    for (long long at = from < 0 ? 0 : from; at < length; at += static_cast<long long>(block)) {
        const size_t want = static_cast<size_t>(std::min<long long>(static_cast<long long>(b.size()), length - at));
        const size_t got = read(at, b.data(), want);
        for (size_t i = 0; i < got && i < block; i++)
            if (b[i] == 0xff && isFrameHeader(b.data() + i, got - i)) return at + static_cast<long long>(i);
        if (got < want) break;
    }
    return -1;
}

bool FlacScan::run(const Reader& read, long long length) {
    frames = 0;
    end = 0;
    firstSample = 0;
    otherShape = false;
    error.clear();
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> d(FLAC__stream_decoder_new());
    if (!d) {
        error = "no memory for a FLAC decoder";
        return false;
    }
    Walk w;
    w.read = &read;
    w.length = length;
    // Only the shape of each frame matters here, not its checksum over the whole stream.
    FLAC__stream_decoder_set_md5_checking(d.get(), false);
    if (FLAC__stream_decoder_init_stream(d.get(), onRead, onSeek, onTell, onLength, onEof, onWrite, onMetadata,
                                         onError, &w) != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        error = "the FLAC decoder does not start";
        return false;
    }
    FLAC__uint64 position = 0;
    if (!FLAC__stream_decoder_process_until_end_of_metadata(d.get()) || !w.haveInfo || w.failed ||
        !FLAC__stream_decoder_get_decode_position(d.get(), &position)) {
        error = "its FLAC header cannot be read";
        FLAC__stream_decoder_finish(d.get());
        return false;
    }
    end = static_cast<long long>(position);
    // Frame by frame: the first frame that does not decode ends the good part, even when
    // the decoder could find more frames after it.
    for (;;) {
        w.wrote = false;
        const bool ok = FLAC__stream_decoder_process_single(d.get());
        if (!ok || w.failed || !w.wrote) break;
        if (frames == 0) firstSample = w.sample;
        frames += w.blockSize;
        end = w.frameEnd;
        // Past what a 32-bit count holds the stream is refused whatever follows, so a file of
        // tiny constant frames is not decoded to its end for nothing.
        if (frames > 0x7FFFFFFFll) break;
        if (FLAC__stream_decoder_get_state(d.get()) == FLAC__STREAM_DECODER_END_OF_STREAM) break;
    }
    otherShape = w.otherShape;
    FLAC__stream_decoder_finish(d.get());
    return true;
}
