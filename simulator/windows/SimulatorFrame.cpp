/*
 * Builds the simulator's main window and tears it down. The constructor publishes the frame in
 * gMainFrame under gVariableLock and starts the variable server. It then creates the status bar,
 * toolbar, views, walk timer, splash, mixer and variable grid, and shows the frame maximised. The
 * toolbar must exist before the mixer and the CPU check, since both press its tools. The
 * destructor withdraws gMainFrame under the same lock, ends any run, then frees the simulation
 * windows and the walk timer.
 */
#include "SimulatorFrame.h"

#include "SimulatorThread.h"
#include "VariableLock.h"
#include "DisplayGlobals.h"
#include "VariableGridColumns.h"

#include "Resources.h"

#include <wx/grid.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <mutex>

const char kSimulatorVersion[] = "0.7.1";

cSimulatorFrame* gMainFrame = nullptr;

// For example, a file of demo.txt gives "OLVEN Simulator - ", then the version, then "
// [demo.txt]".
wxString FrameTitle(const wxString& file)
{
    return wxString::Format("OLVEN Simulator - %s [%s]", kSimulatorVersion, file);
}

// Every scroll event of the twenty slider ids goes to one handler.
#define OLVEN_SLIDER_EVENTS(i) EVT_COMMAND_SCROLL(kFirstSliderId + (i), cSimulatorFrame::OnSliderScroll)

// clang-format off
wxBEGIN_EVENT_TABLE(cSimulatorFrame, wxAuiMDIParentFrame)
    EVT_SIZE(cSimulatorFrame::OnSize)
    EVT_TOOL(kToolReset, cSimulatorFrame::OnReset)
    EVT_TOOL(kToolStep, cSimulatorFrame::OnStep)
    EVT_TOOL(kToolRun, cSimulatorFrame::OnRun)
    EVT_TOOL(kToolRunTo, cSimulatorFrame::OnRunToLine)
    EVT_TOOL(kToolWalk, cSimulatorFrame::OnWalk)
    EVT_TOOL(kToolStop, cSimulatorFrame::OnStop)
    EVT_TOOL(kToolPointAnalysis, cSimulatorFrame::OnPointAnalysis)
    EVT_TOOL(kToolNumericView, cSimulatorFrame::OnNumericView)
    EVT_TOOL(kToolLowPriority, cSimulatorFrame::OnLowPriority)
    EVT_TOOL(kToolSafeMode, cSimulatorFrame::OnSafeMode)
    EVT_TOOL(kToolMixer, cSimulatorFrame::OnMixer)
    EVT_TOOL(kToolReload, cSimulatorFrame::OnReload)
    EVT_TOOL(kToolOpen, cSimulatorFrame::OnOpen)
    EVT_TOOL(kToolTile, cSimulatorFrame::OnTile)
    EVT_TOOL(kToolDemo, cSimulatorFrame::OnDemo)
    EVT_CLOSE(cSimulatorFrame::OnClose)
    EVT_CHAR_HOOK(cSimulatorFrame::OnCharHook)
    EVT_NAVIGATION_KEY(cSimulatorFrame::OnNavigationKey)
    EVT_IDLE(cSimulatorFrame::OnIdle)
    EVT_TIMER(kWalkTimerId, cSimulatorFrame::OnWalkTimer)
    OLVEN_SLIDER_EVENTS(0) OLVEN_SLIDER_EVENTS(1) OLVEN_SLIDER_EVENTS(2) OLVEN_SLIDER_EVENTS(3)
    OLVEN_SLIDER_EVENTS(4) OLVEN_SLIDER_EVENTS(5) OLVEN_SLIDER_EVENTS(6) OLVEN_SLIDER_EVENTS(7)
    OLVEN_SLIDER_EVENTS(8) OLVEN_SLIDER_EVENTS(9) OLVEN_SLIDER_EVENTS(10) OLVEN_SLIDER_EVENTS(11)
    OLVEN_SLIDER_EVENTS(12) OLVEN_SLIDER_EVENTS(13) OLVEN_SLIDER_EVENTS(14) OLVEN_SLIDER_EVENTS(15)
    OLVEN_SLIDER_EVENTS(16) OLVEN_SLIDER_EVENTS(17) OLVEN_SLIDER_EVENTS(18) OLVEN_SLIDER_EVENTS(19)
