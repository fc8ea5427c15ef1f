#include "SimulatorThread.h"

#include <sys/syscall.h>
#include <unistd.h>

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

void cSimulatorThread::Start(eRunPriority priority)
{
    ePriority = priority;
    if (CreateThread(wxTHREAD_JOINABLE) != wxTHREAD_NO_ERROR) {
        // Without a thread the run ends at once, as one that found nothing
        // to do.
        bJoined = true;
        {
            std::lock_guard<std::mutex> lock(mFinished);
            bFinished = true;
        }
        fnPost(fnEndNotice);
        return;
    }
    bStarted = true;
    GetThread()->Run();
}

bool cSimulatorThread::HasFinished()
{
    std::lock_guard<std::mutex> lock(mFinished);
    return bFinished;
}

bool cSimulatorThread::End()
{
    if (bJoined) {
        return true;
    }
    loop.RequestStop();
    pChannel->Cancel();
    if (!bStarted) {
        bJoined = true;
        return true;
    }
    if (!bModulesReleased) {
        // The stop is enough for a worker between two instructions; one
        // waiting inside a module call learns it from the module.
        bModulesReleased = true;
        loop.ReleaseWaitingModules();
    }
    {
        std::unique_lock<std::mutex> lock(mFinished);
        if (!cvFinished.wait_for(lock, kEndBound, [this] { return bFinished; })) {
            return false;
        }
    }
    GetThread()->Wait();
    bJoined = true;
    return true;
}

wxThread::ExitCode cSimulatorThread::Entry()
{
    ApplyRunPriority(ePriority);
    nWorkerTid = static_cast<long>(syscall(SYS_gettid));
    loop.Run();
    {
        std::lock_guard<std::mutex> lock(mFinished);
        bFinished = true;
    }
    cvFinished.notify_all();
    fnPost(fnEndNotice);
    return nullptr;
}
