#include "SimulatorThread.h"

#include <wx/log.h>

#include <utility>

namespace {

// The worker wakes the GUI thread with a posted call; the call keeps the
// channel alive until it has served the request, whatever happens to the
// thread object meanwhile.
std::shared_ptr<cGuiRequestChannel> NewChannel(const cGuiPost& post)
{
    auto self = std::make_shared<std::weak_ptr<cGuiRequestChannel>>();
    auto channel = std::make_shared<cGuiRequestChannel>([post, self] {
        if (std::shared_ptr<cGuiRequestChannel> pending = self->lock()) {
            post([pending] { pending->ServePending(); });
        }
    });
    *self = channel;
    return channel;
}

} // namespace

cSimulatorThread::cSimulatorThread(cSimulation& sim, cRunHost& guiHost, cGuiPost post,
                                   std::function<void()> endNotice)
    : fnPost(std::move(post)), fnEndNotice(std::move(endNotice)), pChannel(NewChannel(fnPost)),
      host(*pChannel, guiHost), loop(sim, host)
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
        fnPost(fnEndNotice);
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
    fnPost(fnEndNotice);
    return nullptr;
}
