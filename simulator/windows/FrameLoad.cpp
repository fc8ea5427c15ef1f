// The window half of loading and unloading: cSimulation reads the file and
// links the records into the core; the frame then fills the variable grid,
// the mixer, the thumbnails and the listing from them, and takes those
// windows and the viewers opened since down again before the records go.
#include "SimulatorFrame.h"

#include "CodeDisplay.h"
#include "DisplayGlobals.h"
#include "ShownText.h"
#include "SimRegisterViewer.h"
#include "ThumbnailViewer.h"
#include "VariableGridColumns.h"
#include "Register.h"
#include "Variable.h"

#include <wx/grid.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdio>

void cSimulatorFrame::LoadFile(const std::string& path)
{
    LoadSimulation(path);
}

void cSimulatorFrame::LoadSimulation(std::string path)
{
    if (!UnloadSimulation(true)) {
        wxBell();
        return;
    }
    // Only with the simulation before it gone does the frame name the new
    // file: a worker that cannot be ended keeps that simulation, and its
    // name, in place. The file is named whether it loads or not, so that
    // Reload tries it again once it is mended.
    SetTitle(FrameTitle(wxString(path.c_str(), wxConvFile)));
    sCurrentFile = path;
    // The end or breakpoint that ending the last run reported belongs to the
    // program before; the new one stands at its start.
    SetStatusText(wxEmptyString);
    cLoadResult result = sim.Load(path);
    if (!result.bLoaded) {
        wxMessageDialog box(nullptr, wxString::From8BitData(result.sMessage.c_str()),
                            wxString::From8BitData(result.sCaption.c_str()), wxOK | wxCENTRE | wxICON_INFORMATION | wxDIALOG_NO_PARENT);
        box.ShowModal();
        return;
    }
    ShowLoadedSimulation();
}

void cSimulatorFrame::ShowLoadedSimulation()
{
    BuildVariableRows();
    BuildMixer();
    // A register's viewer is made when the register is first shown: making
    // a thousand hidden windows at every load would cost more than the rest
    // of the load together. The numeric view starts at the top-left corner
    // for each file, as the viewers' panels set it when they are made.
    pViewers.assign(static_cast<size_t>(sim.nRegisters), nullptr);
    bViewerClosed.assign(static_cast<size_t>(sim.nRegisters), false);
    nNumericOriginX = 0;
    nNumericOriginY = 0;
    {
        cThumbnailViewer::cBatch batch(*pThumbnails);
        for (int32_t i = 0; i < sim.nRegisters; ++i) {
            AddThumbnail(i);
        }
    }
    pCodeDisplay->LoadCode(wxString::From8BitData(sim.sListing.c_str(), sim.sListing.size()));
    ShowCodeLine(0);
    Refresh(true);
    Update();
}

void cSimulatorFrame::BuildVariableRows()
{
    int row = 0;
    for (int32_t i = 0; i < sim.nVariables; ++i) {
        const cVariable* variable = sim.pVariables[i];
        if (!variable->IsShownInGrid()) {
            continue;
        }
        pVariableGrid->SetCellValue(row, 0, ShownText(wxString::From8BitData(variable->name), kCellTextCharacters));
        pVariableGrid->SetCellValue(row, 1, "0.00000");
        ++row;
    }
    FitVariableColumns(*pVariableGrid, "0.00000", false);
}

void cSimulatorFrame::BuildMixer()
{
    for (int32_t i = 0; i < sim.nSliders; ++i) {
        const cSliderSetting& setting = sim.pSliderSettings[i];
        wxStaticText* caption = new wxStaticText(pMixerPanel, wxID_ANY, wxString::From8BitData(sim.io.label[i]),
                                                 wxDefaultPosition, wxDefaultSize, 0, "staticText");
        pSliderLabels.push_back(caption);
        pMixerSizer->Add(caption, 0, wxEXPAND | wxALL, 1);
        // wxSlider wants minimum below maximum; a file that swaps them still
        // gets a slider at its value.
        int minimum = std::min(setting.minimum, setting.maximum);
        int maximum = std::max(setting.minimum, setting.maximum);
        wxSlider* slider = new wxSlider(pMixerPanel, kFirstSliderId + i, setting.value, minimum, maximum,
                                        wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL | wxSL_LABELS,
                                        wxDefaultValidator, "slider");
        slider->SetMinSize(wxSize(200, 40));
        pSliders.push_back(slider);
        pMixerSizer->Add(slider, 0, wxEXPAND | wxALL, 1);
    }
    pMixerPanel->SetSizer(pMixerSizer);
    pMixerSizer->SetSizeHints(pMixerPanel);
    pMixerPanel->Layout();
    pMixerPanel->Show();
}

void cSimulatorFrame::AddThumbnail(int32_t index)
{
    cRegister* reg = sim.pRegisters[index];
    char caption[300];
    std::snprintf(caption, sizeof caption, "[%d] %s", static_cast<int>(index), reg->name);
    pThumbnails->AddThumbnail(reg->Render(), wxString::From8BitData(caption), index);
}

bool cSimulatorFrame::UnloadSimulation(bool keepCore)
{
    if (!EndRun()) {
        return false;
    }
    DestroySimulationWindows();
    sim.Unload(keepCore);
    // Names, values and lines of a simulation that is gone would only
    // mislead: the grid and the listing show nothing until the next load.
    pVariableGrid->ClearGrid();
    pCodeDisplay->LoadCode(wxString());
    Refresh(true);
    pMixerPanel->Refresh(true);
    return true;
}

void cSimulatorFrame::DestroySimulationWindows()
{
    for (cSimRegisterViewer*& viewer : pViewers) {
        if (viewer != nullptr) {
            // Out of the notebook first: a page the notebook deletes is only
            // deleted when the program is next idle, which may be after the
            // frame and the registers are gone.
            viewer->Hide();
            viewer->Destroy();
            viewer = nullptr;
        }
    }
    pViewers.clear();
    bViewerClosed.clear();
    // Destroying a control also takes it out of the mixer's sizer.
    for (wxSlider* slider : pSliders) {
        slider->Destroy();
    }
    pSliders.clear();
    for (wxStaticText* caption : pSliderLabels) {
        caption->Destroy();
    }
    pSliderLabels.clear();
    if (pThumbnails != nullptr) {
        pThumbnails->ClearThumbnails();
    }
}
