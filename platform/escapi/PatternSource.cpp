/*
 * Draws the test picture described in the header, and advances the frame counter on every call.
 */
#include "PatternSource.h"

bool cPatternSource::Capture(uint32_t* pixels, int width, int height)
{
    const uint32_t frame = nFrame++;
    const uint32_t slide = (8 * frame) & 255;
    // Frame 0 gives shift 32 and frame 1 gives 31, so pixel x=1 in frame 1 falls in the same
    // square as x=0 did in frame 0 ((1+31)/16 = (0+32)/16 = 2): the squares move right one pixel
    // per frame.
    const uint32_t shift = 32 - frame % 32;
    for (int y = 0; y < height; ++y) {
        const uint32_t green = static_cast<uint32_t>(int64_t{256} * y / height);
        const uint32_t squareRow = static_cast<uint32_t>(y) / 16;
        uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const uint32_t red = (static_cast<uint32_t>(int64_t{256} * x / width) + slide) & 255;
            const uint32_t squareColumn = (static_cast<uint32_t>(x) + shift) / 16;
            const uint32_t blue = ((squareColumn + squareRow) & 1) ? 255 : 0;
            row[x] = 0xFF000000u | (red << 16) | (green << 8) | blue;
        }
    }
    return true;
}
