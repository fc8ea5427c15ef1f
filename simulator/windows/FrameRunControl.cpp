// The run-control tools: Step and Walk drive the core on the GUI thread,
// Run and Run To hand it to a cSimulatorThread; Stop, the worker's end
// notice and every tool that must not race a worker end it through EndRun.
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

bool cSimulatorFrame::IsWalking() const
{
    return pWalkTimer != nullptr && pWalkTimer->IsRunning();
}

void cSimulatorFrame::OnStep(wxCommandEvent&)
{
    if (!sim.IsLoaded()) {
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
    StepInstructions(sim, *this);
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
    if (!sim.IsLoaded()) {
        return;
    }
    if (IsRunning() && !EndRun()) {
        return;
    }
    pWalkTimer->Start(nWalkInterval, wxTIMER_CONTINUOUS);
}

void cSimulatorFrame::OnWalkTimer(wxTimerEvent&)
{
    if (!sim.IsLoaded()) {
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
    RunOneInstruction(sim, *this, false);
    FullRedraw();
    UpdateVariableGrid();
    if (!ServiceInterrupt()) {
        pWalkTimer->Start(nWalkInterval, wxTIMER_CONTINUOUS);
    } else {
        ShowStatus(kStatusBreakpoint);
        wxBell();
    }
}

void cSimulatorFrame::OnRun(wxCommandEvent&)
{
    if (!sim.IsLoaded()) {
        return;
    }
    pWalkTimer->Stop();
    StartRun();
}

void cSimulatorFrame::StartRun()
{
    // A worker that has finished but whose end notice still waits in the
    // queue is ended here first, so that the press starts the next run.
    if (IsRunning() && pRunThread->HasFinished()) {
        EndRun();
    }
    if (IsRunning() || !BeginRun(sim)) {
        return;
    }
    bIdle = false;
    int serial = ++nRunSerial;
    pRunThread = new cSimulatorThread(
        sim, *this, [this](std::function<void()> call) { CallAfter(std::move(call)); },
        [this, serial] { OnWorkerEnded(serial); });
    pRunThread->Start(nRunPriority < 50 ? eRunPriority::Lowest : eRunPriority::Highest);
    ShowStatus("Simulating: RUNNING...");
}

void cSimulatorFrame::OnRunToLine(wxCommandEvent&)
{
    if (!sim.IsLoaded()) {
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
    // A notice that arrives after another handler has already ended its run
    // (or from an earlier run) is ignored.
    if (IsRunning() && serial == nRunSerial) {
        EndRun();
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
