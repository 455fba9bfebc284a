#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Decodes an image file into rows of 8-bit grey values (0 black, 255 white), top row
// first. The decoder is picked by the file's content: netpbm (P1..P6), JPEG or PNG.
// Colour becomes grey with the usual luma weights; alpha is dropped.
class ImgReader {
public:
    ImgReader();
    ~ImgReader();
    ImgReader(const ImgReader&) = delete;
    ImgReader& operator=(const ImgReader&) = delete;

    // True when the file could be decoded; then width and height hold its size.
    bool open(const std::string& path);
    // Fills row with the width grey values of row y; rows are read in order 0..height-1.
    // a and b are passed through by the caller and not used. False when the data is bad.
    bool readRow(int a, int b, int y, unsigned char* row);

    int32_t width = 0;
    int32_t height = 0;

    struct Decoder;

private:
    std::unique_ptr<Decoder> decoder;
};
