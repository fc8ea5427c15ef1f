#include "Webcam.h"

#include "CaptureLibrary.h"
#include "PixelConvert.h"
#include "StopGeneration.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

// escapi keeps the address of this record and writes frames into its buffer.
CaptureParams gCapture{};
bool gOpen = false;
// Counted up by the stop entry points, from any thread, while a grab may be
// waiting on another; a grab takes its ticket as it starts.
StopGeneration gStops;

// A caller's float as a pixel count, truncated toward zero; false when it is
// missing, not finite or outside 0 to INT32_MAX.
bool ToPixelCount(const float* value, int32_t& count)
{
    if (!value || !std::isfinite(*value))
        return false;
    const double truncated = std::trunc(static_cast<double>(*value));
    if (truncated < 0.0 || truncated > INT32_MAX)
        return false;
    count = static_cast<int32_t>(truncated);
    return true;
}

void ReleaseBuffer()
{
    std::free(gCapture.buffer);
    gCapture = CaptureParams{};
}

size_t FramePixels()
{
    return static_cast<size_t>(gCapture.width) * static_cast<size_t>(gCapture.height);
}

// No time-out: the grab returns only with a complete frame, or with none
// when the simulation stops meanwhile.
bool WaitForFrame(const StopGeneration::Ticket& grab)
{
    gEscapi.doCapture(0);
    while (gEscapi.isCaptureDone(0) == 0) {
        if (grab.Stopped())
            return false;
    }
    return true;
}

}  // namespace

int OpenWebcam(const float* width, const float* height)
{
    if (gOpen)
        return -1;
    // A buffer that an Olven_Open left behind is replaced here, not leaked;
    // a failed open keeps nothing.
    ReleaseBuffer();
    int32_t w = 0;
    int32_t h = 0;
    if (!ToPixelCount(width, w) || !ToPixelCount(height, h))
        return -1;
    // calloc refuses a size that overflows. Zeroed words make a frame that
    // the capture never filled read as black rather than as stale memory;
    // one word at least, so that a 0 x 0 capture still has a buffer.
    const size_t words = static_cast<size_t>(w) * static_cast<size_t>(h);
    void* buffer = std::calloc(words > 0 ? words : 1, sizeof(uint32_t));
    if (!buffer)
        return -1;
    gCapture = CaptureParams{static_cast<uint32_t*>(buffer), w, h};

    if (LoadCaptureLibrary() <= 0) {
        ReleaseBuffer();
        return -1;
    }
    gOpen = true;
    // A camera that is still waking up may refuse the first set-up.
    if (gEscapi.initCapture(0, &gCapture) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gEscapi.initCapture(0, &gCapture);
    }
    return 0;
}

int GrabWebcam(int operation, float* output1, float* output2, float* output3)
{
    const StopGeneration::Ticket grab = gStops.Begin();
    const bool threePlanes = operation == WebcamGrabRGB || operation == WebcamGrabRGBScaled;
    if (!gOpen || !output1 || (threePlanes && (!output2 || !output3)))
        return -1;
    if (!WaitForFrame(grab))
        return -1;
    const size_t count = FramePixels();
    switch (operation) {
    case WebcamGrabSum:
        PixelsToSum(gCapture.buffer, count, output1);
        break;
    case WebcamGrabRGB:
        PixelsToChannels(gCapture.buffer, count, 1.0f, output1, output2, output3);
        break;
    case WebcamGrabGrey:
        PixelsToGrey(gCapture.buffer, count, output1);
        break;
    case WebcamGrabRGBScaled:
        PixelsToChannels(gCapture.buffer, count, static_cast<float>(kChannelScale), output1,
                         output2, output3);
        break;
    default:
        break;
    }
    return -1;
}

void StopWebcamWaits()
{
    gStops.Stop();
}

void ForgetWebcam()
{
    gOpen = false;
}

void CloseWebcam()
{
    if (!gOpen)
        return;
    ReleaseBuffer();
    gOpen = false;
}
