/*
 * Holds one channel of sound as floats in the base's array, with nx kept beside the base's count
 * as the length. Samples enter from a sound file, scaled to about -1..1, or from a dump through
 * the base's load, which calls readHeader here. They leave as peak-normalised 16-bit sound, a PGM
 * plot, printed text or a dump.
 */
#include "signal/Snd.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "signal/PgmWriter.h"
#include "signal/SndReader.h"
#include "signal/SndWriter.h"

Snd::Snd() : nx(0) {
    type = OBJ_SND;
}

Snd::Snd(int n) : nx(n) {
    type = OBJ_SND;
    allocate(n);
}

Snd::Snd(const std::string& path) : nx(0) {
    type = OBJ_SND;
    if (!load(path)) makeEmpty();
}

// Resizing discards the old samples: allocate frees the array and hands back a zeroed one.
void Snd::setNx(int n) {
    nx = n;
    allocate(n);
}

// On failure the sound becomes empty but keeps its previous sample rate.
bool Snd::importSound(const std::string& path, int channel, int minLength) {
    SndReader reader;
    if (!reader.open(path)) {
        nx = 0;
        allocate(0);
        reader.close();
        return false;
    }
    setSampleRate(reader.rate);
    // A channel past the last wraps round: 3 in a stereo file picks 1.
    channel = channel % reader.channels;

    // With 1000 frames and minLength 4096, the last 3096 samples stay at the zeros from allocate.
    setNx(reader.frames > minLength ? reader.frames : minLength);

    const int block = 1024;
    std::unique_ptr<short[]> buffer(new short[static_cast<size_t>(block) * reader.channels]);
    const double unit = 3.0517578124e-05;
    int pos = 0;
    // The extra round takes the partial block: 2500 frames need 3 rounds, the last for 452.
    const int rounds = reader.frames / block + 1;
    for (int r = 0; r < rounds && !reader.atEnd; r++) {
        const int got = reader.read(block, buffer.get());
        for (int j = 0; j < got; j++) {
            const double v = buffer[static_cast<size_t>(j) * reader.channels + channel];
            set(pos, static_cast<float>(v * unit));
            pos++;
        }
    }
    reader.close();
    return true;
}

// The loudest sample lands at full scale, so the absolute level is lost: a peak of 0.5 gives a
// scale of 65534.
bool Snd::exportSound(const std::string& path) const {
    SndWriter writer;
    if (!writer.open(path, getSampleRate())) {
        writer.close();
        return false;
    }
    float peak = 0.0f;
    for (int i = 0; i < nx; i++) {
        const float a = std::fabs(get(i));
        if (a > peak) peak = a;
    }
    // The floor keeps silence from dividing by zero.
    if (static_cast<double>(peak) < 1e-7) peak = static_cast<float>(1e-7);
    const float scale = 32767.0f / peak;

    const int block = 1024;
    short buffer[block];
    for (int b = 0; b <= nx / block; b++) {
        const int n = nx - block * b < block ? nx - block * b : block;
        // An exact multiple of 1024 leaves an empty last block.
        if (n <= 0) continue;
        for (int j = 0; j < n; j++) {
            const float v = get(block * b + j) * scale;
            // A NaN sample has no level; it is written as silence rather than undefined.
            buffer[j] = std::isnan(v) ? 0 : static_cast<short>(static_cast<int>(v));
        }
        writer.write(n, buffer);
    }
    writer.close();
    return true;
}

void Snd::exportWaveformPlot(const std::string& path) const {
    float m = 0.0f;
    for (int i = 0; i < nx; i++) {
        const float a = std::fabs(get(i));
        if (a > m) m = a;
    }
    if (static_cast<double>(m) < 1e-6) m = static_cast<float>(1e-6);

    const int width = 300;
    PgmWriter writer(width, nx);
    if (!writer.open(path)) return;
    unsigned char row[width];
    for (int x = 0; x < width; x++) row[x] = 255;
    int prev = width;
    for (int i = 0; i < nx; i++) {
        // Zero falls on column 150, the peaks near 3 and 297.
        int pos = static_cast<int>(
            (static_cast<double>(get(i)) / m * 0.49 + 0.5) * width);
        // One row buffer is reused, so the last dot is erased first, then the centre line it may
        // have covered is restored. At i = 0 prev is still width, outside the row.
        if (i > 0) row[prev] = 255;
        row[150] = 200;
        // A NaN sample is not counted in the peak; keep its dot on the picture.
        if (pos < 0 || pos >= width) pos = width / 2;
        row[pos] = 0;
        prev = pos;
        writer.writeRow(row);
    }
    writer.close();
}

void Snd::debugPrint() const {
    if (nx > 1000) {
        printf("Snd: DEBUG ERROR: nx=%d too big for debug\n", nx);
        return;
    }
    printf("Snd: DEBUG - nx=%d\n", nx);
    for (int i = 0; i < nx; i++) {
        const float v = get(i);
        printf("    [%d] = \t %10g \n", i, std::fabs(v) > 1e-5 ? static_cast<double>(v) : 0.0);
    }
    printf("\n\n");
}

void Snd::writeHeader(FILE* f) const {
    // The literal's terminating zero is the tag's fourth byte.
    writeTag(f, "Snd");
    writeInt(f, nx);
}

bool Snd::readHeader(FILE* f) {
    // A negative length is no sound; refusing it keeps every loaded size meaningful.
    return readTag(f, "Snd") && readInt(f, nx) && nx >= 0;
}
