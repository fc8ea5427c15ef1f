/*
 * Passes one request at a time from the worker to the GUI thread under mLock. Call stores the
 * request and wakes the GUI. ServePending takes the request out, runs it without the lock and sets
 * bDone. Cancel drops any stored request and sets bCancelled. Both ServePending and Cancel wake
 * the worker through cvDone.
 */
#include "GuiRequestChannel.h"

#include <utility>

cGuiRequestChannel::cGuiRequestChannel(std::function<void()> wakeGui) : fnWakeGui(std::move(wakeGui))
{
}

bool cGuiRequestChannel::Call(std::function<void()> request)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (bCancelled) {
            return false;
        }
        fnPending = std::move(request);
        bDone = false;
    }
    fnWakeGui();
    std::unique_lock<std::mutex> lock(mLock);
    cvDone.wait(lock, [this] { return bDone || bCancelled; });
    // After a cancel that arrives mid-request, bDone stays false, so Call returns false without
    // waiting for the request to end.
    return bDone;
}

void cGuiRequestChannel::ServePending()
{
    std::function<void()> request;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!fnPending) {
            return;
        }
        request = std::move(fnPending);
        fnPending = nullptr;
    }
    bServing = true;
    // Runs without the lock, so a Cancel issued from the nested event loop inside the request can
    // still take it.
    request();
    bServing = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        bDone = true;
    }
    cvDone.notify_all();
}

void cGuiRequestChannel::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        bCancelled = true;
        fnPending = nullptr;
    }
    cvDone.notify_all();
}
