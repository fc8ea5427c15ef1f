#include "SimBaseChildFrame.h"

wxBEGIN_EVENT_TABLE(cSimBaseChildFrame, wxAuiMDIChildFrame)
    EVT_CLOSE(cSimBaseChildFrame::OnClose)
wxEND_EVENT_TABLE()

cSimBaseChildFrame::cSimBaseChildFrame(wxAuiMDIParentFrame* parent, cViewerHost* frame,
                                       const wxString& title, int slot)
    : wxAuiMDIChildFrame(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_FRAME_STYLE, "frame"),
      pFrame(frame), nSlot(slot)
{
}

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
