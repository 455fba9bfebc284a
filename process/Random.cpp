/*
 * Seeds the generator by filling its registers with one value, then replacing s1, s2 and s3 with
 * successive draws.
 */
#include "process/Random.h"

#include <ctime>

Random globalRandom;

Random::Random() {
    const uint32_t t = static_cast<uint32_t>(std::time(nullptr));
    lcg = s1 = s2 = s3 = t;
    const uint32_t self = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
    // The address sets apart objects created within the same second.
    s1 = next() + self;
    s2 = next();
    s3 = next();
}

Random::Random(uint32_t seed) {
    lcg = s1 = s2 = s3 = seed;
    s1 = next();
    s2 = next();
    s3 = next();
}
