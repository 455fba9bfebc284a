#pragma once

#include <cstdint>

// A 32-bit generator: the C standard's example congruential generator on all 32 bits,
// combined with the three Tausworthe registers of taus88 (the third one XORed with 0x10
// after every update) and the congruential word rotated by 16 bits.
class Random {
public:
    Random();  // seeded from the clock and the object's own address
    explicit Random(uint32_t seed);

    uint32_t next() {
        lcg = lcg * 1103515245u + 12345u;
        s1 = ((s1 & 0xFFFFFFFEu) << 12) ^ (((s1 << 13) ^ s1) >> 19);
        s2 = ((s2 & 0xFFFFFFF8u) << 4) ^ (((s2 << 2) ^ s2) >> 25);
        s3 = ((s3 & 0xFFFFFFF0u) << 17) ^ (((s3 << 3) ^ s3) >> 11) ^ 0x10u;
        return ((lcg << 16) | (lcg >> 16)) ^ s1 ^ s2 ^ s3;
    }
    // 0..1, both ends included (draws from 2^32 - 128 on round to 1).
    float uniform() { return static_cast<float>(next() * (1.0 / 4294967296.0)); }
    // -1 up to about 1.0017189: the factor is slightly above 2^-31.
    float uniformSigned() { return static_cast<float>(next() * 4.660615075301634e-10 - 1.0); }

    uint32_t lcg;
    uint32_t s1;
    uint32_t s2;
    uint32_t s3;
};

extern Random globalRandom;
