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
    if (IsRunning()) {
        EndRun();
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
    if (IsRunning()) {
        EndRun();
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
    if (IsRunning() || !BeginRun(sim)) {
        return;
    }
    bIdle = false;
    int serial = ++nRunSerial;
    pRunThread = new cSimulatorThread(
        sim, *this, [this](std::function<void()> call) { CallAfter(std::move(call)); },
        [this, serial] { OnWorkerEnded(serial); });
    pRunThread->Start(nRunPriority);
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
    if (IsRunning()) {
        pRunThread->End();
    }
    UpdateVariableGrid();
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

void cSimulatorFrame::EndRun()
{
    bool wasRunning = IsRunning();
    if (wasRunning) {
        pRunThread->End();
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
    if (wasRunning) {
        delete pRunThread;
        pRunThread = nullptr;
        bIdle = true;
    }
}

void cSimulatorFrame::EndRunForDestruction()
{
    if (IsRunning()) {
        pRunThread->End();
        delete pRunThread;
        pRunThread = nullptr;
        bIdle = true;
    }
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
    EndRun();
    UnloadSimulation(false);
    DestroyPanels();
    event.Skip();
}
