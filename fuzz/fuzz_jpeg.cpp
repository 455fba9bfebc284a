// The JPEG path of the image import, through libjpeg and its error manager.
#include "ImageChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzinput::startsWith(data, size, "\xFF\xD8", 2)) return -1;
    fuzzinput::importImage(data, size);
    return 0;
}
