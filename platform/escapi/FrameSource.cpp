#include "FrameSource.h"

#include "PatternSource.h"
#include "StillSource.h"
#include "V4l2Source.h"

#include <cstdlib>

namespace {

// The OLVEN_CAMERA setting; null when the cameras are to be used.
const char* CameraSetting()
{
    const char* setting = std::getenv("OLVEN_CAMERA");
    return (setting && *setting) ? setting : nullptr;
}

std::unique_ptr<cFrameSource> OpenSetting(const std::string& setting)
{
    if (setting == "pattern")
        return std::make_unique<cPatternSource>();
    PpmImage image;
    if (!ReadPpmFile(setting, image))
        return nullptr;
    return std::make_unique<cStillSource>(std::move(image), setting);
}

}  // namespace

int CountFrameSources()
{
    // The setting is looked at afresh every time: a picture file that has
    // become unreadable makes the device disappear. Only the header is read
    // here; the picture is read once, when a capture is set up.
    if (const char* setting = CameraSetting())
        return std::string(setting) == "pattern" || ProbePpmFile(setting) ? 1 : 0;
    return CountV4l2Cameras();
}

std::unique_ptr<cFrameSource> OpenFrameSource(int device, int width, int height)
{
    if (const char* setting = CameraSetting())
        return device == 0 ? OpenSetting(setting) : nullptr;
    return OpenV4l2Camera(device, width, height);
}
