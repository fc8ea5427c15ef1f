// Where captured frames come from: a camera, a test picture or a still image.
#ifndef OLVEN_ESCAPI_FRAMESOURCE_H
#define OLVEN_ESCAPI_FRAMESOURCE_H

#include <cstdint>
#include <memory>
#include <string>

class cFrameSource {
public:
    virtual ~cFrameSource() = default;

    // Fills width x height pixel words (0xFFRRGGBB, row-major). Returns false
    // and leaves the pixels as they were when no frame could be had.
    virtual bool Capture(uint32_t* pixels, int width, int height) = 0;

    virtual std::string Name() const = 0;
};

// The sources in device order. OLVEN_CAMERA, when set, replaces the cameras
// with one source without hardware: "pattern" for a moving test picture, or
// the path of a binary PPM file shown as a still picture.
int CountFrameSources();

// The source of one device, prepared to deliver frames near the given size;
// null when there is no such device or it cannot be used.
std::unique_ptr<cFrameSource> OpenFrameSource(int device, int width, int height);

#endif
