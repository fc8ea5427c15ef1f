// A moving test picture for machines without a camera.
//
// Frame f (0 for the first capture after the source was opened), pixel (x, y)
// of a width x height frame:
//   red   = (256 * x / width + 8 * f) mod 256   a ramp that slides left
//   green = 256 * y / height                   a ramp from top to bottom
//   blue  = 255 where (x + 32 - f mod 32) / 16 + y / 16 is odd, 0 elsewhere:
//           a checkerboard of 16 x 16 squares moving one pixel right per frame
// with integer division, so the picture has hard edges for filters to find.
#ifndef OLVEN_ESCAPI_PATTERNSOURCE_H
#define OLVEN_ESCAPI_PATTERNSOURCE_H

#include "FrameSource.h"

class cPatternSource : public cFrameSource {
public:
    bool Capture(uint32_t* pixels, int width, int height) override;
    std::string Name() const override { return "OLVEN test pattern"; }

private:
    uint32_t nFrame = 0;
};

#endif
