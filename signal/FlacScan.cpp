#include "signal/FlacScan.h"

#include <FLAC/stream_decoder.h>
#include <sys/types.h>

#include <memory>

namespace {

struct Walk {
    FILE* file = nullptr;
    long long length = 0;
    long long pos = 0;
    bool haveInfo = false;
    unsigned channels = 0;
    unsigned bits = 0;
    unsigned maxBlock = 0;
    bool failed = false;     // a frame did not decode, or did not match the stream's header
    bool wrote = false;      // the last call decoded a good frame
    unsigned blockSize = 0;  // its samples per channel
    long long frameEnd = 0;  // and where it ended
};

Walk& walkOf(void* data) {
    return *static_cast<Walk*>(data);
}

FLAC__StreamDecoderReadStatus onRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
    Walk& w = walkOf(data);
    const long long left = w.length - w.pos;
    size_t n = *bytes;
    if (left <= 0) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    if (static_cast<long long>(n) > left) n = static_cast<size_t>(left);
    if (fseeko(w.file, static_cast<off_t>(w.pos), SEEK_SET) != 0) return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    n = fread(buffer, 1, n, w.file);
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
        w.failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    w.wrote = true;
    w.blockSize = h.blocksize;
    w.frameEnd = static_cast<long long>(position);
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

}  // namespace

bool FlacScan::run(FILE* f, long long length) {
    frames = 0;
    end = 0;
    error.clear();
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> d(FLAC__stream_decoder_new());
    if (!d) {
        error = "no memory for a FLAC decoder";
        return false;
    }
    Walk w;
    w.file = f;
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
        frames += w.blockSize;
        end = w.frameEnd;
        // Past what a 32-bit count holds the stream is refused whatever follows, so a file of
        // tiny constant frames is not decoded to its end for nothing.
        if (frames > 0x7FFFFFFFll) break;
        if (FLAC__stream_decoder_get_state(d.get()) == FLAC__STREAM_DECODER_END_OF_STREAM) break;
    }
    FLAC__stream_decoder_finish(d.get());
    return true;
}
