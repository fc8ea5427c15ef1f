/*
 * Nearest-neighbour resampling of a packed RGB picture into 0xFFRRGGBB words: each output pixel
 * copies the source pixel at x*picture.width/width, y*picture.height/height, rounded down, with
 * rows found through the stride.
 */
#include "RgbScale.h"

#include <vector>

void ScaleToPixelWords(const RgbPicture& picture, uint32_t* pixels, int width, int height)
{
    // Column offsets are the same for every row: work them out once.
    std::vector<size_t> columnOffset(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) {
        // For example, a 640-wide picture drawn into 320 columns maps x=5 to source column 10,
        // byte offset 30; the 64-bit product keeps large sides from overflowing int.
        const int64_t sourceX = static_cast<int64_t>(x) * picture.width / width;
        columnOffset[static_cast<size_t>(x)] = static_cast<size_t>(sourceX) * 3;
    }
    for (int y = 0; y < height; ++y) {
        const int64_t sourceY = static_cast<int64_t>(y) * picture.height / height;
        const uint8_t* row = picture.rgb + static_cast<size_t>(sourceY) * picture.stride;
        uint32_t* out = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + columnOffset[static_cast<size_t>(x)];
            out[x] = 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | uint32_t{p[2]};
        }
    }
}
