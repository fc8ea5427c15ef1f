/*
 * Unpacks each 32-bit pixel word into its channel bytes and writes one float per pixel to each
 * output, as a sum, a grey level or three channel planes. Every output must hold count floats.
 */
#include "PixelConvert.h"

namespace {

inline uint32_t Red(uint32_t pixel) { return (pixel >> 16) & 0xFF; }
inline uint32_t Green(uint32_t pixel) { return (pixel >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t pixel) { return pixel & 0xFF; }

}  // namespace

void PixelsToSum(const uint32_t* pixels, size_t count, float* sum)
{
    for (size_t k = 0; k < count; ++k)
        sum[k] = static_cast<float>(Red(pixels[k]) + Green(pixels[k]) + Blue(pixels[k]));
}

void PixelsToGrey(const uint32_t* pixels, size_t count, float* grey)
{
    // Divide first, then scale, both in double, rounding to float once.
    for (size_t k = 0; k < count; ++k) {
        const double total = Red(pixels[k]) + Green(pixels[k]) + Blue(pixels[k]);
        // White 255,255,255 totals 765; divided by 3 that is 255, and times 0.390625 it is
        // 99.609375.
        grey[k] = static_cast<float>(total / 3.0 * kChannelScale);
    }
}

void PixelsToChannels(const uint32_t* pixels, size_t count, float scale, float* red, float* green,
                      float* blue)
{
    // Every channel times 1 or 100/256 is exact in float.
    for (size_t k = 0; k < count; ++k) {
        red[k] = static_cast<float>(Red(pixels[k])) * scale;
        green[k] = static_cast<float>(Green(pixels[k])) * scale;
        blue[k] = static_cast<float>(Blue(pixels[k])) * scale;
    }
}
