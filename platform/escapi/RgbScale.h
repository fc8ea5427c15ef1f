// Resampling of packed 8-bit RGB pictures into pixel words.
#ifndef OLVEN_ESCAPI_RGBSCALE_H
#define OLVEN_ESCAPI_RGBSCALE_H

#include <cstddef>
#include <cstdint>

struct RgbPicture {
    const uint8_t* rgb;  // R, G, B bytes per pixel, rows stride bytes apart
    int width;
    int height;
    size_t stride;
};

// Nearest-neighbour scaling of the picture onto width x height pixel words
// 0xFFRRGGBB. The picture must hold at least one pixel.
void ScaleToPixelWords(const RgbPicture& picture, uint32_t* pixels, int width, int height);

#endif
