#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Decodes an image file into rows of 8-bit grey values (0 black, 255 white), top row
// first. The decoder is picked by the file's content, not its name: netpbm (P1..P6,
// plain and raw, maxval 1..65535), JPEG (through libjpeg) or PNG (through libpng).
// Colour becomes grey with the luma weights 0.299, 0.587, 0.114 (a JPEG's own luma
// channel where the library has one); alpha is dropped.
//
// open() decodes the whole image, so a corrupt, truncated or lying file makes open()
// fail and never gives half an image. Sizes are checked before anything is allocated:
// both sides at least 1, at most MAX_PIXELS pixels, and the counts of the image and of
// its spectrum (nx * ny + nx and (ny + 4) * nx + 4 floats) within 32 bits. Nothing is
// printed and the libraries' own messages are silenced.
class ImgReader {
public:
    // Enough for a 48-megapixel photograph; a header that claims more is refused.
    static constexpr int64_t MAX_PIXELS = int64_t(1) << 26;

    ImgReader() = default;
    ImgReader(const ImgReader&) = delete;
    ImgReader& operator=(const ImgReader&) = delete;

    // True when the file could be decoded; then width and height hold its size.
    bool open(const std::string& path);
    // Fills row with the width grey values of row y. a and b are passed through by the
    // caller and not used. False for a row outside the opened image.
    bool readRow(int a, int b, int y, unsigned char* row) const;

    int32_t width = 0;
    int32_t height = 0;

private:
    std::vector<unsigned char> pixels;  // width * height grey values, row by row
};

// Whether s, read from its last character backwards, matches chars read forwards: with
// M = min(length of s, n) - 1, the characters chars[0..M-1] in turn, then chars[M]
// repeated down to character 1 of s, and character 0 of s no greater than chars[M]
// (compared as signed 8-bit values). s "abc" with chars "cba" gives true, s "bbc" false.
// False for an empty s or n < 1.
bool reverseCompare(const char* chars, int n, const std::string& s);
