// The frame's keyboard focus: the order in which Tab and Shift+Tab visit its
// windows, and where the focus goes when the window holding it goes away.
//
// The frame's children sit side by side without a container that orders
// them, and the toolkit's own order would visit windows that take no keys
// and skip others; the variable grid keeps Tab for moving between its cells.
// So the frame takes Tab (also Ctrl+Tab) before any child and moves the
// focus itself, along the stops below, in screen order: the thumbnail
// column, the open viewers in sight (top to bottom), the listing, the
// variable grid and the sliders; then round again. Shift reverses the order.
//
// The accelerator keys reach the frame only from a shown window inside it
// that holds the focus: the toolkit drops the keys of a frame whose focus
// went with a window hidden or destroyed (a closed viewer, the viewers and
// sliders of an unloaded simulation, the windows that Demo or Mixer hide).
// So whenever the frame is idle, it checks that the focus has a home, and
// when it has none, gives it to the first stop, or to the viewers' area,
// which is shown in every layout and takes the keys also when it holds no
// viewer. Whatever took the window away needs to know nothing of this.
#include "SimulatorFrame.h"

#include "CodeDisplay.h"
#include "SimRegisterViewer.h"
#include "ThumbnailViewer.h"
#include "ArrayPanel.h"

#include <wx/aui/auibook.h>
#include <wx/grid.h>
#include <wx/slider.h>

#include <algorithm>

std::vector<cSimulatorFrame::cFocusStop> cSimulatorFrame::FocusStops() const
{
    std::vector<cFocusStop> stops;
    auto add = [&stops](wxWindow* area, wxWindow* target) {
        if (area != nullptr && target != nullptr && target->IsShownOnScreen() && target->IsEnabled() &&
            !area->IsBeingDeleted()) {
            stops.push_back({area, target});
        }
    };
    add(pThumbnails, pThumbnails);
    // The viewers in sight: one per pane of the client notebook, the pane's
    // selected page, in the order the panes stand on screen.
    std::vector<cSimRegisterViewer*> viewers;
    const wxAuiNotebook* notebook = GetNotebook();
    for (size_t page = 0; notebook != nullptr && page < notebook->GetPageCount(); ++page) {
        auto* viewer = dynamic_cast<cSimRegisterViewer*>(notebook->GetPage(page));
        if (viewer != nullptr && viewer->pPanel != nullptr && viewer->pPanel->IsShownOnScreen()) {
            viewers.push_back(viewer);
        }
    }
    std::stable_sort(viewers.begin(), viewers.end(), [](const wxWindow* a, const wxWindow* b) {
        const wxPoint pa = a->GetScreenPosition();
        const wxPoint pb = b->GetScreenPosition();
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    for (cSimRegisterViewer* viewer : viewers) {
        add(viewer, viewer->pPanel);
    }
    if (pCodeDisplay != nullptr) {
        add(pCodeDisplay, pCodeDisplay->pListCtrl);
    }
    if (pVariableGrid != nullptr) {
        add(pVariableGrid, pVariableGrid->GetGridWindow());
    }
    for (wxSlider* slider : pSliders) {
        add(slider, slider);
    }
    return stops;
}

void cSimulatorFrame::MoveFocus(bool forward)
{
    const std::vector<cFocusStop> stops = FocusStops();
    if (stops.empty()) {
        FocusViewerArea();
        return;
    }
    wxWindow* focus = wxWindow::FindFocus();
    const int count = static_cast<int>(stops.size());
    int current = -1;
    for (int i = 0; i < count && current < 0; ++i) {
        if (stops[static_cast<size_t>(i)].area->IsDescendant(focus)) {
            current = i;
        }
    }
    // From outside every stop, Tab starts at the first and Shift+Tab at the
    // last.
    int next = 0;
    if (current < 0) {
        next = forward ? 0 : count - 1;
    } else {
        next = (current + (forward ? 1 : count - 1)) % count;
    }
    stops[static_cast<size_t>(next)].target->SetFocus();
}

void cSimulatorFrame::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_TAB || event.AltDown() || event.MetaDown()) {
        event.Skip();
        return;
    }
    MoveFocus(!event.ShiftDown());
}

void cSimulatorFrame::OnNavigationKey(wxNavigationKeyEvent& event)
{
    MoveFocus(event.GetDirection());
}

void cSimulatorFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    KeepKeyboard();
}

void cSimulatorFrame::KeepKeyboard()
{
    // A frame in the background, or behind a dialog, keeps its focus as it
    // is: the user is elsewhere.
    if (IsBeingDeleted() || !IsActive()) {
        return;
    }
    const wxWindow* focus = wxWindow::FindFocus();
    const bool homeless = focus == nullptr || focus == this || !focus->IsShownOnScreen() || focus->IsBeingDeleted();
    if (!homeless) {
        return;
    }
    const std::vector<cFocusStop> stops = FocusStops();
    if (stops.empty()) {
        FocusViewerArea();
    } else {
        stops.front().target->SetFocus();
    }
}

void cSimulatorFrame::FocusViewerArea()
{
    // The viewers' notebook hands the focus on to its pages and, since it
    // always has windows of its own inside, never takes it itself; with no
    // viewer in sight it must. Adding a viewer makes it hand the focus on
    // again.
    wxAuiMDIClientWindow* area = GetClientWindow();
    area->SetCanFocus(true);
    area->SetFocusIgnoringChildren();
}
