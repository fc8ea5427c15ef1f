/*
 * A test plug-in whose Olven_Do blocks on one mutex and condition variable until a stop, a release
 * or a let arrives. Olven_StopSimRun and Olven_StopThreadRun bump a stop counter, Olven_Open
 * clears the release and let flags, and the WaitModule_ functions read the counters or set the
 * flags for the tests. Every change wakes all waiters, and each rechecks its own condition. A wait
 * that outlasts kEvidenceBound aborts the program.
 */
#include "WaitModule.h"

#include "support/WaitFor.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex gLock;
std::condition_variable gChanged;
unsigned gStops = 0;    // stops so far: a stop ends the calls that wait then
bool gReleased = false; // until the next Olven_Open
bool gLet = false;      // until a held call goes on
int gWaiting = 0;
int gHolding = 0;
int gThreadStops = 0;   // Olven_StopThreadRun calls so far

// A counter rather than a flag: each waiting call compares it with the value it saw on entry, so a
// stop from before the call never ends it.
void Stop()
{
    std::lock_guard<std::mutex> lock(gLock);
    ++gStops;
    gChanged.notify_all();
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int Olven_Open()
{
    std::lock_guard<std::mutex> lock(gLock);
    gReleased = false;
    gLet = false;
    return 0;
}

__attribute__((visibility("default"))) int Olven_Close()
{
    return 0;
}

__attribute__((visibility("default"))) int Olven_Do(int operation, void*, void*, void*, void*)
{
    std::unique_lock<std::mutex> lock(gLock);
    if (operation == kWaitAfterHold) {
        ++gHolding;
        gChanged.notify_all();
        // Only one held call goes on per Let: the first to wake clears gLet, and the others find
        // it false and wait on.
        gChanged.wait(lock, [] { return gLet; });
        gLet = false;
        --gHolding;
        operation = kWaitUntilStopped;
    }
    ++gWaiting;
    gChanged.notify_all();
    // Taken after the hold, so stops that came while holding do not count.
    const unsigned stopsBefore = gStops;
    // A stop or release that never comes would hang the test program; the
    // worker waiting here can then be neither joined nor left, so the
    // program ends with a message.
    if (!gChanged.wait_for(lock, kEvidenceBound, [operation, stopsBefore] {
            return operation == kWaitUntilStopped ? gStops != stopsBefore : gReleased;
        })) {
        std::fprintf(stderr, "wait module: no %s within %lld ms\n",
                     operation == kWaitUntilStopped ? "stop" : "release",
                     static_cast<long long>(kEvidenceBound.count()));
        std::abort();
    }
    --gWaiting;
    return 0;
}

__attribute__((visibility("default"))) void Olven_StartSimRun() {}

__attribute__((visibility("default"))) void Olven_StopSimRun()
{
    Stop();
}

__attribute__((visibility("default"))) void Olven_StartThreadRun() {}

__attribute__((visibility("default"))) void Olven_StopThreadRun()
{
    {
        std::lock_guard<std::mutex> lock(gLock);
        ++gThreadStops;
    }
    // Outside the lock above, because Stop takes gLock itself and the mutex is not recursive.
    Stop();
}

__attribute__((visibility("default"))) int WaitModule_ThreadStops()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gThreadStops;
}

__attribute__((visibility("default"))) bool WaitModule_AwaitThreadStops(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(gLock);
    return gChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [count] { return gThreadStops >= count; });
}

__attribute__((visibility("default"))) int WaitModule_Holding()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gHolding;
}

__attribute__((visibility("default"))) void WaitModule_Let()
{
    std::lock_guard<std::mutex> lock(gLock);
    gLet = true;
    gChanged.notify_all();
}

__attribute__((visibility("default"))) int WaitModule_Waiting()
{
    std::lock_guard<std::mutex> lock(gLock);
    return gWaiting;
}

__attribute__((visibility("default"))) void WaitModule_Release()
{
    std::lock_guard<std::mutex> lock(gLock);
    // Stays set until the next Olven_Open, so a kWaitUntilReleased call made after a release
    // returns at once.
    gReleased = true;
    gChanged.notify_all();
}
}
