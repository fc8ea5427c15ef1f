// cSimulatorThread - the worker of one Run or Run To.
//
// The worker is handed what a run needs and nothing of the windows: the
// simulation whose core it drives, the GUI thread's run host, and a way to
// post a call to the GUI thread. It runs the model's run loop; every window
// effect the loop asks for is carried to the GUI thread through a request
// channel while the worker waits, and its end reaches the GUI thread as the
// posted end notice. Only the GUI thread creates, ends and deletes it.
//
// Ending is bounded: a worker inside a module call that waits for input is
// released by telling the modules that the run stops, and the GUI thread
// waits for it at most kEndBound. A module that ignores this keeps the
// worker (and so the core and the simulation's records) until it returns.
#ifndef OLVEN_SIMULATOR_SIMULATORTHREAD_H
#define OLVEN_SIMULATOR_SIMULATORTHREAD_H

#include "GuiRequestChannel.h"
#include "MarshalledRunHost.h"
#include "RunLoop.h"
#include "RunPriority.h"

#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class cSimulation;

// Queues a call on the GUI thread's event loop. Calls still queued when the
// receiver goes away are dropped.
using cGuiPost = std::function<void(std::function<void()>)>;

class cSimulatorThread : public wxThreadHelper {
public:
    static constexpr std::chrono::milliseconds kEndBound{1000};

    // endNotice is posted to the GUI thread when the worker has finished.
    cSimulatorThread(cSimulation& sim, cRunHost& guiHost, cGuiPost post, std::function<void()> endNotice);
    // Only once End has answered true (or the thread never started).
    ~cSimulatorThread() override;

    // Creates the joinable thread and starts it; the worker gives itself the
    // priority first.
    void Start(eRunPriority priority);

    // Stops the loop after the instruction in progress, releases the worker
    // from a request the GUI thread has not carried out and from a module
    // that waits, and waits at most kEndBound until the thread has returned.
    // False when it has not: the stop stays requested, and End may be called
    // again later. Once true, calling it again does nothing.
    bool End();

    // GUI thread: the worker has left its loop and posted (or is posting) its
    // end notice.
    bool HasFinished();

    // GUI thread: the core is not running on the worker now, because the
    // thread has ended or waits for a request that the GUI thread is carrying
    // out.
    bool CoreAtRest() const { return bJoined || pChannel->IsServing(); }

    // The worker's system thread id once it has set its priority; 0 before.
    long WorkerThreadId() const { return nWorkerTid; }

    cRunLoop& Loop() { return loop; }

protected:
    wxThread::ExitCode Entry() override;

private:
    cGuiPost fnPost;
    std::function<void()> fnEndNotice;
    // Shared with the wake-up calls posted to the GUI thread, which may still
    // be pending after this object is gone.
    std::shared_ptr<cGuiRequestChannel> pChannel;
    cMarshalledRunHost host;
    cRunLoop loop;
    eRunPriority ePriority = eRunPriority::Highest;
    std::atomic<long> nWorkerTid{0};
    // Set by the worker as its last act on the run; the GUI thread waits on it.
    std::mutex mFinished;
    std::condition_variable cvFinished;
    bool bFinished = false;
    // GUI thread only.
    bool bStarted = false;
    bool bModulesReleased = false;
    bool bJoined = false;
};

#endif
