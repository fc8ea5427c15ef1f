// Saves what a shown window looks like on the display as a PNG beside the
// test program, for a person to look at.
#ifndef OLVEN_TESTS_VIEWS_LISTING_SCREENSHOT_H
#define OLVEN_TESTS_VIEWS_LISTING_SCREENSHOT_H

#include <wx/bitmap.h>
#include <wx/string.h>

class wxWindow;

// Lets the window finish painting and copies its on-screen pixels.
wxBitmap CaptureWindow(wxWindow* window);

// Captures the window into OLVEN_TEST_OUTPUT_DIR/<name>.png; true when saved.
bool SaveScreenshot(wxWindow* window, const wxString& name);

#endif
