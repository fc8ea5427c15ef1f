// Where the frame's children go: a toolbar band across the top, a column of
// thumbnails with the splash panel at its foot on the left, a bottom band of
// listing, variable grid and mixer, and the register viewers in the rest.
#include "SimulatorFrame.h"

#include "CodeDisplay.h"
#include "SplashPanel.h"
#include "ThumbnailViewer.h"

#include <wx/aui/tabmdi.h>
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

// A frame narrower or lower than its bands leaves some windows no room: they
// get none, never a negative size (which GTK refuses with a complaint).
void Place(wxWindow* window, int x, int y, int width, int height)
{
    if (window != nullptr) {
        window->SetSize(x, y, std::max(width, 0), std::max(height, 0));
    }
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

void cSimulatorFrame::OnSize(wxSizeEvent&)
{
    int w = 0;
    int h = 0;
    GetClientSize(&w, &h);
    const int band = ToolBarHeight();
    // A new window's first size event can come at a few pixels, before the
    // window has its real size; the layout waits for that.
    if (w < kColumnWidth || h < band + kSplashHeight) {
        return;
    }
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
