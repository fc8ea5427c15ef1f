#include "WaitModule.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex gLock;
std::condition_variable gChanged;
bool gStopped = false;  // until the next Olven_StartThreadRun
bool gReleased = false; // until the next Olven_Open
int gWaiting = 0;

void Stop()
{
    std::lock_guard<std::mutex> lock(gLock);
    gStopped = true;
    gChanged.notify_all();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int Olven_Open()
{
    std::lock_guard<std::mutex> lock(gLock);
    gReleased = false;
    return 0;
}

__attribute__((visibility("default"))) int Olven_Close()
{
    return 0;
}

__attribute__((visibility("default"))) int Olven_Do(int operation, void*, void*, void*, void*)
{
    std::unique_lock<std::mutex> lock(gLock);
    ++gWaiting;
    gChanged.notify_all();
    gChanged.wait(lock, [operation] { return operation == kWaitUntilStopped ? gStopped : gReleased; });
    --gWaiting;
    return 0;
}

__attribute__((visibility("default"))) void Olven_StartSimRun() {}

__attribute__((visibility("default"))) void Olven_StopSimRun()
{
    Stop();
}

__attribute__((visibility("default"))) void Olven_StartThreadRun()
{
    std::lock_guard<std::mutex> lock(gLock);
    gStopped = false;
}

__attribute__((visibility("default"))) void Olven_StopThreadRun()
{
    Stop();
}

__attribute__((visibility("default"))) int WaitModule_Waiting()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gWaiting;
}

__attribute__((visibility("default"))) void WaitModule_Release()
{
    std::lock_guard<std::mutex> lock(gLock);
    gReleased = true;
    gChanged.notify_all();
}
}
