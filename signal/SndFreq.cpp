/*
 * Sizes, measures, prints and dumps a one-sided spectrum whose buffer length follows from nx, so
 * nx and the allocation have to change together.
 */
#include "signal/SndFreq.h"

#include <cmath>
#include <cstdio>

SndFreq::SndFreq() : nx(0) {
    type = OBJ_SNDFREQ;
    // Even with nx at 0, get and set accept bin 0, which takes two floats.
    allocate(2);
}

SndFreq::SndFreq(int n) : nx(n) {
    type = OBJ_SNDFREQ;
    // Bins 0..n/2 need 2 * (n / 2) + 2 floats: n = 8 fills all 10, n = 7 uses 8 of 9.
    allocate(n + 2);
}

SndFreq::SndFreq(const std::string& path) : nx(0) {
    type = OBJ_SNDFREQ;
    if (!load(path)) makeEmpty();
}

void SndFreq::setNx(int n) {
    nx = n;
    allocate(n + 2);
}

float SndFreq::getMaxAmplitude() const {
    float m = 0.0f;
    for (int k = 0; k < nx / 2; k++) {
        float re, im;
        get(k, re, im);
        const float mag = static_cast<float>(std::sqrt(static_cast<double>(im * im + re * re)));
        if (mag > m) m = mag;
    }
    // The floor keeps the result above zero for a silent or empty spectrum, so it can serve as a
    // divisor.
    if (static_cast<double>(m) < 1e-8) m = static_cast<float>(1e-8);
    return m;
}

void SndFreq::debugPrint() const {
    const int nfreq = getNfreq();
    // nx = 999 gives 500 bins and prints; nx = 1000 gives 501 and is refused.
    if (nfreq > 500) {
        printf("SndFreq: DEBUG ERROR: nfreq=%d too big for debug\n", nfreq);
        return;
    }
    printf("SndFreq: DEBUG - nfreq=%d\n", nfreq);
    for (int k = 0; k < nfreq; k++) {
        float re, im;
        get(k, re, im);
        printf("    [%d] = \t %10g   %10g\n", k, std::fabs(re) > 1e-5 ? static_cast<double>(re) : 0.0,
               std::fabs(im) > 1e-5 ? static_cast<double>(im) : 0.0);
    }
    printf("\n\n");
}

void SndFreq::writeHeader(FILE* f) const {
    writeTag(f, "SndF");
    writeInt(f, nx);
}

bool SndFreq::readHeader(FILE* f) {
    // A negative length is no sound; refusing it keeps every loaded size meaningful.
    return readTag(f, "SndF") && readInt(f, nx) && nx >= 0;
}
