// cSimulatorThread - the worker of one Run or Run To, one Step or one tick
// of a walk.
//
// The worker is handed what it needs and nothing of the windows: the
// simulation whose core it drives, the GUI thread's run host, and a way to
// post a call to the GUI thread. It carries out its job with the model's
// cRunLoop; every window effect the loop asks for is carried to the GUI
// thread through a request channel while the worker waits, and its end
// reaches the GUI thread as the posted end notice. Only the GUI thread
// creates, ends and deletes it.
//
// A Step or walk tick usually returns at once: the GUI thread then waits for
// it (AwaitProgress), serving its requests itself, and finishes the step as
// it always did, before any other event is handled. One that has not
// returned after kQuickBound (a module waiting for input, a macro looping for
// ever) is left to the worker: the event loop goes on, and the end notice or
// a stop finishes it.
//
// Ending is bounded: after kReleaseGrace a worker still inside a module call
// is released by telling the modules that the run stops, again every
// kReleaseInterval (the instruction under way may enter a wait after a
// release), and the GUI thread waits for it at most kEndBound more. After
// that the modules are still told at that interval, from the event loop,
// for as long as the stopped worker is out. A module that ignores all this
// keeps the worker (and so the core and the simulation's records) until it
// returns.
#ifndef OLVEN_SIMULATOR_SIMULATORTHREAD_H
#define OLVEN_SIMULATOR_SIMULATORTHREAD_H

#include "GuiRequestChannel.h"
#include "MarshalledRunHost.h"
#include "RunLoop.h"
#include "RunPriority.h"

#include <wx/thread.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class cSimulation;

// What a worker carries out.
enum class eWorkerJob { Run, Step, WalkTick };

// What the GUI thread found while waiting for a worker.
enum class eWorkerProgress {
    Finished, // the worker has left its job
    Request,  // a request may wait for the GUI thread (ServeRequest)
    Busy      // neither, and the wait's time is up
};

// Queues a call on the GUI thread's event loop. Calls still queued when the
// receiver goes away are dropped.
using cGuiPost = std::function<void(std::function<void()>)>;

class cSimulatorThread : public wxThreadHelper {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds kQuickBound{250};
    static constexpr std::chrono::milliseconds kReleaseGrace{50};
    static constexpr std::chrono::milliseconds kReleaseInterval{50};
    static constexpr std::chrono::milliseconds kEndBound{1000};

    // endNotice is posted to the GUI thread when the worker has finished.
    cSimulatorThread(eWorkerJob job, cSimulation& sim, cRunHost& guiHost, cGuiPost post,
                     std::function<void()> endNotice);
    // Only once End has answered true (or the thread never started).
    ~cSimulatorThread() override;

    // Creates the joinable thread and starts it; the worker gives itself the
    // priority first.
    void Start(eRunPriority priority);

    eWorkerJob Job() const { return eJob; }

    // Stops the loop after the instruction in progress and releases the
    // worker from a request the GUI thread has not carried out; when the
    // thread has not returned within kReleaseGrace, tells the modules that
    // the run stops (StopModulesThreadRun, from this thread) every
    // kReleaseInterval for at most kEndBound. False when it has not
    // returned: the stop stays requested, the modules go on being told from
    // the event loop until it returns, and End may be called again later.
    // Once true, calling it again does nothing.
    bool End();

    // GUI thread: waits until the worker has finished or has asked for a
    // request, or until the deadline.
    eWorkerProgress AwaitProgress(Clock::time_point deadline);

    // GUI thread: carries out the request that waits, if any. The request
    // may run handlers that end and delete this object (a box's event loop):
    // the caller must check that it is still the current worker before
    // using it again.
    void ServeRequest();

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
    // Tells the modules, on the GUI thread at every tick, that the run stops,
    // while a stopped worker that End gave up waiting for is still out.
    class cReleaseTimer : public wxTimer {
    public:
        explicit cReleaseTimer(cSimulatorThread& worker) : rWorker(worker) {}
        void Notify() override;

    private:
        cSimulatorThread& rWorker;
    };

    // Worker: a request waits for the GUI thread; posts it and wakes an
    // AwaitProgress.
    void AnnounceRequest();

    const eWorkerJob eJob;
    cGuiPost fnPost;
    std::function<void()> fnEndNotice;
    // Shared with the wake-up calls posted to the GUI thread, which may still
    // be pending after this object is gone. Its own wake-up (AnnounceRequest)
    // captures this object all the same: only the worker calls it, with each
    // request, and the worker is joined before the object goes.
    std::shared_ptr<cGuiRequestChannel> pChannel;
    cMarshalledRunHost host;
    cRunLoop loop;
    eRunPriority ePriority = eRunPriority::Highest;
    std::atomic<long> nWorkerTid{0};
    // Guards bFinished and bRequestAnnounced; the GUI thread waits on
    // cvFinished for either.
    std::mutex mFinished;
    std::condition_variable cvFinished;
    // Set by the worker as its last act on the job; read by the GUI thread.
    bool bFinished = false;
    // Set by the worker with each request, cleared by the GUI thread in
    // AwaitProgress when it reports Request.
    bool bRequestAnnounced = false;
    // GUI thread only.
    bool bStarted = false;
    bool bJoined = false;
    cReleaseTimer tRelease{*this};
};

#endif
