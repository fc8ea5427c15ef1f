#include "ShownText.h"

// The generic box builds on the declarations of the toolkit's box.
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

const char kCutMarker[] = "...";

wxString ShownText(const wxString& text, size_t characters, size_t lines)
{
    size_t end = 0;
    size_t lineBreaks = 0;
    for (wxString::const_iterator c = text.begin(); c != text.end(); ++c, ++end) {
        if (end == characters || (*c == '\n' && ++lineBreaks == lines)) {
            return text.substr(0, end) + kCutMarker;
        }
    }
    return text;
}

void ShowInformationBox(const wxString& text, const wxString& caption, long icon)
{
    const wxString shown = ShownText(text, kBoxTextCharacters, kBoxTextLines);
    const long style = wxOK | icon | wxDIALOG_NO_PARENT;
    // GTK's box drops a title equal to the toolkit's default caption; the
    // toolkit's own box, drawn by wxWidgets, keeps every title.
    if (caption == wxMessageBoxCaptionStr) {
        wxGenericMessageDialog box(nullptr, shown, caption, style);
        box.ShowModal();
        return;
    }
    wxMessageDialog box(nullptr, shown, caption, style);
    box.ShowModal();
}
