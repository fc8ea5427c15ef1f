// cSimulatorThread - the worker of one Run or Run To.
//
// The worker is handed what a run needs and nothing of the windows: the
// simulation whose core it drives, the GUI thread's run host, and a way to
// post a call to the GUI thread. It runs the model's run loop; every window
// effect the loop asks for is carried to the GUI thread through a request
// channel while the worker waits, and its end reaches the GUI thread as the
// posted end notice. Only the GUI thread creates, ends and deletes it.
#ifndef OLVEN_SIMULATOR_SIMULATORTHREAD_H
#define OLVEN_SIMULATOR_SIMULATORTHREAD_H

#include "GuiRequestChannel.h"
#include "MarshalledRunHost.h"
#include "RunLoop.h"

#include <wx/thread.h>

#include <functional>
#include <memory>

class cSimulation;

// Queues a call on the GUI thread's event loop. Calls still queued when the
// receiver goes away are dropped.
using cGuiPost = std::function<void(std::function<void()>)>;

class cSimulatorThread : public wxThreadHelper {
public:
    // endNotice is posted to the GUI thread when the worker has finished.
    cSimulatorThread(cSimulation& sim, cRunHost& guiHost, cGuiPost post, std::function<void()> endNotice);
    // Only after End (or when the thread never started).
    ~cSimulatorThread() override;

    // Creates the joinable thread, starts it and gives it the priority
    // (0 to 100); a priority the system refuses leaves the default one.
    void Start(int priority);

    // Stops the loop after the instruction in progress, releases the worker
    // from a request the GUI thread has not carried out, and waits until the
    // thread has returned. Calling it again does nothing.
    void End();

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
    bool bJoined = false;
};

#endif
