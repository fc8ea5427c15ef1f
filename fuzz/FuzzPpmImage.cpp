// The capture library's PPM reader on any bytes: a picture it accepts must
// have the size it announces.
#include "PpmImage.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PpmImage image;
    if (!DecodePpm(data, size, image)) return 0;
    const bool sane = image.width > 0 && image.height > 0 && image.width <= kMaxPpmSide &&
                      image.height <= kMaxPpmSide &&
                      image.rgb.size() == size_t(image.width) * size_t(image.height) * 3;
    if (!sane) std::abort();
    return 0;
}
