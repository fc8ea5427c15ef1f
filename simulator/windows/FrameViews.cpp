// The frame's views: creating and wiring the listing, thumbnails, splash
// panel and register viewers, the display toggles, tiling and the sliders.
#include "SimulatorFrame.h"

#include "CodeDisplay.h"
#include "SimRegisterViewer.h"
#include "SimulatorThread.h"
#include "SplashPanel.h"
#include "ThumbnailViewer.h"
#include "ViewerTiling.h"
#include "DisplayGlobals.h"
#include "Register.h"

#include "CoreInterface.h"
#include "PipeServer.h"

#include <wx/grid.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

cPipeAnswer LookupFrameVariable(const std::string& name)
{
    return LookupVariable(gMainFrame != nullptr ? &gMainFrame->Simulation() : nullptr, name);
}

void cSimulatorFrame::StartVariableServer()
{
    hPipeThread = StartPipeServer(LookupFrameVariable);
}

void cSimulatorFrame::CreateViews()
{
    pThumbnails = new cThumbnailViewer(this, [this](int index) { ShowRegisterViewer(index); });
    pCodeDisplay = new cCodeDisplay(this);
}

void cSimulatorFrame::CreateSplash()
{
    pSplash = new cSplashPanel(this);
}

cSimRegisterViewer* cSimulatorFrame::NewRegisterViewer(int32_t index)
{
    // A viewer's panel starts the numeric view at the top-left corner. The
    // register's first viewer only joins a view that began at the load and
    // may have been moved since (by a click in another viewer, or by the
    // core): it keeps the origin. One made again after the user closed the
    // last starts afresh.
    const int originX = nNumericOriginX;
    const int originY = nNumericOriginY;
    auto* viewer = new cSimRegisterViewer(this, this, sim.pRegisters[index], index);
    if (!bViewerClosed[static_cast<size_t>(index)]) {
        nNumericOriginX = originX;
        nNumericOriginY = originY;
    }
    return viewer;
}

void cSimulatorFrame::ViewerClosed(int slot)
{
    if (slot >= 0 && slot < static_cast<int>(pViewers.size())) {
        pViewers[slot] = nullptr;
        bViewerClosed[static_cast<size_t>(slot)] = true;
    }
}

void cSimulatorFrame::DestroyPanels()
{
    auto destroy = [](auto*& window) {
        if (window != nullptr) {
            window->Destroy();
            window = nullptr;
        }
    };
    destroy(pToolBar);
    destroy(pCodeDisplay);
    delete pWalkTimer;
    pWalkTimer = nullptr;
    destroy(pMixerPanel);
    destroy(pVariableGrid);
    destroy(pGridPanel);
    destroy(pThumbnails);
}

void cSimulatorFrame::TileViewers()
{
    TileVertically(*GetClientWindow());
}

void cSimulatorFrame::OnPointAnalysis(wxCommandEvent&)
{
    bPointAnalysis = !bPointAnalysis;
    RenderAllViews();
}

void cSimulatorFrame::OnNumericView(wxCommandEvent&)
{
    bNumericView = !bNumericView;
    RenderAllViews();
}

void cSimulatorFrame::OnLowPriority(wxCommandEvent&)
{
    nRunPriority = nRunPriority == 100 ? 10 : 100;
}

void cSimulatorFrame::OnSafeMode(wxCommandEvent&)
{
    if (sim.pCore == nullptr) {
        return;
    }
    int32_t safeMode = pToolBar->GetToolState(kToolSafeMode) ? 1 : 0;
    if (IsRunning()) {
        pRunThread->Loop().QueueConfigure(safeMode);
    } else {
        sim.pCore->Configure(safeMode);
    }
}

void cSimulatorFrame::OnTile(wxCommandEvent&)
{
    TileViewers();
}

void cSimulatorFrame::OnSliderScroll(wxScrollEvent& event)
{
    int index = event.GetId() - kFirstSliderId;
    if (index < 0 || index >= cIOBlock::kSliders) {
        return;
    }
    float value = static_cast<float>(event.GetPosition());
    // A running core reads the I/O block: the worker writes it between two
    // instructions.
    if (IsRunning()) {
        pRunThread->Loop().QueueSlider(index, value);
    } else {
        sim.io.value[index] = value;
    }
}
