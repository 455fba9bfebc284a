#pragma once

#include <string>

#include "signal/Object.h"

// The one-sided spectrum of an nx-sample sound: bins k = 0..nx/2 as (re, im) pairs at
// floats 2k, 2k + 1; bin k lies at k * sampleRate / nx Hz. The scaling and sign are those
// of SpectrumTransform. The imaginary part of bin 0 is never stored by set or add.
class SndFreq : public Object {
public:
    SndFreq();
    explicit SndFreq(int nx);
    explicit SndFreq(const std::string& path);  // loads a dump file
    ~SndFreq() {}

    void get(int k, float& re, float& im) const {
        if (k < 0 || k > nx / 2) {
            re = 0.0f;
            im = 0.0f;
            return;
        }
        re = data[2 * k];
        im = data[2 * k + 1];
    }
    void set(int k, float re, float im) {
        if (k < 0 || k > nx / 2) return;
        data[2 * k] = re;
        if (k != 0) data[2 * k + 1] = im;
    }
    void add(int k, float re, float im) {
        if (k < 0 || k > nx / 2) return;
        data[2 * k] += re;
        if (k != 0) data[2 * k + 1] += im;
    }
    int getNx() const { return nx; }
    void setNx(int n);
    int getNfreq() const { return nx / 2 + 1; }

    // Largest bin magnitude over bins 0..nx/2 - 1, at least 1e-8.
    float getMaxAmplitude() const;
    void debugPrint() const;

    void writeHeader(FILE* f) const override;
    bool readHeader(FILE* f) override;

protected:
    long long expectedCount() const override { return static_cast<long long>(nx) + 2; }
    void clearSizes() override { nx = 0; }

private:
    int nx;
};
