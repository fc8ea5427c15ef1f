#include "Screenshot.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

namespace {

void LetItPaint(wxWindow* window)
{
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
    const wxRect area = window->GetScreenRect();
    wxBitmap bitmap(area.GetWidth(), area.GetHeight(), 24);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, area.GetWidth(), area.GetHeight(), &screen, area.GetX(), area.GetY());
    memory.SelectObject(wxNullBitmap);
    return bitmap;
}

bool SaveScreenshot(wxWindow* window, const wxString& name)
{
    const wxBitmap bitmap = CaptureWindow(window);
    return bitmap.ConvertToImage().SaveFile(wxString(OLVEN_TEST_OUTPUT_DIR) + "/" + name + ".png",
                                            wxBITMAP_TYPE_PNG);
}
