// The run-control tools. Every job that drives the core (a Run or Run To, a
// Step, a tick of a walk) is carried out by a cSimulatorThread, so that an
// instruction that does not return never holds the GUI thread. A Step or
// tick that returns at once is finished inside its handler, as if the GUI
// thread had done it; one that does not is finished by the worker's end
// notice. Stop, closing and every tool that must not race a worker end it
// through EndRun; the other run tools leave a Step or tick in progress
// alone.
#include "SimulatorFrame.h"

#include "CodeDisplay.h"
#include "Instruction.h"
#include "RunLoop.h"
#include "RunSession.h"
#include "SimulatorThread.h"
#include "Stepping.h"

#include "CoreInterface.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>

namespace {

const char kStatusFinished[] = "Simulating: FINISHED";
const char kStatusBreakpoint[] = "Simulating: BREAKPOINT!";

void ShowRunToError(const char* text)
{
    wxMessageDialog box(nullptr, text, "Error!", wxOK | wxICON_INFORMATION | wxDIALOG_NO_PARENT);
    box.ShowModal();
}

} // namespace

bool cSimulatorFrame::IsStepping() const
{
    return IsRunning() && pRunThread->Job() != eWorkerJob::Run;
}

bool cSimulatorFrame::IsWalking() const
{
    return (pWalkTimer != nullptr && pWalkTimer->IsRunning()) ||
        (IsRunning() && pRunThread->Job() == eWorkerJob::WalkTick);
}

void cSimulatorFrame::OnStep(wxCommandEvent&)
{
    SettleFinishedWorker();
    if (!ReadyForRunTool()) {
        return;
    }
    if (IsRunning() && !EndRun()) {
        return;
    }
    // A step leaves walking, as it leaves running.
    pWalkTimer->Stop();
    if (IsProgramEnded(sim)) {
        wxBell();
        ShowStatus(kStatusFinished);
        return;
    }
    ShowStatus("Simulating: STEPPING...");
    swStep.Start();
    StartWorker(eWorkerJob::Step);
    AwaitQuickWorker();
}

void cSimulatorFrame::FinishStep()
{
    long elapsed = swStep.Time();
    if (elapsed != 0) {
        SetStatusText(wxString::Format("Last instruction took approximately %d ms", static_cast<int>(elapsed)));
    } else {
        ShowStatus("Last instruction took < 0 ms");
    }
    FullRedraw();
    UpdateVariableGrid();
}

void cSimulatorFrame::OnWalk(wxCommandEvent&)
{
    SettleFinishedWorker();
    if (!ReadyForRunTool()) {
        return;
    }
    if (IsRunning() && !EndRun()) {
        return;
    }
    pWalkTimer->Start(nWalkInterval, wxTIMER_CONTINUOUS);
}

void cSimulatorFrame::OnWalkTimer(wxTimerEvent&)
{
    // The timer is stopped whenever a worker starts; a tick queued before
    // that finds the worker and leaves it alone.
    if (!sim.IsLoaded() || IsRunning()) {
        return;
    }
    if (IsProgramEnded(sim)) {
        wxBell();
        ShowStatus(kStatusFinished);
        pWalkTimer->Stop();
        return;
    }
    ShowStatus("Simulating: WALKING...");
    // Stopped while the tick works, so that a box it shows cannot let the
    // next tick in; restarted afterwards, so the interval runs from the end
    // of this tick's work.
    pWalkTimer->Stop();
    StartWorker(eWorkerJob::WalkTick);
    AwaitQuickWorker();
}

void cSimulatorFrame::FinishWalkTick(bool stops)
{
    if (!stops) {
        pWalkTimer->Start(nWalkInterval, wxTIMER_CONTINUOUS);
    } else {
        ShowStatus(kStatusBreakpoint);
        wxBell();
    }
}

void cSimulatorFrame::ShowWalkedInstruction()
{
    FullRedraw();
    UpdateVariableGrid();
}

void cSimulatorFrame::OnRun(wxCommandEvent&)
{
    SettleFinishedWorker();
    if (!ReadyForRunTool()) {
        return;
    }
    pWalkTimer->Stop();
    StartRun();
}

void cSimulatorFrame::StartRun()
{
    if (IsRunning() || !BeginRun(sim)) {
        return;
    }
    StartWorker(eWorkerJob::Run);
    ShowStatus("Simulating: RUNNING...");
}

void cSimulatorFrame::StartWorker(eWorkerJob job)
{
    bIdle = false;
    int serial = ++nRunSerial;
    pRunThread = new cSimulatorThread(
        job, sim, *this, [this](std::function<void()> call) { CallAfter(std::move(call)); },
        [this, serial] { OnWorkerEnded(serial); });
    pRunThread->Start(nRunPriority < 50 ? eRunPriority::Lowest : eRunPriority::Highest);
}

void cSimulatorFrame::AwaitQuickWorker()
{
    // No other event is handled meanwhile, as when the GUI thread did the
    // work itself: keys pressed during a quick Step wait their turn. The
    // worker's requests are served here, within the same bound from the
    // start, so that a macro that asks for requests for ever (a `refresh` in
    // a loop) still lets the events in.
    const int serial = nRunSerial;
    const auto deadline = cSimulatorThread::Clock::now() + cSimulatorThread::kQuickBound;
    while (IsRunning() && serial == nRunSerial) {
        switch (pRunThread->AwaitProgress(deadline)) {
        case eWorkerProgress::Finished:
            FinishWorker();
            return;
        case eWorkerProgress::Request:
            pRunThread->ServeRequest();
            break;
        case eWorkerProgress::Busy:
            // Left to the worker: its end notice, or a stop, finishes it.
            return;
        }
    }
}

