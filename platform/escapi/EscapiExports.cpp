// The escapi entry points. Capture is synchronous: doCapture fills the
// caller's buffer before it returns, so isCaptureDone has nothing to wait for.
#include "escapi.h"

#include "FrameSource.h"

#include <cstring>
#include <map>

#define ESCAPI_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct cCapture {
    CaptureParams* pParams;
    std::unique_ptr<cFrameSource> pSource;
};

std::map<int, cCapture> gCaptures;

}  // namespace

ESCAPI_EXPORT int countCaptureDevices(void)
{
    return CountFrameSources();
}

ESCAPI_EXPORT int initCapture(int device, CaptureParams* params)
{
    // A new set-up replaces the old one even when it fails, so that no
    // capture keeps writing into a buffer its caller has given up.
    gCaptures.erase(device);
    if (!params || !params->buffer || params->width <= 0 || params->height <= 0)
        return 0;
    auto source = OpenFrameSource(device, params->width, params->height);
    if (!source)
        return 0;
    gCaptures[device] = cCapture{params, std::move(source)};
    return 1;
}

ESCAPI_EXPORT void deinitCapture(int device)
{
    gCaptures.erase(device);
}

ESCAPI_EXPORT void doCapture(int device)
{
    const auto it = gCaptures.find(device);
    if (it == gCaptures.end())
        return;
    // The caller may have replaced or dropped its buffer since the set-up.
    const CaptureParams& params = *it->second.pParams;
    if (params.buffer && params.width > 0 && params.height > 0)
        it->second.pSource->Capture(params.buffer, params.width, params.height);
}

ESCAPI_EXPORT int isCaptureDone(int)
{
    return 1;
}

// Nothing to prepare on this platform; kept for callers that expect it.
ESCAPI_EXPORT void initCOM(void) {}

ESCAPI_EXPORT void getCaptureDeviceName(int device, char* name, int length)
{
    if (!name || length <= 0)
        return;
    std::string text;
    const auto it = gCaptures.find(device);
    if (it != gCaptures.end())
        text = it->second.pSource->Name();
    else if (auto source = OpenFrameSource(device, 1, 1))
        text = source->Name();
    const size_t room = static_cast<size_t>(length) - 1;
    const size_t n = text.size() < room ? text.size() : room;
    std::memcpy(name, text.data(), n);
    name[n] = '\0';
}

ESCAPI_EXPORT int ESCAPIDLLVersion(void)
{
    return ESCAPI_VERSION;
}
