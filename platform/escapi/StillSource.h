// One picture, delivered unchanged at every capture.
#ifndef OLVEN_ESCAPI_STILLSOURCE_H
#define OLVEN_ESCAPI_STILLSOURCE_H

#include "FrameSource.h"
#include "PpmImage.h"

// Every capture yields the same image scaled to the size asked for, and Capture never fails.
class cStillSource : public cFrameSource {
public:
    // Takes the image and name by value and moves both in.
    cStillSource(PpmImage image, std::string name)
        : mImage(std::move(image)), sName(std::move(name)) {}

    bool Capture(uint32_t* pixels, int width, int height) override;
    std::string Name() const override { return sName; }

private:
    PpmImage mImage;
    std::string sName;
};

#endif
