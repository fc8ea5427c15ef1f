// cSplashPanel - the product picture at the foot of the thumbnail column; a
// click (release of the left button) opens the help page in a new browser
// window.
//
// The help page's address is the simulator's one setting: the environment
// variable OLVEN_HELP_URL when it is set and not empty, otherwise the
// README.md beside the program as a file:// address (HelpPageAddress).
#ifndef OLVEN_SIMULATOR_VIEWS_SPLASHPANEL_H
#define OLVEN_SIMULATOR_VIEWS_SPLASHPANEL_H

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <functional>
#include <memory>

class wxDC;

// Opens `url` with wxLaunchDefaultBrowser's flags; the default launches the
// desktop's browser.
using BrowserLauncherFn = std::function<bool(const wxString& url, int flags)>;

wxString HelpPageAddress();

class cSplashPanel : public wxPanel {
public:
    explicit cSplashPanel(wxWindow* parent, BrowserLauncherFn launchBrowser = {});

    // Draws the picture at (2, 2), as the panel paints itself.
    void Draw(wxDC& dc) const;

    void OnPaint(wxPaintEvent& event);
    void OnLeftUp(wxMouseEvent& event);

    std::unique_ptr<wxBitmap> pBitmap;

private:
    BrowserLauncherFn launchBrowser;

    wxDECLARE_EVENT_TABLE();
};

#endif