wxEND_EVENT_TABLE()
// clang-format on

cSimulatorFrame::cSimulatorFrame(const wxString& title, const wxPoint& position, const wxSize& size)
    : wxAuiMDIParentFrame(nullptr, wxID_ANY, title, position, size, wxDEFAULT_FRAME_STYLE | wxVSCROLL | wxHSCROLL,
                          "frame"),
      sim(std::string())
{
    {
        // The variable server's lookup reads gMainFrame while holding gVariableLock, so it is set
        // under that lock, before the server is started.
        std::lock_guard<std::mutex> lock(gVariableLock);
        gMainFrame = this;
    }
    bPointAnalysis = false;
    bNumericView = false;
    bDemo = false;
    StartVariableServer();

    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, "status_line");
    SetStatusText("Loading...");
    SetIcon(GetResourceIcon("aaaaaa"));

    BuildToolBar();
    CreateAccelerators();

    CreateViews();
    pWalkTimer = new wxTimer(this, kWalkTimerId);
    CreateSplash();
    sim.bDebugInfo = true;

    CreateMixer();
    CreateVariableGrid();

    // On a one-CPU machine the run priority starts at the lower value and the Low Priority tool is
    // shown pressed to match; otherwise it starts at 100.
    if (wxThread::GetCPUCount() == 1) {
        nRunPriority = 10;
        pToolBar->ToggleTool(kToolLowPriority, true);
    } else {
        nRunPriority = 100;
    }

    // The window manager takes the frame's normal rectangle from its size
    // when it is first shown, so it has one before it is maximised.
    rNormal = NormalFrameRect(position, size);
    SetSize(rNormal);
    Show();
    Maximize();
}

cSimulatorFrame::~cSimulatorFrame()
{
    {
        std::lock_guard<std::mutex> lock(gVariableLock);
        // Cleared only while it still names this frame, and only under the lock, so a lookup never
        // reaches a frame that is being destroyed.
        if (gMainFrame == this) {
            gMainFrame = nullptr;
        }
    }
    // A frame destroyed without a close (tests, a failed start) still ends
    // its run and frees its windows before the records they draw.
    EndRunForDestruction();
    DestroySimulationWindows();
    delete pWalkTimer;
    pWalkTimer = nullptr;
}

void cSimulatorFrame::CreateMixer()
{
    pMixerPanel = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL, "panel");
    pMixerPanel->SetVirtualSize(500, 800);
    pMixerPanel->SetScrollbars(20, 20, 50, 50, 0, 0);
    pMixerPanel->Scroll(0, 0);
    // Twenty rows and two columns with 5-pixel gaps, one row per slider id of the event table,
    // flexible in both directions.
    pMixerSizer = new wxFlexGridSizer(20, 2, 5, 5);
    pMixerSizer->SetFlexibleDirection(wxBOTH);
    // The panel owns the sizer from the start, so that it is freed also when
    // nothing is ever loaded; the loader sets it again, which changes
    // nothing.
    pMixerPanel->SetSizer(pMixerSizer);
    // The Mixer tool starts pressed, which is why pToolBar must already exist when this runs.
    pToolBar->ToggleTool(kToolMixer, true);
}

void cSimulatorFrame::CreateVariableGrid()
{
    pGridPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    pVariableGrid = new wxGrid(pGridPanel, wxID_ANY, wxDefaultPosition, wxSize(200, 300), wxWANTS_CHARS, "grid");
    // One row for every variable a simulation can hold, made once here, with a name column and a
    // value column. Editing is off, so the grid only shows what the frame writes into it.
    pVariableGrid->CreateGrid(cSimulation::kMaxVariables, 2, wxGrid::wxGridSelectCells);
    pVariableGrid->EnableEditing(false);
    pVariableGrid->SetColLabelValue(0, "Variable");
    pVariableGrid->SetColLabelValue(1, "Value");
    pVariableGrid->SetRowLabelSize(20);
    ElideVariableNames(*pVariableGrid);
}

void cSimulatorFrame::ShowStatus(const char* text)
{
    // From8BitData turns each byte into one character, so text that is not valid UTF-8 still shows
    // instead of failing to convert.
    SetStatusText(wxString::From8BitData(text));
}
