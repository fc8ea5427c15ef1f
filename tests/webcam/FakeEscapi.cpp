/*
 * Implements the capture library's C entry points over one global FakeEscapiState, so a test can
 * set the answers and read back what the plug-in asked for. The library's entry points append
 * their name and arguments to gState.calls, and FakeEscapiControl hands the test a pointer to that
 * same state. doCapture arms pendingPolls from pollsBeforeDone, and isCaptureDone counts it down.
 * The poll that first reports done copies frame into the buffer named by the last initCapture's
 * params. Polls are also counted in an atomic, so a thread other than the grabbing one can follow
 * the wait.
 */
#include "FakeEscapi.h"

#include <atomic>

// extern "C" keeps the names unmangled and default visibility exports them, so dlsym finds each
// one by its plain name.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FakeEscapiState gState;
std::atomic<long> gPolls{0};

void Record(std::string call)
{
    gState.calls.push_back(std::move(call));
}

void DeliverFrame()
{
    CaptureParams* params = gState.params;
    if (!params || !params->buffer)
        return;
    const size_t count = static_cast<size_t>(params->width) * static_cast<size_t>(params->height);
    // Words repeat over the frame by k % size, so a one-word frame fills every pixel with that
    // word. The pixel count width x height is taken in size_t.
    for (size_t k = 0; k < count; ++k)
        params->buffer[k] = gState.frame.empty() ? 0 : gState.frame[k % gState.frame.size()];
}

}  // namespace

FAKE_EXPORT FakeEscapiState* FakeEscapiControl()
{
    return &gState;
}

FAKE_EXPORT long FakeEscapiPolls()
{
    return gPolls.load();
}

FAKE_EXPORT int countCaptureDevices(void)
{
    Record("countCaptureDevices");
    return gState.devices;
}

FAKE_EXPORT int initCapture(int device, CaptureParams* params)
{
    Record("initCapture(" + std::to_string(device) + ", " + std::to_string(params->width) + "x" +
           std::to_string(params->height) + ")");
    gState.params = params;
    // params is kept even when the call is made to fail, so a test can still see the size that was
    // asked for.
    if (gState.initFailures > 0) {
        --gState.initFailures;
        return 0;
    }
    return 1;
}

FAKE_EXPORT void deinitCapture(int device)
{
    Record("deinitCapture(" + std::to_string(device) + ")");
}

FAKE_EXPORT void doCapture(int device)
{
    Record("doCapture(" + std::to_string(device) + ")");
    // onCapture runs before the poll counter is armed.
    if (gState.onCapture)
        gState.onCapture();
    gState.pendingPolls = gState.pollsBeforeDone;
}

FAKE_EXPORT int isCaptureDone(int device)
{
    // Counted before any early return, and kept atomic because a test reads it from another thread
    // while a grab polls here.
    ++gPolls;
    // A grab that waits long would otherwise fill the record without end.
    constexpr size_t kMaxRecordedCalls = 10000;
    if (gState.calls.size() < kMaxRecordedCalls)
        Record("isCaptureDone(" + std::to_string(device) + ")");
    // Counts down the answers of 0 that doCapture armed.
    if (gState.pendingPolls > 0) {
        --gState.pendingPolls;
        return 0;
    }
    // Only the poll that finds the count at exactly 0 delivers. The -1 set afterwards makes later
    // polls, and polls with no doCapture before them, answer done without writing again.
    if (gState.pendingPolls == 0)
        DeliverFrame();
    gState.pendingPolls = -1;
    return 1;
}

FAKE_EXPORT void initCOM(void)
{
    Record("initCOM");
}

#ifndef FAKE_ESCAPI_WITHOUT_DEVICE_NAME
FAKE_EXPORT void getCaptureDeviceName(int device, char* name, int length)
{
    Record("getCaptureDeviceName(" + std::to_string(device) + ")");
    // With a null name or no room, nothing is written; otherwise the name is the empty string.
    if (name && length > 0)
        name[0] = '\0';
}
#endif

FAKE_EXPORT int ESCAPIDLLVersion(void)
{
    Record("ESCAPIDLLVersion");
    return gState.version;
}
