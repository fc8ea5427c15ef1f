// The program's built-in artwork, looked up by name: the toolbar pictures
// ("ico_open", "ico_step", ... 16 x 15), the frame icon "aaaaaa" (32 x 32)
// and the splash picture "bmp_splash" (196 x 66).
#ifndef OLVEN_SIMULATOR_RESOURCES_RESOURCES_H
#define OLVEN_SIMULATOR_RESOURCES_RESOURCES_H

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/string.h>

// The named picture; an invalid bitmap (IsOk() false) for an unknown name.
wxBitmap GetResourceBitmap(const wxString& name);

// The named picture as an icon; an invalid icon for an unknown name.
wxIcon GetResourceIcon(const wxString& name);

#endif
