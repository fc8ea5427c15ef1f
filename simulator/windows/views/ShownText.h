// What a message box or a grid cell shows of a text that can be of any
// length (a script's string, a variable's name): the text itself up to a
// bound, else its beginning followed by "...". Drawing a text of megabytes
// would hold the window for minutes; the records keep the whole text.
#ifndef OLVEN_SIMULATOR_VIEWS_SHOWNTEXT_H
#define OLVEN_SIMULATOR_VIEWS_SHOWNTEXT_H

#include <wx/string.h>

#include <cstddef>

// A box shows at most this many characters in at most this many lines.
constexpr size_t kBoxTextCharacters = 2000;
constexpr size_t kBoxTextLines = 40;
// A grid cell shows at most this many characters.
constexpr size_t kCellTextCharacters = 200;

extern const char kCutMarker[];

// The text cut after `characters` characters or before line `lines` + 1,
// whichever comes first, with kCutMarker added where it was cut.
wxString ShownText(const wxString& text, size_t characters, size_t lines = static_cast<size_t>(-1));

// An information box without a parent and with an OK button, waiting until
// it is closed. The caption is always shown as the title, also the one that
// GTK's own message box leaves out (its default, "Message").
void ShowInformationBox(const wxString& text, const wxString& caption, long icon);

#endif
