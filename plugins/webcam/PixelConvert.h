// Conversion of captured pixel words (red in bits 16-23, green 8-15, blue
// 0-7, the top byte ignored) into the float arrays that scripts see.
#ifndef OLVEN_WEBCAM_PIXELCONVERT_H
#define OLVEN_WEBCAM_PIXELCONVERT_H

#include <cstddef>
#include <cstdint>

// 100 / 256: maps a channel of 0..255 into 0..99.6, exactly representable.
constexpr double kChannelScale = 0.390625;

void PixelsToSum(const uint32_t* pixels, size_t count, float* sum);
void PixelsToGrey(const uint32_t* pixels, size_t count, float* grey);
void PixelsToChannels(const uint32_t* pixels, size_t count, float scale, float* red, float* green,
                      float* blue);

#endif
