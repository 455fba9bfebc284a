#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Writes an 8-bit binary PGM ("P5", maxval 255) row by row, top row first.
class PgmWriter {
public:
    PgmWriter(int width, int height) : width(width), height(height) {}
    ~PgmWriter() { close(); }
    PgmWriter(const PgmWriter&) = delete;
    PgmWriter& operator=(const PgmWriter&) = delete;

    // Creates or truncates the file and writes the header; false when it cannot be created.
    bool open(const std::string& path);
    // Writes width bytes; only after a successful open.
    void writeRow(const unsigned char* row);
    void close();

    int32_t width;
    int32_t height;

private:
    FILE* file = nullptr;
};
