// cGuiRequestChannel - hands one request at a time from the worker thread to
// the GUI thread and lets the worker wait until it has been carried out.
//
// Ending a worker must never wait on a request: the GUI thread may itself be
// inside that request (a modal box runs a nested event loop in which Stop can
// be pressed). Cancel therefore drops a request that has not begun, releases
// a worker that waits on one that has, and makes every later Call return at
// once.
#ifndef OLVEN_SIMULATOR_GUIREQUESTCHANNEL_H
#define OLVEN_SIMULATOR_GUIREQUESTCHANNEL_H

#include <condition_variable>
#include <functional>
#include <mutex>

class cGuiRequestChannel {
public:
    // wakeGui is called on the worker after a request is posted; it must make
    // the GUI thread call ServePending (for instance through CallAfter) while
    // this channel still exists.
    explicit cGuiRequestChannel(std::function<void()> wakeGui);

    // Worker: runs request on the GUI thread and waits. False when the
    // channel was cancelled before the request could finish.
    bool Call(std::function<void()> request);

    // GUI thread: carries out the request that waits, if any.
    void ServePending();

    // GUI thread, while ending the worker.
    void Cancel();

    // GUI thread: a request is being carried out and the worker waits for
    // it, so the core is not running. (Only the GUI thread writes
    // bCancelled, so it may read it without the lock.)
    bool IsServing() const { return bServing && !bCancelled; }

private:
    std::function<void()> fnWakeGui;
    std::mutex mLock;
    std::condition_variable cvDone;
    std::function<void()> fnPending;
    bool bDone = false;
    bool bCancelled = false;
    bool bServing = false; // GUI thread only
};

#endif
