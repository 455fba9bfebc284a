// The sound import: our header checks, then the sound library, then the block reads.
#include <cmath>
#include <cstdlib>

#include "FuzzInput.h"
#include "signal/Snd.h"
#include "signal/SndReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Snd s(3);
    // Channel 1 and a small minimum length also walk the modulo and the padding.
    const bool ok = s.importSound(fuzzinput::write(data, size), 1, 7);
    if (!ok) {
        if (s.getNx() != 0) std::abort();
        return 0;
    }
    if (s.getNx() < 7) std::abort();
    if (s.getSampleRate() < SndReader::MIN_RATE || s.getSampleRate() > SndReader::MAX_RATE) std::abort();
    for (int i = 0; i < s.getNx(); i++) {
        const float v = s.get(i);
        if (!(v >= -1.0f && v < 1.0f)) std::abort();
    }
    return 0;
}
