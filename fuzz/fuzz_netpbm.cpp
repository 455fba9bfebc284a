// The netpbm parser of the image import (P1..P6 headers, plain and raw rasters).
#include "ImageChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || data[0] != 'P' || data[1] < '1' || data[1] > '6') return -1;
    fuzzinput::importImage(data, size);
    return 0;
}
