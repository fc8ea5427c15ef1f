// The seven entry points that a simulation core calls.
#include "Webcam.h"

#define OLVEN_EXPORT extern "C" __attribute__((visibility("default")))

OLVEN_EXPORT int Olven_Open()
{
    ForgetWebcam();
    return 0;
}

OLVEN_EXPORT int Olven_Close()
{
    CloseWebcam();
    return 0;
}

OLVEN_EXPORT int Olven_Do(int operation, void* argument1, void* argument2, void* argument3,
                          void* /*argument4*/)
{
    switch (operation) {
    case WebcamOpen:
        return OpenWebcam(static_cast<const float*>(argument1), static_cast<const float*>(argument2));
    case WebcamGrabSum:
    case WebcamGrabRGB:
    case WebcamGrabGrey:
    case WebcamGrabRGBScaled:
        return GrabWebcam(operation, static_cast<float*>(argument1), static_cast<float*>(argument2),
                          static_cast<float*>(argument3));
    default:
        return -1;
    }
}

// A stop may come from another thread while a grab waits for its frame; it
// ends that wait and nothing later, so a start has nothing to undo.
OLVEN_EXPORT void Olven_StartSimRun()
{
}

OLVEN_EXPORT void Olven_StopSimRun()
{
    StopWebcamWaits();
}

OLVEN_EXPORT void Olven_StartThreadRun()
{
}

OLVEN_EXPORT void Olven_StopThreadRun()
{
    StopWebcamWaits();
}
