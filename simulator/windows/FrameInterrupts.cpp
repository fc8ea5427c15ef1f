// What the core's requests look like on screen, and the redraws that the run
// control and the views ask for. The core calls of the interrupt service are
// the model's (Interrupts.h); this is the frame's side of it, always on the
// GUI thread.
#include "SimulatorFrame.h"

#include "Interrupts.h"
#include "RunTexts.h"
#include "DisplayGlobals.h"
#include "Register.h"
#include "ValueText.h"
#include "Variable.h"

#include "CodeDisplay.h"
#include "SimRegisterViewer.h"
#include "SimulatorThread.h"
#include "ShownText.h"
#include "ThumbnailViewer.h"
#include "VariableGridColumns.h"

#include <wx/grid.h>
#include <wx/slider.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

void ShowBox(const wxString& text, const char* caption, long icon = wxICON_INFORMATION)
{
    ShowInformationBox(text, caption, icon);
}

// The core may have stored any float: truncated toward zero, and kept
// within what an int holds (NaN counts as 0).
int SliderPosition(float value)
{
    // Example: 3.9 gives 3, -3.9 gives -3, 1e20 gives INT_MAX; clamping in double before the cast
    // keeps the conversion in range.
    double v = static_cast<double>(value);
    // Only NaN compares unequal to itself.
    if (!(v == v)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

bool cSimulatorFrame::ServiceInterrupt()
{
    // The frame is its own host; the leading :: selects the free function rather than this member.
    return ::ServiceInterrupt(*sim.pCore, *this);
}

void cSimulatorFrame::ShowRuntimeError(int32_t pc, bool macroError)
{
    ShowBox(wxString::From8BitData(RuntimeErrorText(pc, macroError).c_str()), kRuntimeErrorCaption, wxICON_ERROR);
}

void cSimulatorFrame::RedrawRegister(int32_t pc, int32_t index)
{
    // The status line changes even when index names no register.
    SetStatusText(wxString::Format("Simulating: RUNNING Line %d", static_cast<int>(pc)));
    // Both pRegisters and pViewers are indexed only after this range check.
    if (index < 0 || index >= sim.nRegisters) {
        return;
    }
    sim.pRegisters[index]->Render();
    if (pViewers[index] != nullptr) {
        pViewers[index]->UpdateView();
        // Update repaints at once, only when the register has an open viewer.
        Update();
    }
}

void cSimulatorFrame::ServeInterrupt(CoreInterruptId id, int32_t argument)
{
    switch (id) {
    case Breakpoint:
        ShowStatus("Simulating: BREAKPOINT!");
        wxBell();
        break;
    case RefreshVariables:
        UpdateVariableGrid();
        break;
    case ShowRegister:
        ShowRegisterViewer(argument);
        break;
    // The leading :: names the interrupt id, which the member function TileViewers hides inside
    // this class.
    case ::TileViewers:
        this->TileViewers();
        break;
    case NumericOriginX:
        nNumericOriginX = argument;
        break;
    case NumericOriginY:
        nNumericOriginY = argument;
        break;
    case NumericViewOff:
    case NumericViewOn:
        // Both ids share one case; NumericViewOn switches the view on, NumericViewOff off.
        SetNumericView(id == NumericViewOn);
        break;
    case PerformanceReport:
        ShowBox(wxString::Format("The last tick-tock block executed in approximately %d ms.\nThis information has "
                                 "been recorded in the file 'performance.txt",
                                 static_cast<int>(argument)),
                "Performance Measurment");
        break;
    case SetSlider:
        if (argument >= 0 && argument < sim.nSliders) {
            // The slider takes the value the core stored at the same index, e.g. 7.6 shows as
            // position 7.
            pSliders[argument]->SetValue(SliderPosition(sim.io.value[argument]));
        } else {
            ShowBox(wxString::Format("Slider %d does not exist!", static_cast<int>(argument)), "Slider Warning");
        }
        break;
    case RegisterSizeError:
        wxBell();
        ShowBox("Registers are not compatible in this operation", "Register Size Error");
        break;
    case VersionTooOld:
        ShowStatus("Version of OLVEN is too old for the Algorithm!");
        ShowBox("This version of OLVEN may be too old to execute this algorithm properly. Please use an updated "
                "version of OLVEN.",
                "Version Check Failure");
        wxBell();
        break;
    case VariableCheckFailed:
        wxBell();
        ShowBox("This check failed, and the program was halted.", "Variable Check Error");
        break;
    case ShowMessage:
        wxBell();
        // An index outside the string table names no text: the box shows
        // which index the script asked for instead.
        if (argument >= 0 && argument < sim.nStrings) {
            // The length is given explicitly, so the whole stored string is shown byte for byte.
            ShowBox(wxString::From8BitData(sim.pStrings[argument].c_str(), sim.pStrings[argument].size()), "Message");
        } else {
            ShowBox(wxString::Format("String %d does not exist!", static_cast<int>(argument)), "Message");
        }
        break;
    }
}

void cSimulatorFrame::ShowReset()
{
    // While a run is in progress, RedrawAllRegisters queues the register redraw instead of drawing
    // it.
    RedrawAllRegisters();
    pThumbnails->Update();
    UpdateVariableGrid();
    ShowCodeLine(0);
}

void cSimulatorFrame::SetNumericView(bool on)
{
    // The toolbar button follows the state the script set, so it agrees with bNumericView.
    pToolBar->ToggleTool(kToolNumericView, on);
    bNumericView = on;
    UpdateOpenViewers();
    pThumbnails->Update();
}

void cSimulatorFrame::UpdateOpenViewers()
{
    for (cSimRegisterViewer* viewer : pViewers) {
        if (viewer != nullptr) {
            viewer->UpdateView();
        }
    }
}

bool cSimulatorFrame::RegistersAtRest() const
{
    // No run in progress, or the worker's core is at rest: only then may the GUI thread read the
    // register fields.
    return !IsRunning() || pRunThread->CoreAtRest();
}

void cSimulatorFrame::RedrawViews()
{
    RedrawAllRegisters();
    pThumbnails->Update();
}

void cSimulatorFrame::RedrawAllRegisters()
{
    if (!RegistersAtRest()) {
        // The worker carries the redraw out between two instructions, through the host's
        // RedrawViews.
        pRunThread->Loop().QueueRedraw();
        return;
    }
    for (int32_t i = 0; i < sim.nRegisters; ++i) {
        // Unlike RenderRegisters alone, every register is marked dirty before rendering.
        sim.pRegisters[i]->dirty = true;
    }
    RenderRegisters();
}

void cSimulatorFrame::RenderRegisters()
{
    // Drawing reads register fields that a running core changes: the worker
    // has it done while it waits.
    if (!RegistersAtRest()) {
        pRunThread->Loop().QueueRedraw();
        return;
    }
    // Each register is rendered and its open viewer refreshed; unlike RedrawRegister, no immediate
    // Update follows.
    for (int32_t i = 0; i < sim.nRegisters; ++i) {
        sim.pRegisters[i]->Render();
        if (pViewers[i] != nullptr) {
            pViewers[i]->UpdateView();
        }
    }
}

void cSimulatorFrame::RenderAllViews()
{
    RenderRegisters();
    pThumbnails->Update();
}

void cSimulatorFrame::FullRedraw()
{
    RenderAllViews();
    // Adds the listing at the current nPC to every register, viewer and thumbnail.
    ShowCodeLine(sim.nPC);
}

void cSimulatorFrame::ShowRegisterViewer(int32_t index)
{
    if (index < 0 || index >= sim.nRegisters) {
        return;
    }
    // A viewer is created on its first request and reused after that.
    if (pViewers[index] == nullptr) {
        pViewers[index] = NewRegisterViewer(index);
    }
    pViewers[index]->Show();
    pViewers[index]->Activate();
}

void cSimulatorFrame::ShowCodeLine(int32_t pc)
{
    pCodeDisplay->ShowLine(pc);
}

void cSimulatorFrame::UpdateVariableGrid()
{
    // The batch holds back grid repaints until every cell is set and the columns are fitted.
    pVariableGrid->BeginBatch();
    int row = 0;
    std::string widest;
    for (int32_t i = 0; i < sim.nVariables; ++i) {
        const cVariable* variable = sim.pVariables[i];
        // Hidden variables take no row, so a grid row need not match the variable's index.
        if (!variable->IsShownInGrid()) {
            continue;
        }
        std::string text = VariableValueText(variable->value);
        // Widest is judged by character count; on a tie the earlier text is kept.
        if (text.size() > widest.size()) {
            widest = text;
        }
        pVariableGrid->SetCellValue(row, 1, text);
        ++row;
    }
    // The digits of a value are all meaningful: the column shows them whole.
    FitVariableColumns(*pVariableGrid, widest, true);
    pVariableGrid->EndBatch();
}
