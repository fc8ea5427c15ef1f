#include "ViewerTiling.h"

#include <wx/aui/auibook.h>
#include <wx/aui/framemanager.h>

namespace {

// Every pane gets the same share of the stack.
const int kEqualProportion = 100000;

wxAuiTabCtrl* TabsOf(wxAuiNotebook& notebook, size_t page)
{
    wxAuiTabCtrl* tabs = nullptr;
    int index = -1;
    return notebook.FindTab(notebook.GetPage(page), &tabs, &index) ? tabs : nullptr;
}

// The pane of the notebook's layout that holds `tabs`: the tab row sits at
// the top left corner of its pane.
wxAuiPaneInfo* PaneHolding(wxAuiManager& layout, const wxAuiTabCtrl* tabs)
{
    wxAuiPaneInfoArray& panes = layout.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        if (panes[i].IsShown() && panes[i].rect.GetTopLeft() == tabs->GetPosition()) {
            return &panes[i];
        }
    }
    return nullptr;
}

void StackInCentre(wxAuiPaneInfo& pane, int position)
{
    pane.Center().Layer(0).Row(0).Position(position);
    pane.dock_proportion = kEqualProportion;
}

} // namespace

void TileVertically(wxAuiNotebook& notebook)
{
    const size_t pages = notebook.GetPageCount();
    if (pages == 0) {
        return;
    }
    for (size_t page = 0; page < pages; ++page) {
        wxAuiTabCtrl* tabs = TabsOf(notebook, page);
        if (tabs != nullptr && tabs->GetPageCount() > 1) {
            notebook.Split(page, wxBOTTOM);
        }
    }
    // Split docks each new pane where it finds room, halving what it splits;
    // the stack is laid out anew instead: all panes in the centre with equal
    // proportions, which gives each a place, then in page order. The
    // notebook hands out its layout only as const, though the layout is its
    // own and not const itself.
    wxAuiManager& layout = const_cast<wxAuiManager&>(notebook.GetAuiManager());
    wxAuiPaneInfoArray& panes = layout.GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i) {
        if (panes[i].IsShown()) {
            StackInCentre(panes[i], 0);
        }
    }
    layout.Update();
    for (size_t page = 0; page < pages; ++page) {
        wxAuiTabCtrl* tabs = TabsOf(notebook, page);
        wxAuiPaneInfo* pane = tabs != nullptr ? PaneHolding(layout, tabs) : nullptr;
        if (pane != nullptr) {
            StackInCentre(*pane, static_cast<int>(page));
        }
    }
    layout.Update();
}
