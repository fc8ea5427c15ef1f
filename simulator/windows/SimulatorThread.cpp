#include "SimulatorThread.h"

#include "SimulatorFrame.h"

#include <wx/log.h>

namespace {

// The worker wakes the GUI thread with a call queued on the frame; the call
// keeps the channel alive until it has served the request, whatever happens
// to the thread object meanwhile.
std::shared_ptr<cGuiRequestChannel> NewChannel(cSimulatorFrame* frame)
{
    auto self = std::make_shared<std::weak_ptr<cGuiRequestChannel>>();
    auto channel = std::make_shared<cGuiRequestChannel>([frame, self] {
        if (std::shared_ptr<cGuiRequestChannel> pending = self->lock()) {
            frame->CallAfter([pending] { pending->ServePending(); });
        }
    });
    *self = channel;
    return channel;
}

} // namespace

cSimulatorThread::cSimulatorThread(cSimulatorFrame* frame, int serial)
    : pFrame(frame), pChannel(NewChannel(frame)), host(*pChannel, *frame), loop(*frame, host),
      nSerial(serial)
{
}

cSimulatorThread::~cSimulatorThread()
{
    End();
}

void cSimulatorThread::Start(int priority)
{
    if (CreateThread(wxTHREAD_JOINABLE) != wxTHREAD_NO_ERROR) {
        // Without a thread the run ends at once, as one that found nothing
        // to do.
        bJoined = true;
        int serial = nSerial;
        cSimulatorFrame* frame = pFrame;
        frame->CallAfter([frame, serial] { frame->OnWorkerEnded(serial); });
        return;
    }
    GetThread()->Run();
    // Raising a thread above the default needs privileges a user rarely
    // has; the system's refusal is not worth a message.
    wxLogNull quiet;
    GetThread()->SetPriority(static_cast<unsigned int>(priority));
}

void cSimulatorThread::End()
{
    if (bJoined) {
        return;
    }
    bJoined = true;
    loop.RequestStop();
    pChannel->Cancel();
    if (GetThread() != nullptr) {
        GetThread()->Wait();
    }
}

wxThread::ExitCode cSimulatorThread::Entry()
{
    loop.Run();
    int serial = nSerial;
    cSimulatorFrame* frame = pFrame;
    frame->CallAfter([frame, serial] { frame->OnWorkerEnded(serial); });
    return nullptr;
}
