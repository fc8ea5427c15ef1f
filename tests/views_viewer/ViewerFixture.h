// A stand-in for the simulator's main frame: an AUI MDI parent window that
// holds register viewers in slots, records what the viewers ask of it, and
// takes every viewer down before itself.
#ifndef OLVEN_TESTS_VIEWS_VIEWER_VIEWERFIXTURE_H
#define OLVEN_TESTS_VIEWS_VIEWER_VIEWERFIXTURE_H

#include "Array.h"
#include "ArrayPanel.h"
#include "DisplayGlobals.h"
#include "Palette.h"
#include "Register.h"
#include "SimRegisterViewer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/aui/tabmdi.h>

#include <memory>
#include <string>
#include <vector>

class cRecordingHost : public cViewerHost {
public:
    void ViewerClosed(int slot) override
    {
        closedSlots.push_back(slot);
        viewers[static_cast<size_t>(slot)] = nullptr;
    }

    // As the frame does: every open viewer is brought up to date.
    void RedrawAllRegisters() override
    {
        ++redraws;
        for (cSimRegisterViewer* viewer : viewers) {
            if (viewer != nullptr) {
                viewer->UpdateView();
            }
        }
    }

    std::vector<cSimRegisterViewer*> viewers;
    std::vector<int> closedSlots;
    int redraws = 0;
};

class ViewerFixture : public testing::Test {
protected:
    void SetUp() override
    {
        bPointAnalysis = false;
        bNumericView = false;
        nNumericOriginX = nNumericOriginY = 0;
        nPointX = nPointY = 0;
        SetPalette(1);
        parent = new wxAuiMDIParentFrame(nullptr, wxID_ANY, "viewer tests", wxDefaultPosition,
                                         wxSize(800, 600));
        parent->Show();
    }

    void TearDown() override
    {
        // The AUI parent cannot take live children down with it.
        for (cSimRegisterViewer* viewer : host.viewers) {
            if (viewer != nullptr) {
                viewer->Destroy();
            }
        }
        Flush();
        parent->Destroy();
        Flush();
    }

    static void Flush()
    {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }

    // A register whose value at (x, y) is x + 100 y.
    cRegister& AddRegister(int width, int height, const std::string& name)
    {
        registers.push_back(std::make_unique<cRegister>(width, height, name));
        cRegister& reg = *registers.back();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                reg.data->data[y * width + x] = static_cast<float>(x + 100 * y);
            }
        }
        return reg;
    }

    // A viewer in the next slot, shown and active, as the frame opens one.
    cSimRegisterViewer* Open(cRegister& reg)
    {
        int slot = static_cast<int>(host.viewers.size());
        auto* viewer = new cSimRegisterViewer(parent, &host, &reg, slot);
        host.viewers.push_back(viewer);
        viewer->Show();
        viewer->Activate();
        Flush();
        return viewer;
    }

    static void Release(cSimRegisterViewer* viewer, wxEventType type, wxPoint at)
    {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(viewer->pPanel);
        viewer->pPanel->GetEventHandler()->ProcessEvent(event);
    }

    // A left click on the panel at the client position of register cell
    // (x, y), whatever size the notebook gave the viewer.
    static void ClickCell(cSimRegisterViewer* viewer, int x, int y)
    {
        wxSize client = viewer->GetClientSize();
        const cArray& values = *viewer->pRegister->data;
        wxPoint at(static_cast<int>((x + 0.5) * client.x / values.width),
                   static_cast<int>((y + 0.5) * client.y / values.height));
        Release(viewer, wxEVT_LEFT_UP, at);
    }

    std::vector<std::unique_ptr<cRegister>> registers;
    cRecordingHost host;
    wxAuiMDIParentFrame* parent = nullptr;
};

#endif