void cSimulatorFrame::SettleFinishedWorker()
{
    if (IsRunning() && pRunThread->HasFinished()) {
        FinishWorker();
    }
}

bool cSimulatorFrame::ReadyForRunTool() const
{
    return sim.IsLoaded() && !IsStepping();
}

void cSimulatorFrame::FinishWorker()
{
    if (pRunThread->Job() == eWorkerJob::Run || pRunThread->Loop().StopRequested()) {
        // A run, or a Step or tick whose stop could not wait for it.
        EndRun();
        return;
    }
    // The worker has returned: the join is immediate.
    pRunThread->End();
    pRunThread->Loop().CarryOutQueuedCalls(*this);
    eWorkerJob job = pRunThread->Job();
    bool walkStops = pRunThread->Loop().WalkStops();
    delete pRunThread;
    pRunThread = nullptr;
    bIdle = true;
    if (job == eWorkerJob::Step) {
        FinishStep();
    } else {
        FinishWalkTick(walkStops);
    }
}

void cSimulatorFrame::OnRunToLine(wxCommandEvent&)
{
    SettleFinishedWorker();
    if (!ReadyForRunTool()) {
        return;
    }
    pWalkTimer->Stop();
    long row = nRunToRow;
    bool haveRow = bArmRunTo;
    if (bArmRunTo) {
        bArmRunTo = false;
    } else {
        row = pCodeDisplay->GetSelectedRow();
        haveRow = row >= 0;
    }
    if (!haveRow) {
        ShowRunToError("You have not selected a line to run to.");
        return;
    }
    // A row outside the listing shows no text, so it offers no address.
    wxString rowText = pCodeDisplay->GetRowText(row);
    int32_t address = 0;
    switch (RunToAddress(std::string(rowText.To8BitData()), address)) {
    case eRunToRow::NoCode:
        ShowRunToError("You cannot run to that line, there is no code, therefore, no target address");
        return;
    case eRunToRow::Unknown:
        ShowRunToError("An unknown error has occured. The line you have chosen cannot be identified");
        return;
    case eRunToRow::Address:
        break;
    }
    if (IsRunning()) {
        pRunThread->Loop().QueueStopper(address);
    } else {
        sim.pCore->SetPCStopper(address);
    }
    StartRun();
}

void cSimulatorFrame::ArmRunTo(int32_t row)
{
    bArmRunTo = true;
    bRunToOnReload = true;
    nRunToRow = row;
}

void cSimulatorFrame::OnStop(wxCommandEvent&)
{
    if (sim.pCore == nullptr) {
        return;
    }
    pWalkTimer->Stop();
    EndRun();
}

void cSimulatorFrame::OnWorkerEnded(int serial)
{
    // A notice that arrives after another handler has already ended its
    // worker (or from an earlier worker) is ignored.
    if (IsRunning() && serial == nRunSerial) {
        FinishWorker();
    }
}

bool cSimulatorFrame::EndRun()
{
    bool wasRunning = IsRunning();
    if (wasRunning) {
        if (!pRunThread->End()) {
            // A module that ignores the stop holds the worker; the run ends
            // when the module returns, through the worker's end notice.
            return false;
        }
        // The worker is gone; what it had not yet carried out is done here.
        pRunThread->Loop().CarryOutQueuedCalls(*this);
    }
    SetStatusText(wxEmptyString);
    pWalkTimer->Stop();
    if (sim.pCore != nullptr) {
        cRunEnd end = FinishRun(sim);
        if (end.bBreakPoint) {
            ShowStatus(kStatusBreakpoint);
            wxBell();
        }
        if (end.bFinished) {
            ShowStatus(kStatusFinished);
            wxBell();
        }
    }
    FullRedraw();
    // The run may have ended by itself: the grid shows what it computed.
    UpdateVariableGrid();
    if (wasRunning) {
        delete pRunThread;
        pRunThread = nullptr;
        bIdle = true;
    }
    return true;
}

void cSimulatorFrame::EndRunForDestruction()
{
    if (!IsRunning()) {
        return;
    }
    if (!pRunThread->End()) {
        LeaveWithStrandedWorker();
    }
    delete pRunThread;
    pRunThread = nullptr;
    bIdle = true;
}

void cSimulatorFrame::LeaveWithStrandedWorker()
{
    // The worker is inside a module call that does not return. It holds the
    // core and the simulation's records, so none of them can be freed and
    // the core cannot be unloaded: the process ends here, as the user asked.
    std::fflush(nullptr);
    std::_Exit(0);
}

void cSimulatorFrame::OnReset(wxCommandEvent&)
{
    if (sim.pCore == nullptr) {
        return;
    }
    if (IsRunning()) {
        pRunThread->Loop().QueueReset();
        return;
    }
    ResetSimulation(sim);
    ShowReset();
}

void cSimulatorFrame::OnReload(wxCommandEvent&)
{
    if (sCurrentFile.empty()) {
        return;
    }
    LoadSimulation(sCurrentFile);
    if (bRunToOnReload) {
        bArmRunTo = true;
        wxCommandEvent runTo(wxEVT_TOOL, kToolRunTo);
        OnRunToLine(runTo);
    }
}

void cSimulatorFrame::OnOpen(wxCommandEvent&)
{
    wxFileDialog dialog(this, "Open OLVEN Simulation...", "/", wxEmptyString, "OLVEN Simulations (*.olven)|*.olven",
                        wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    LoadFile(std::string(dialog.GetPath().fn_str()));
}

void cSimulatorFrame::OnClose(wxCloseEvent& event)
{
    if (!EndRun()) {
        LeaveWithStrandedWorker();
    }
    UnloadSimulation(false);
    DestroyPanels();
    event.Skip();
}
