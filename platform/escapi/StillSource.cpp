/*
 * Each capture scales the one held picture, rows packed at three bytes per pixel, into the
 * caller's pixel words and reports success.
 */
#include "StillSource.h"

#include "RgbScale.h"

bool cStillSource::Capture(uint32_t* pixels, int width, int height)
{
    const RgbPicture picture{mImage.rgb.data(), mImage.width, mImage.height,
                             static_cast<size_t>(mImage.width) * 3};
    ScaleToPixelWords(picture, pixels, width, height);
    return true;
}
