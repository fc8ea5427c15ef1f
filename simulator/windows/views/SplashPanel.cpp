/*
 * Paints the splash bitmap and, when the left button is released over it, hands the help page's
 * address to a launcher function. By default the launcher calls wxLaunchDefaultBrowser; the
 * constructor also takes another function instead.
 */
#include "SplashPanel.h"

#include "Resources.h"

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

namespace {

// Wraps the library call in a plain function, so that it can be stored in a BrowserLauncherFn.
bool LaunchDefaultBrowser(const wxString& url, int flags)
{
    return wxLaunchDefaultBrowser(url, flags);
}

} // namespace

wxString HelpPageAddress()
{
    wxString address;
    // An empty variable counts as unset, so the README address is used then too.
    if (wxGetEnv("OLVEN_HELP_URL", &address) && !address.empty())
        return address;
    // The address is built from the program's folder whether or not a README.md is actually there.
    wxFileName readme(wxStandardPaths::Get().GetExecutablePath());
    readme.SetFullName("README.md");
    return wxFileName::FileNameToURL(readme);
}

wxBEGIN_EVENT_TABLE(cSplashPanel, wxPanel)
    EVT_PAINT(cSplashPanel::OnPaint)
    EVT_LEFT_UP(cSplashPanel::OnLeftUp)
wxEND_EVENT_TABLE()

cSplashPanel::cSplashPanel(wxWindow* parent, BrowserLauncherFn launchBrowser)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      pBitmap(std::make_unique<wxBitmap>(GetResourceBitmap("bmp_splash"))),
      launchBrowser(launchBrowser ? std::move(launchBrowser) : BrowserLauncherFn(LaunchDefaultBrowser))
{
    SetCursor(wxCursor(wxCURSOR_HAND));
}

void cSplashPanel::Draw(wxDC& dc) const
{
    // Nothing is drawn when the bitmap resource did not load.
    if (pBitmap && pBitmap->IsOk())
        dc.DrawBitmap(*pBitmap, 2, 2, false);
}

void cSplashPanel::OnPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    Draw(dc);
    event.Skip();
}

void cSplashPanel::OnLeftUp(wxMouseEvent& event)
{
    launchBrowser(HelpPageAddress(), wxBROWSER_NEW_WINDOW);
    event.Skip();
}
