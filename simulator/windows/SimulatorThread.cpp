#include "SimulatorThread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

cSimulatorThread::cSimulatorThread(eWorkerJob job, cSimulation& sim, cRunHost& guiHost, cGuiPost post,
                                   std::function<void()> endNotice)
    : eJob(job), fnPost(std::move(post)), fnEndNotice(std::move(endNotice)),
      pChannel(std::make_shared<cGuiRequestChannel>([this] { AnnounceRequest(); })), host(*pChannel, guiHost),
      loop(sim, host)
{
}

cSimulatorThread::~cSimulatorThread()
{
    End();
}

void cSimulatorThread::AnnounceRequest()
{
    // The posted call keeps the channel alive until it has served the
    // request, whatever happens to this object meanwhile; it finds nothing
    // to do when AwaitProgress's caller has served the request first.
    std::shared_ptr<cGuiRequestChannel> channel = pChannel;
    fnPost([channel] { channel->ServePending(); });
    {
        std::lock_guard<std::mutex> lock(mFinished);
        bRequestAnnounced = true;
    }
    cvFinished.notify_all();
}

void cSimulatorThread::Start(eRunPriority priority)
{
    ePriority = priority;
    if (CreateThread(wxTHREAD_JOINABLE) != wxTHREAD_NO_ERROR) {
        // Without a thread the job ends at once, as one that found nothing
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

eWorkerProgress cSimulatorThread::AwaitProgress(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mFinished);
    cvFinished.wait_until(lock, deadline, [this] { return bFinished || bRequestAnnounced; });
    if (bFinished) {
        return eWorkerProgress::Finished;
    }
    if (bRequestAnnounced) {
        bRequestAnnounced = false;
        return eWorkerProgress::Request;
    }
    return eWorkerProgress::Busy;
}

void cSimulatorThread::ServeRequest()
{
    // Held here, since the request may delete this object.
    std::shared_ptr<cGuiRequestChannel> channel = pChannel;
    channel->ServePending();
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
    std::unique_lock<std::mutex> lock(mFinished);
    auto finished = [this] { return bFinished; };
    // The stop is enough for a worker between two instructions. One that
    // waits inside a module call learns it from the modules, told only when
    // the worker has not returned by itself, so that a core hears it from
    // this thread only while its worker is stuck; and told again and again,
    // since the instruction under way may enter a wait after a release.
    if (!cvFinished.wait_for(lock, kReleaseGrace, finished)) {
        const Clock::time_point giveUp = Clock::now() + kEndBound;
        do {
            lock.unlock();
            loop.ReleaseWaitingModules();
            lock.lock();
        } while (!cvFinished.wait_until(lock, std::min(Clock::now() + kReleaseInterval, giveUp), finished) &&
                 Clock::now() < giveUp);
        if (!bFinished) {
            if (!tRelease.IsRunning()) {
                tRelease.Start(static_cast<int>(kReleaseInterval.count()));
            }
            return false;
        }
    }
    lock.unlock();
    tRelease.Stop();
    GetThread()->Wait();
    bJoined = true;
    return true;
}

void cSimulatorThread::cReleaseTimer::Notify()
{
    if (rWorker.HasFinished()) {
        Stop();
        return;
    }
    rWorker.loop.ReleaseWaitingModules();
}

wxThread::ExitCode cSimulatorThread::Entry()
{
    ApplyRunPriority(ePriority);
    nWorkerTid = static_cast<long>(syscall(SYS_gettid));
    switch (eJob) {
    case eWorkerJob::Run:
        loop.Run();
        break;
    case eWorkerJob::Step:
        loop.Step();
        break;
    case eWorkerJob::WalkTick:
        loop.WalkTick();
        break;
    }
    {
        std::lock_guard<std::mutex> lock(mFinished);
        bFinished = true;
    }
    cvFinished.notify_all();
    fnPost(fnEndNotice);
    return nullptr;
}
