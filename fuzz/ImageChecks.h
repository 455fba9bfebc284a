#pragma once

// Shared by the three image targets: import the input and check what a caller may rely on.

#include <cstdint>
#include <cstdlib>

#include "FuzzInput.h"
#include "signal/Img.h"

namespace fuzzinput {

inline void importImage(const uint8_t* data, size_t size) {
    Img img(3, 2);
    const bool ok = img.importImage(write(data, size), 0, 0, 0, 0);
    if (!ok) {
        if (img.getNx() != 0 || img.getNy() != 0) std::abort();
        return;
    }
    if (img.getNx() < 1 || img.getNy() < 1) std::abort();
    // Every pixel is a grey byte mapped to -1 .. 127/128.
    for (int y = 0; y < img.getNy(); y++)
        for (int x = 0; x < img.getNx(); x++) {
            const float v = img.get(x, y);
            if (!(v >= -1.0f && v <= 0.9921875f)) std::abort();
        }
}

}  // namespace fuzzinput
