/*
 * Writes one picture at a time: opening closes an earlier file first, rows follow the header
 * without padding, and a repeated close does nothing.
 */
#include "signal/PgmWriter.h"

bool PgmWriter::open(const std::string& path) {
    close();
    file = fopen(path.c_str(), "wb");
    if (!file) return false;
    fprintf(file, "P5\n%d %d\n255\n", width, height);
    return true;
}

void PgmWriter::writeRow(const unsigned char* row) {
    if (file && width > 0) fwrite(row, 1, static_cast<size_t>(width), file);
}

void PgmWriter::close() {
    if (file) {
        fclose(file);
        file = nullptr;
    }
}
