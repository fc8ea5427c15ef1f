// cSimulatorFrame - the simulator's one window.
//
// The frame owns the loaded simulation (a cSimulation: records, core
// binding, binary code and current instruction; Simulation.h says which
// thread may touch what) and is the run host that shows what running it asks
// for; it adds the windows: toolbar, thumbnail column, splash panel, the MDI
// client area with the register viewers, listing, mixer with the sliders and
// the variable grid. Driving the core is the model's (Stepping.h, RunLoop.h,
// RunSession.h, Interrupts.h); the handlers here decide when, and draw the
// results. A run's worker is handed the simulation and a run host, never the
// frame.
#ifndef OLVEN_SIMULATOR_SIMULATORFRAME_H
#define OLVEN_SIMULATOR_SIMULATORFRAME_H

// The AUI headers test settings that wx/frame.h brings in.
#include <wx/frame.h>

#include <wx/aui/tabmdi.h>
#include <wx/stopwatch.h>

#include "RunHost.h"
#include "SimBaseChildFrame.h"
#include "Simulation.h"

#include <string>
#include <vector>

class cCodeDisplay;
class cPipeServer;
class cSimRegisterViewer;
class cSimulatorThread;
enum class eWorkerJob;
class cSplashPanel;
class cThumbnailViewer;
class wxFlexGridSizer;
class wxGrid;
class wxPanel;
class wxScrolledWindow;
class wxSlider;
class wxStaticText;
class wxTimer;
class wxToolBar;

// Tool and timer ids of the frame's event table.
enum eFrameId {
    kToolStep = 0,
    kToolWalk = 1,
    kToolRun = 2,
    kToolRunTo = 3,
    kToolStop = 4,
    kToolReset = 5,
    kToolPointAnalysis = 7,
    kToolNumericView = 8,
    kToolLowPriority = 9,
    kToolSafeMode = 10,
    kToolMixer = 11,
    kToolReload = 12,
    kToolOpen = 13,
    kToolTile = 14,
    kToolDemo = 15,
    kWalkTimerId = 793,
    kFirstSliderId = 9000
};

extern const char kSimulatorVersion[];

// The frame's title while `file` is the simulation asked for.
wxString FrameTitle(const wxString& file);

// The frame's rectangle while not maximised: `position` and `size`, moved
// and cut to fit the screen that holds `position` (FrameLayout.cpp).
wxRect NormalFrameRect(const wxPoint& position, const wxSize& size);

class cSimulatorFrame : public wxAuiMDIParentFrame, public cRunHost, public cViewerHost {
public:
    cSimulatorFrame(const wxString& title, const wxPoint& position, const wxSize& size);
    ~cSimulatorFrame() override;

    // The loaded simulation. Its records change only on the GUI thread, by
    // loading and unloading, while no worker exists.
    cSimulation& Simulation() { return sim; }
    const cSimulation& Simulation() const { return sim; }

    // Loading (FrameLoad.cpp).
    void LoadFile(const std::string& path);
    void LoadSimulation(std::string path);
    // False, unloading nothing, while a worker that cannot be ended holds
    // the simulation.
    bool UnloadSimulation(bool keepCore);

