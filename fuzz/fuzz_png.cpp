// The PNG path of the image import, through libpng with its limits.
#include "ImageChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzinput::startsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return -1;
    fuzzinput::importImage(data, size);
    return 0;
}
