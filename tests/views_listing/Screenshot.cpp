#include "Screenshot.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

void LetItPaint(wxWindow* window)
{
    // Windows of earlier tests go first, so that none is unmapped over this
    // one while it is captured.
    wxTheApp->ProcessIdle();
    window->Refresh();
    window->Update();
    // The X server maps and exposes the window asynchronously; give it a
    // bounded number of rounds to deliver those events.
    for (int i = 0; i < 20; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(10);
    }
}

} // namespace

wxBitmap CaptureWindow(wxWindow* window)
{
    LetItPaint(window);
    // Read the pixels back from the X server itself: the toolkit's screen
    // device context keeps the first picture it took of the screen.
    const wxRect area = window->GetScreenRect();
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return wxBitmap();
    XImage* shot = XGetImage(display, DefaultRootWindow(display), area.GetX(), area.GetY(), area.GetWidth(),
                             area.GetHeight(), AllPlanes, ZPixmap);
    wxImage image(area.GetWidth(), area.GetHeight());
    if (shot != nullptr) {
        for (int y = 0; y < area.GetHeight(); ++y) {
            for (int x = 0; x < area.GetWidth(); ++x) {
                const unsigned long pixel = XGetPixel(shot, x, y);
                image.SetRGB(x, y, (pixel & shot->red_mask) >> 16, (pixel & shot->green_mask) >> 8,
                             pixel & shot->blue_mask);
            }
        }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return wxBitmap(image);
}

bool SaveScreenshot(wxWindow* window, const wxString& name)
{
    const wxBitmap bitmap = CaptureWindow(window);
    return bitmap.ConvertToImage().SaveFile(wxString(OLVEN_TEST_OUTPUT_DIR) + "/" + name + ".png",
                                            wxBITMAP_TYPE_PNG);
}
