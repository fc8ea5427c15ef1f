// cSimulatorThread - the worker of one Run or Run To.
//
// The worker runs the model's run loop; every window effect the loop asks
// for is carried to the GUI thread through a request channel while the
// worker waits, and its end reaches the frame as a notice that carries the
// run's serial number. Only the GUI thread creates, ends and deletes it.
#ifndef OLVEN_SIMULATOR_SIMULATORTHREAD_H
#define OLVEN_SIMULATOR_SIMULATORTHREAD_H

#include "GuiRequestChannel.h"
#include "MarshalledRunHost.h"
#include "RunLoop.h"

#include <wx/thread.h>

#include <memory>

class cSimulatorFrame;

class cSimulatorThread : public wxThreadHelper {
public:
    cSimulatorThread(cSimulatorFrame* frame, int serial);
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
    int Serial() const { return nSerial; }

protected:
    wxThread::ExitCode Entry() override;

private:
    cSimulatorFrame* pFrame;
    // Shared with the wake-up calls queued on the frame, which may still be
    // pending after this object is gone.
    std::shared_ptr<cGuiRequestChannel> pChannel;
    cMarshalledRunHost host;
    cRunLoop loop;
    int nSerial;
    bool bJoined = false;
};

#endif