    // Run control (FrameRunControl.cpp).
    void ArmRunTo(int32_t row);
    // Ends a run, or a Step or walk tick that has not returned (waiting for
    // its worker a bounded time), makes the core's end-of-run calls and
    // redraws everything, grid included. False, doing nothing more, when the
    // worker is held by a module that does not return: the run then ends
    // when the worker's end notice arrives.
    bool EndRun();
    void OnStep(wxCommandEvent& event);
    void OnWalk(wxCommandEvent& event);
    void OnWalkTimer(wxTimerEvent& event);
    void OnRun(wxCommandEvent& event);
    void OnRunToLine(wxCommandEvent& event);
    void OnStop(wxCommandEvent& event);
    void OnReset(wxCommandEvent& event);
    void OnReload(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // A worker holds the core: a Run or Run To, or a Step or walk tick that
    // has not returned yet.
    bool IsRunning() const { return pRunThread != nullptr; }
    // The worker carries out a Step or a walk tick; the run tools other than
    // Stop wait for it to return.
    bool IsStepping() const;
    // The walk timer runs, or one of its ticks has not returned yet.
    bool IsWalking() const;

    // Interrupt service and redraw (FrameInterrupts.cpp).
    bool ServiceInterrupt();
    void RedrawAllRegisters() override;
    void ShowRegisterViewer(int32_t index);
    void ShowCodeLine(int32_t pc);
    void UpdateVariableGrid();
    void TileViewers();

    // cRunHost: what stepping, walking and running show (on the GUI thread).
    void ShowRuntimeError(int32_t pc, bool macroError) override;
    void RedrawRegister(int32_t pc, int32_t index) override;
    void ServeInterrupt(CoreInterruptId id, int32_t argument) override;
    void ShowReset() override;

    // cViewerHost: the user closed a viewer.
    void ViewerClosed(int slot) override;
    // cRunHost: a redraw the GUI thread asked of a running worker.
    void RedrawViews() override;
    // cRunHost: a walk tick's redraw between its instruction and its
    // interrupt service.
    void ShowWalkedInstruction() override;

    // The worker's end notice (SimulatorThread.cpp): ends the run whose
    // serial it carries, if that run is still the current one.
    void OnWorkerEnded(int serial);

    // View toggles, layout and sliders (FrameViews.cpp, FrameLayout.cpp).
    void OnSize(wxSizeEvent& event);
    void OnPointAnalysis(wxCommandEvent& event);
    void OnNumericView(wxCommandEvent& event);
    void OnLowPriority(wxCommandEvent& event);
    void OnSafeMode(wxCommandEvent& event);
    void OnMixer(wxCommandEvent& event);
    void OnTile(wxCommandEvent& event);
    void OnDemo(wxCommandEvent& event);
    void OnSliderScroll(wxScrollEvent& event);
    // The height of the toolbar band: 38 pixels, or what the toolbar needs.
    int ToolBarHeight() const;

    // Keyboard focus (FrameFocus.cpp): Tab and Shift+Tab move it along the
    // frame's stops, in both directions and round; once the frame is idle,
    // a focus that went with a hidden or destroyed window is given a home.
    void OnCharHook(wxKeyEvent& event);
    void OnNavigationKey(wxNavigationKeyEvent& event);
    void OnIdle(wxIdleEvent& event);
    void MoveFocus(bool forward);
    // While the frame is the active window: when no shown window of the
    // frame holds the focus, the first stop takes it, or, with none in
    // sight, the viewers' area.
    void KeepKeyboard();

    bool bArmRunTo = false;
    bool bRunToOnReload = false;
    int32_t nRunToRow = 0;
    wxToolBar* pToolBar = nullptr;
    cThumbnailViewer* pThumbnails = nullptr;
    wxTimer* pWalkTimer = nullptr;
    int32_t nWalkInterval = 50;
    wxStopWatch swStep;
    cSplashPanel* pSplash = nullptr;
    wxScrolledWindow* pMixerPanel = nullptr;
    std::vector<wxSlider*> pSliders;
    std::vector<wxStaticText*> pSliderLabels;
    wxPanel* pGridPanel = nullptr;
    wxGrid* pVariableGrid = nullptr;
    bool bDemo = false;
    std::string sCurrentFile;
    cPipeServer* hPipeThread = nullptr;
    wxFlexGridSizer* pMixerSizer = nullptr;
    // The worker of the current job, created and deleted on the GUI thread.
    cSimulatorThread* pRunThread = nullptr;
    int32_t nRunPriority = 100;
    bool bIdle = true;
    // One slot per register: its viewer, made when the register is first
    // shown, or null.
    std::vector<cSimRegisterViewer*> pViewers;
    cCodeDisplay* pCodeDisplay = nullptr;

private:
    // Construction.
    void StartVariableServer();
    void BuildToolBar();
    void CreateAccelerators();
    void CreateViews();
    void CreateSplash();
    void CreateMixer();
    void CreateVariableGrid();
    // Close: the panels go before the frame.
    void DestroyPanels();

    // Layout (FrameLayout.cpp) for a client area of w x h.
    void PlaceClientArea(int w, int h, bool demo);
    void PlaceBottomBand(int w, int h, bool mixer);
    // The frame is neither maximised nor minimised, and smaller than any
    // size it can be used at: what some window managers leave of a frame
    // that started maximised when it is un-maximised. It is given its
    // normal rectangle again (once, until it has a usable size, so that a
    // window manager that refuses cannot make it ask for ever); true when
    // it was asked for.
    bool RestoreUsableSize();

    // The window half of a load: grid rows, mixer, thumbnails, empty viewer
    // slots and the listing from what cSimulation::Load built.
    void ShowLoadedSimulation();
    void BuildVariableRows();
    void BuildMixer();
    void AddThumbnail(int32_t index);
    cSimRegisterViewer* NewRegisterViewer(int32_t index);
    void DestroySimulationWindows();

    // Every register, viewer and thumbnail redrawn, and the listing at nPC.
    void FullRedraw();
    // Register pictures and open viewers; RenderAllViews then the thumbnails.
    void RenderRegisters();
    void RenderAllViews();
    void UpdateOpenViewers();
    void SetNumericView(bool on);
    void StartRun();
    void StartWorker(eWorkerJob job);
    // Waits (without handling events) for a Step or walk tick that returns
    // quickly, serving its requests, and finishes it.
    void AwaitQuickWorker();
    // A worker that has returned while its end notice waits is finished
    // now, so that a run tool pressed meanwhile acts on what it did.
    void SettleFinishedWorker();
    // Whether Step, Walk, Run or Run To may act: a file is loaded and no Step
    // or walk tick is out.
    bool ReadyForRunTool() const;
    // The worker has returned (or a stop asked it to): ends it and shows
    // what its job ends with.
    void FinishWorker();
    // After a Step's worker: the timing status and a full redraw.
    void FinishStep();
    // After a walk tick's worker: the next tick, or the stop.
    void FinishWalkTick(bool stops);
    // Ends a worker without showing anything, for a frame going away.
    void EndRunForDestruction();
    // Ends the process at once: the only way out while a worker is stuck in
    // a module with the core and the records.
    [[noreturn]] static void LeaveWithStrandedWorker();
    // The GUI thread may draw registers now: no worker runs the core, or it
    // waits for this thread in a request.
    bool RegistersAtRest() const override;
    void ShowStatus(const char* text);

    // A place Tab stops at: `area` holds the focus while any window inside
    // it does; `target` is the window that takes it.
    struct cFocusStop {
        wxWindow* area;
        wxWindow* target;
    };
    // The stops in sight, in Tab order.
    std::vector<cFocusStop> FocusStops() const;
    // The focus to the viewers' area itself: the home of the keys when no
    // stop is in sight.
    void FocusViewerArea();

    cSimulation sim;
    int nRunSerial = 0;
    // Where the frame stands while not maximised: the position and size it
    // was made with, moved and cut to fit the screen it is on.
    wxRect rNormal;
    // RestoreUsableSize has asked for rNormal and no usable size has come
    // since.
    bool bNormalSizeAsked = false;
    // Per register: the user has closed a viewer of it since the load, so
    // the next one starts afresh.
    std::vector<bool> bViewerClosed;

    wxDECLARE_EVENT_TABLE();
};

// The one frame; set by its constructor and cleared, under gVariableLock,
// by its destructor.
extern cSimulatorFrame* gMainFrame;

struct cPipeAnswer;

// The variable server's lookup: the variable of that name in gMainFrame's
// list. The caller holds gVariableLock.
cPipeAnswer LookupFrameVariable(const std::string& name);

#endif
