#include "signal/ImgReader.h"

#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <setjmp.h>

#include "signal/InputFile.h"

namespace {

const int64_t INT32_LIMIT = 2147483647;

// A progressive JPEG may hold any number of scans, each decoded over the whole image; real
// files have a dozen or so, a hostile one thousands.
const int MAX_JPEG_SCANS = 1000;
// The library's cap for its whole-image coefficient buffers (progressive and multi-scan
// files): enough for a 4:4:4 colour image of MAX_PIXELS.
const long MAX_JPEG_MEMORY = 512L * 1024 * 1024;
// Deflate packs at most about 1032 bytes into one; a PNG whose raster would need a higher
// ratio than this cannot be complete.
const int64_t MAX_DEFLATE_RATIO = 1100;

// Refused before anything is allocated: an empty side, more pixels than the budget, or
// counts of the image or its spectrum beyond 32 bits.
bool sizeAcceptable(int64_t w, int64_t h) {
    if (w < 1 || h < 1 || w > INT32_LIMIT || h > INT32_LIMIT) return false;
    if (w * h > ImgReader::MAX_PIXELS) return false;
    return w * h + w <= INT32_LIMIT && (h + 4) * w + 4 <= INT32_LIMIT;
}

// Grey of an 8-bit colour with the weights 0.299, 0.587, 0.114, rounded.
unsigned char luma(unsigned r, unsigned g, unsigned b) {
    return static_cast<unsigned char>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// ---------------------------------------------------------------------------------------
// netpbm: P1 (plain bitmap), P2 (plain grey), P3 (plain colour), P4..P6 their raw forms.

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void skipComment(FILE* f) {
    int c;
    do c = getc(f);
    while (c != '\n' && c != '\r' && c != EOF);
}

// The next character that is neither white space nor part of a comment.
int skipSpace(FILE* f) {
    for (;;) {
        const int c = getc(f);
        if (c == '#')
            skipComment(f);
        else if (!isSpace(c))
            return c;
    }
}

// A decimal number after optional white space and comments. The character that ends it is
// consumed: one white space character (which ends the header of a raw file) or a comment up
// to its line end. A number that runs into the end of the file may have been cut inside its
// digits ("9" of a "90"), so it is refused as netpbm refuses it. Values beyond limit are
// refused as they are read, so a long run of digits cannot overflow.
bool readNumber(FILE* f, int64_t limit, int64_t& v) {
    int c = skipSpace(f);
    if (c < '0' || c > '9') return false;
    v = 0;
    while (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        if (v > limit) return false;
        c = getc(f);
    }
    if (c == '#') {
        skipComment(f);
        return true;
    }
    return isSpace(c);
}

// 0..maxval to 0..255, rounded as netpbm's depth conversion does.
unsigned char scaleSample(int64_t v, int64_t maxval) {
    return static_cast<unsigned char>((v * 255 + maxval / 2) / maxval);
}

unsigned char scaleColour(int64_t r, int64_t g, int64_t b, int64_t maxval) {
    if (maxval == 255) return luma(static_cast<unsigned>(r), static_cast<unsigned>(g), static_cast<unsigned>(b));
    const int64_t sum = 299 * r + 587 * g + 114 * b;
    return static_cast<unsigned char>((sum * 255 + maxval * 500) / (maxval * 1000));
}

// The file position is just after the two magic characters.
bool decodePnm(FILE* f, int64_t fileSize, int kind, int32_t& width, int32_t& height,
               std::vector<unsigned char>& pixels) {
    const int sep = getc(f);
    if (!isSpace(sep) && sep != '#') return false;
    ungetc(sep, f);

    int64_t w = 0, h = 0, maxval = 1;
    if (!readNumber(f, INT32_LIMIT, w) || !readNumber(f, INT32_LIMIT, h)) return false;
    const bool bitmap = kind == 1 || kind == 4;
    if (!bitmap && !readNumber(f, 65535, maxval)) return false;
    if (maxval < 1 || !sizeAcceptable(w, h)) return false;

    // The least the raster can take: the file must hold it before anything is allocated.
    const bool colour = kind == 3 || kind == 6;
    const int64_t samples = w * h * (colour ? 3 : 1);
    const int sampleBytes = maxval > 255 ? 2 : 1;
    int64_t need = 0;
    switch (kind) {
        case 1: need = samples; break;              // one digit a pixel, no separators needed
        case 2: case 3: need = 2 * samples; break;  // a digit and a separator each
        case 4: need = (w + 7) / 8 * h; break;
        default: need = samples * sampleBytes; break;
    }
    const int64_t here = ftello(f);
    if (here < 0 || fileSize - here < need) return false;

    pixels.assign(static_cast<size_t>(w * h), 0);
    unsigned char* out = pixels.data();

    if (kind == 1) {
        for (int64_t i = 0; i < w * h; i++) {
            const int c = skipSpace(f);
            if (c != '0' && c != '1') return false;
            out[i] = c == '1' ? 0 : 255;
        }
    } else if (kind == 2 || kind == 3) {
        const int per = colour ? 3 : 1;
        for (int64_t i = 0; i < w * h; i++) {
            int64_t v[3] = {0, 0, 0};
            for (int k = 0; k < per; k++)
                if (!readNumber(f, maxval, v[k])) return false;
            out[i] = colour ? scaleColour(v[0], v[1], v[2], maxval) : scaleSample(v[0], maxval);
        }
    } else {
        const size_t rowBytes = kind == 4 ? static_cast<size_t>((w + 7) / 8)
                                          : static_cast<size_t>(w * (colour ? 3 : 1) * sampleBytes);
        std::vector<unsigned char> row(rowBytes);
        for (int64_t y = 0; y < h; y++) {
            if (fread(row.data(), 1, rowBytes, f) != rowBytes) return false;
            unsigned char* line = out + y * w;
            if (kind == 4) {
                for (int64_t x = 0; x < w; x++)
                    line[x] = (row[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1 ? 0 : 255;
                continue;
            }
            const int per = colour ? 3 : 1;
            for (int64_t x = 0; x < w; x++) {
                int64_t v[3] = {0, 0, 0};
                for (int k = 0; k < per; k++) {
                    const unsigned char* s = &row[static_cast<size_t>((x * per + k) * sampleBytes)];
                    v[k] = sampleBytes == 2 ? (s[0] << 8) | s[1] : s[0];
                    if (v[k] > maxval) return false;
                }
                line[x] = colour ? scaleColour(v[0], v[1], v[2], maxval) : scaleSample(v[0], maxval);
            }
        }
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

// ---------------------------------------------------------------------------------------
// JPEG through libjpeg. Its default error handler calls exit() and its messages go to
// standard error: both are replaced, an error or a warning that means lost data jumps back
// to decodeJpeg, which then fails.

struct JpegContext {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_progress_mgr progress;
    jmp_buf jump;
    bool created = false;
    std::vector<unsigned char> row;

    ~JpegContext() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

[[noreturn]] void jpegFail(j_common_ptr cinfo) {
    longjmp(static_cast<JpegContext*>(cinfo->client_data)->jump, 1);
}

void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace output
    switch (cinfo->err->msg_code) {
        // Warnings after which every pixel is still decoded as written.
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_JFIF_MAJOR:
        case JWRN_ADOBE_XFORM:
        case JWRN_BOGUS_ICC:
            return;
        default:
            jpegFail(cinfo);  // premature end, corrupt data, bad progression, ...
    }
}

void jpegOutputMessage(j_common_ptr) {}

void jpegProgress(j_common_ptr cinfo) {
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > MAX_JPEG_SCANS) jpegFail(cinfo);
}

bool decodeJpeg(FILE* f, int64_t fileSize, int32_t& width, int32_t& height,
                std::vector<unsigned char>& pixels) {
    // Everything the library touches lives on the heap and is released by the context's
    // destructor, also after a jump back here.
    const std::unique_ptr<JpegContext> ctx(new JpegContext());
    jpeg_decompress_struct& cinfo = ctx->cinfo;
    cinfo.err = jpeg_std_error(&ctx->err);
    ctx->err.error_exit = jpegFail;
    ctx->err.emit_message = jpegEmitMessage;
    ctx->err.output_message = jpegOutputMessage;
    cinfo.client_data = ctx.get();
    if (setjmp(ctx->jump)) return false;

    ctx->created = true;
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = MAX_JPEG_MEMORY;
    ctx->progress.progress_monitor = jpegProgress;
    cinfo.progress = &ctx->progress;
    jpeg_stdio_src(&cinfo, f);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;

    const int64_t w = cinfo.image_width;
    const int64_t h = cinfo.image_height;
    if (!sizeAcceptable(w, h)) return false;
    // Every 8x8 block of the full-resolution component takes at least one bit of Huffman
    // code; a file shorter than that lies about its size. Arithmetic coding has no such bound.
    if (!cinfo.arith_code && fileSize * 8 < ((w + 7) / 8) * ((h + 7) / 8)) return false;

    // The library makes grey itself from grey, YCbCr and RGB files; CMYK and YCCK come out
    // as CMYK and are made grey below.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
    jpeg_start_decompress(&cinfo);
    const int components = cinfo.output_components;
    if (cinfo.output_width != w || cinfo.output_height != h || components != (cmyk ? 4 : 1))
        return false;

    pixels.assign(static_cast<size_t>(w * h), 0);
    ctx->row.resize(static_cast<size_t>(w) * 4);
    // Adobe's writers store CMYK inverted (255 = no ink), and say so with their marker.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* line = pixels.data() + static_cast<size_t>(cinfo.output_scanline) * w;
        JSAMPROW target = cmyk ? ctx->row.data() : line;
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) return false;
        if (!cmyk) continue;
        for (int64_t x = 0; x < w; x++) {
            const unsigned char* p = &ctx->row[static_cast<size_t>(x * 4)];
            unsigned ink[4];
            for (int k = 0; k < 4; k++) ink[k] = inverted ? p[k] : 255u - p[k];
            // ink holds the share of paper left: colour = (1 - C)(1 - K) and so on.
            const unsigned r = (ink[0] * ink[3] + 127) / 255;
            const unsigned g = (ink[1] * ink[3] + 127) / 255;
            const unsigned b = (ink[2] * ink[3] + 127) / 255;
            line[x] = luma(r, g, b);
        }
    }
    jpeg_finish_decompress(&cinfo);
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

// ---------------------------------------------------------------------------------------
// PNG through libpng, with the same care: errors jump back, warnings are dropped.

struct PngContext {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<unsigned char> rows;
    std::vector<png_bytep> rowPointers;

    ~PngContext() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

[[noreturn]] void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// One decoded row (8-bit, 1 to 4 channels, alpha already stripped where the library could)
// to grey.
void pngRowToGrey(const unsigned char* in, int channels, int64_t w, unsigned char* out) {
    for (int64_t x = 0; x < w; x++) {
        const unsigned char* p = in + x * channels;
        out[x] = channels >= 3 ? luma(p[0], p[1], p[2]) : p[0];
    }
}

// libpng believes a chunk's length and allocates it before reading (a 44-byte file whose text
// chunk claims 2 GB takes 2 GB), so every chunk up to IEND must lie inside the file: its
// length, type, data and checksum. A file that ends before IEND is cut short and refused
// too. The file position is just after the signature.
bool pngChunksFit(FILE* f, int64_t fileSize) {
    int64_t at = 8;
    for (;;) {
        unsigned char head[8];
        if (fileSize - at < 12 || fseeko(f, at, SEEK_SET) != 0 || fread(head, 1, 8, f) != 8) return false;
        const int64_t length = int64_t(head[0]) << 24 | head[1] << 16 | head[2] << 8 | head[3];
        if (length > 0x7FFFFFFF || fileSize - at - 12 < length) return false;
        at += 12 + length;
        if (std::memcmp(head + 4, "IEND", 4) == 0) return true;
    }
}

bool decodePng(FILE* f, int64_t fileSize, int32_t& width, int32_t& height,
               std::vector<unsigned char>& pixels) {
    if (!pngChunksFit(f, fileSize) || fseek(f, 0, SEEK_SET) != 0) return false;
    const std::unique_ptr<PngContext> ctx(new PngContext());
    ctx->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!ctx->png) return false;
    ctx->info = png_create_info_struct(ctx->png);
    if (!ctx->info) return false;
    png_structp png = ctx->png;
    png_infop info = ctx->info;
    if (setjmp(png_jmpbuf(png))) return false;

    // Before the header is read, so that a huge claimed size fails inside the library.
    png_set_user_limits(png, static_cast<png_uint_32>(ImgReader::MAX_PIXELS),
                        static_cast<png_uint_32>(ImgReader::MAX_PIXELS));
    png_set_chunk_malloc_max(png, 8L * 1024 * 1024);
    // Only the critical chunks and tRNS are read: text, colour profiles and unknown chunks
    // change no grey value here, and compressed ones could each inflate to megabytes.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_init_io(png, f);
    png_read_info(png, info);

    const int64_t w = png_get_image_width(png, info);
    const int64_t h = png_get_image_height(png, info);
    if (!sizeAcceptable(w, h)) return false;
    const int64_t packed = h * (static_cast<int64_t>(png_get_rowbytes(png, info)) + 1);
    if (fileSize * MAX_DEFLATE_RATIO < packed) return false;

    const int colourType = png_get_color_type(png, info);
    if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);  // rounded, as netpbm does
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    png_set_strip_alpha(png);
    const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const int channels = png_get_channels(png, info);
    if (png_get_bit_depth(png, info) != 8 || channels < 1 || channels > 4 ||
        png_get_rowbytes(png, info) != static_cast<size_t>(w * channels))
        return false;
    const size_t rowBytes = static_cast<size_t>(w * channels);

    pixels.assign(static_cast<size_t>(w * h), 0);
    if (!interlaced) {
        ctx->rows.resize(rowBytes);
        for (int64_t y = 0; y < h; y++) {
            png_read_row(png, ctx->rows.data(), nullptr);
            pngRowToGrey(ctx->rows.data(), channels, w, pixels.data() + y * w);
        }
    } else {
        // The passes fill the rows bit by bit, so the whole image is held in decoded form.
        ctx->rows.resize(rowBytes * static_cast<size_t>(h));
        ctx->rowPointers.resize(static_cast<size_t>(h));
        for (int64_t y = 0; y < h; y++) ctx->rowPointers[static_cast<size_t>(y)] = ctx->rows.data() + y * rowBytes;
        png_read_image(png, ctx->rowPointers.data());
        for (int64_t y = 0; y < h; y++)
            pngRowToGrey(ctx->rowPointers[static_cast<size_t>(y)], channels, w, pixels.data() + y * w);
    }
    png_read_end(png, nullptr);
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

}  // namespace

bool ImgReader::open(const std::string& path) {
    width = 0;
    height = 0;
    pixels.clear();

    // A FIFO, a device or a directory is refused here at once instead of blocking the read.
    InputFile in;
    if (!in.open(path)) return false;
    FILE* f = in.get();
    const int64_t fileSize = in.size();

    unsigned char magic[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    const size_t got = fread(magic, 1, sizeof magic, f);
    int32_t w = 0, h = 0;
    bool ok = false;
    if (got >= 2 && magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '6') {
        ok = fseek(f, 2, SEEK_SET) == 0 && decodePnm(f, fileSize, magic[1] - '0', w, h, pixels);
    } else if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF) {
        ok = fseek(f, 0, SEEK_SET) == 0 && decodeJpeg(f, fileSize, w, h, pixels);
    } else if (got == 8 && png_sig_cmp(magic, 0, 8) == 0) {
        ok = decodePng(f, fileSize, w, h, pixels);
    }
    if (!ok) {
        std::vector<unsigned char>().swap(pixels);
        return false;
    }
    width = w;
    height = h;
    return true;
}

bool ImgReader::readRow(int, int, int y, unsigned char* row) const {
    if (y < 0 || y >= height) return false;
    std::memcpy(row, pixels.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width));
    return true;
}

bool reverseCompare(const char* chars, int n, const std::string& s) {
    if (s.empty() || n < 1) return false;
    const int last = static_cast<int>(s.size()) - 1;
    const int m = last < n - 1 ? last : n - 1;
    int j = last;
    bool ok = true;
    for (int i = 0; i < m && ok; i++) {
        ok = s[j] == chars[i];
        j--;
    }
    while (j != 0 && ok) {
        ok = s[j] == chars[m];
        j--;
    }
    return ok && static_cast<signed char>(s[0]) <= static_cast<signed char>(chars[m]);
}
