#pragma once

#include <string>

#include "signal/Object.h"

// A mono sound of nx float samples, nominally within -1..1 (nothing clamps them).
class Snd : public Object {
public:
    Snd();
    explicit Snd(int nx);
    explicit Snd(const std::string& path);  // loads a dump file
    ~Snd() {}

    float get(int i) const { return (i < 0 || i >= nx) ? 0.0f : data[i]; }
    void set(int i, float v) {
        if (i >= 0 && i < nx) data[i] = v;
    }
    int getNx() const { return nx; }
    void setNx(int n);

    // Reads one channel of any file the sound library opens (channel taken modulo the
    // channel count), padded with zeros to minLength. False, and an empty sound, when the
    // file cannot be opened or read.
    bool importSound(const std::string& path, int channel, int minLength);
    // Writes a mono 16-bit RIFF WAVE at the sound's rate, peak normalised to 32767.
    bool exportSound(const std::string& path) const;
    // An oscillogram as a PGM picture, 300 wide and one row per sample.
    void exportWaveformPlot(const std::string& path) const;
    void debugPrint() const;

    void writeHeader(FILE* f) const override;
    bool readHeader(FILE* f) override;

protected:
    long long expectedCount() const override { return nx; }
    void clearSizes() override { nx = 0; }

private:
    int nx;
};
