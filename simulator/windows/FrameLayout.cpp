// Where the frame's children go: a toolbar band across the top, a column of
// thumbnails with the splash panel at its foot on the left, a bottom band of
// listing, variable grid and mixer, and the register viewers in the rest.
#include "SimulatorFrame.h"

#include "CodeDisplay.h"
#include "SplashPanel.h"
#include "ThumbnailViewer.h"

#include <wx/aui/tabmdi.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/toolbar.h>

#include <algorithm>

namespace {

const int kMinToolBarHeight = 38;
const int kColumnWidth = 200;
const int kBandHeight = 300;
const int kMixerWidth = 300;
const int kGridWidth = 200;
const int kSplashHeight = 70;
const wxSize kMinFrameSize(400, 300);

// Below this width or height a window cannot hold its own borders and scroll
// bars.
const int kMinPartSize = 48;

// A frame narrower or lower than its bands leaves some windows little or no
// room: those get none, never a negative size or one smaller than their
// borders and scroll bars, which GTK refuses with a complaint on the
// terminal.
void Place(wxWindow* window, int x, int y, int width, int height)
{
    if (window == nullptr) {
        return;
    }
    if (width < kMinPartSize || height < kMinPartSize) {
        width = 0;
        height = 0;
    }
    window->SetSize(x, y, width, height);
}

} // namespace

int cSimulatorFrame::ToolBarHeight() const
{
    // The toolkit's toolbar may need more room for its pictures and labels
    // than the band's usual 38 pixels; it is never cut off.
    int needed = pToolBar != nullptr ? pToolBar->GetBestSize().y : 0;
    return std::max(kMinToolBarHeight, needed);
}

void cSimulatorFrame::PlaceClientArea(int w, int h, bool demo)
{
    const int band = ToolBarHeight();
    if (demo) {
        Place(GetClientWindow(), 0, band, w, h - band);
    } else {
        Place(GetClientWindow(), kColumnWidth, band, w - kColumnWidth, h - band - kBandHeight);
    }
}

void cSimulatorFrame::PlaceBottomBand(int w, int h, bool mixer)
{
    int listingWidth = w - kColumnWidth - kGridWidth - (mixer ? kMixerWidth : 0);
    Place(pCodeDisplay, kColumnWidth, h - kBandHeight, listingWidth, kBandHeight);
    Place(pMixerPanel, w - kMixerWidth, h - kBandHeight, kMixerWidth, kBandHeight);
    Place(pGridPanel, w - kGridWidth - (mixer ? kMixerWidth : 0), h - kBandHeight, kGridWidth, kBandHeight);
}

wxRect NormalFrameRect(const wxPoint& position, const wxSize& size)
{
    const int index = wxDisplay::GetFromPoint(position);
    const wxRect screen = wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
    wxRect rect(position, size);
    rect.width = std::min(rect.width, screen.width);
    rect.height = std::min(rect.height, screen.height);
    rect.x = std::clamp(rect.x, screen.x, screen.GetRight() + 1 - rect.width);
    rect.y = std::clamp(rect.y, screen.y, screen.GetBottom() + 1 - rect.height);
    return rect;
}

bool cSimulatorFrame::RestoreUsableSize()
{
    const wxSize size = GetSize();
    if (IsMaximized() || IsIconized() || IsFullScreen() ||
        (size.x >= kMinFrameSize.x && size.y >= kMinFrameSize.y)) {
        bNormalSizeAsked = false;
        return false;
    }
    if (bNormalSizeAsked) {
        return false;
    }
    bNormalSizeAsked = true;
    SetSize(rNormal);
    return true;
}

void cSimulatorFrame::OnSize(wxSizeEvent&)
{
    if (RestoreUsableSize()) {
        // The size event of the normal rectangle lays the frame out.
        return;
    }
    int w = 0;
    int h = 0;
    GetClientSize(&w, &h);
    const int band = ToolBarHeight();
    PlaceClientArea(w, h, bDemo);
    Place(pToolBar, 0, 0, w, band);
    Place(pThumbnails, 0, band, kColumnWidth, h - band - kSplashHeight);
    // As high as the whole client area: only its top lies inside the frame.
    Place(pSplash, 0, h - kSplashHeight, kColumnWidth, h);
    PlaceBottomBand(w, h, pToolBar != nullptr && pToolBar->GetToolState(kToolMixer));
    Update();
    Refresh(true);
}

void cSimulatorFrame::OnDemo(wxCommandEvent&)
{
    bDemo = !bDemo;
    int w = 0;
    int h = 0;
    GetClientSize(&w, &h);
    PlaceClientArea(w, h, bDemo);
    wxWindow* sideWindows[] = {pCodeDisplay, pMixerPanel, pGridPanel, pSplash, pThumbnails};
    for (wxWindow* window : sideWindows) {
        if (window != nullptr) {
            window->Show(!bDemo);
        }
    }
    Refresh(true);
    Update();
    TileViewers();
}

void cSimulatorFrame::OnMixer(wxCommandEvent&)
{
    int w = 0;
    int h = 0;
    GetClientSize(&w, &h);
    bool mixer = pToolBar->GetToolState(kToolMixer);
    pMixerPanel->Show(mixer);
    PlaceBottomBand(w, h, mixer);
}
