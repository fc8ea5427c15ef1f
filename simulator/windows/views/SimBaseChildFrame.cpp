#include "SimBaseChildFrame.h"

wxBEGIN_EVENT_TABLE(cSimBaseChildFrame, wxAuiMDIChildFrame)
    EVT_CLOSE(cSimBaseChildFrame::OnClose)
wxEND_EVENT_TABLE()

cSimBaseChildFrame::cSimBaseChildFrame(wxAuiMDIParentFrame* parent, cViewerHost* frame,
                                       const wxString& title, int slot)
    : pFrame(frame), nSlot(slot)
{
    // Made as the AUI child frame makes itself, but hidden and without its
    // notebook page: a page added and taken out again would lay out and
    // repaint the whole notebook for a viewer nobody sees yet. Show() adds
    // the page. Created here rather than by the base constructor, so that
    // the realize handling below is already this class's.
    wxWindow::Show(false);
    wxWindow::Create(parent->GetClientWindow(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                     wxNO_BORDER, "frame");
    SetMDIParentFrame(parent);
    SetTitle(title);
}

#ifdef __WXGTK__
void cSimBaseChildFrame::GTKHandleRealized()
{
    // The widget is a plain child window, not a GTK toplevel window: the
    // top-level window's handling would use it as one and make GTK complain.
    wxWindow::GTKHandleRealized();
}
#endif

void cSimBaseChildFrame::UpdateView()
{
}

bool cSimBaseChildFrame::IsOpen() const
{
    return GetMDIParentFrame()->GetNotebook()->GetPageIndex(const_cast<cSimBaseChildFrame*>(this))
        != wxNOT_FOUND;
}

bool cSimBaseChildFrame::Show(bool show)
{
    if (show == IsOpen()) {
        return false;
    }
    wxAuiNotebook* notebook = GetMDIParentFrame()->GetNotebook();
    if (show) {
        notebook->AddPage(this, GetTitle(), false);
        // A hidden viewer draws nothing; shown, it starts from the register
        // and the display modes as they are now.
        UpdateView();
    } else {
        notebook->RemovePage(static_cast<size_t>(notebook->GetPageIndex(this)));
        wxWindow::Show(false);
    }
    return true;
}

bool cSimBaseChildFrame::Destroy()
{
    if (IsOpen()) {
        return wxAuiMDIChildFrame::Destroy();
    }
    return wxWindow::Destroy();
}

void cSimBaseChildFrame::OnClose(wxCloseEvent& event)
{
    pFrame->ViewerClosed(nSlot);
    event.Skip();
}
