// cSimRegisterViewer - an MDI child that shows one register through an array
// panel: the value under a click in its title (Point Analysis), a click on
// the overview moves the numeric view, and its right-click menu saves the
// register as a picture.
//
// The arithmetic of clicks, titles and file formats is in the plain functions
// below, which need no window.
#ifndef OLVEN_SIMULATOR_VIEWS_SIMREGISTERVIEWER_H
#define OLVEN_SIMULATOR_VIEWS_SIMREGISTERVIEWER_H

#include "SimBaseChildFrame.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <string>

class cArray;
class cArrayPanel;
class cRegister;

// Menu ids of the right-click menu.
constexpr int kSaveImageId = 2319;
constexpr int kSaveRawImageId = 2320;

// The filters of the save dialog, in the order of eSaveFormat.
extern const char* const kSaveWildcard;

// What a save writes, chosen by the dialog's filter alone.
enum class eSaveFormat { Bmp, Jpeg, Png, Dat, Csv, None };

eSaveFormat SaveFormatForFilter(int filterIndex);

// Writes the register to `path` in `format`: the display image (palette
// colours, or the colour planes) or, when `raw`, the grey raw image; DAT and
// CSV write the register's values whichever picture was asked for. A failure
// is reported through the library's log, as the image handlers report theirs.
// Without drawNow (the core is running) the display image is saved as last
// drawn.
void SaveRegister(cRegister& reg, bool raw, const wxString& path, eSaveFormat format, bool drawNow = true);

// The values of `array`, one line per row, separated by `separator`, each
// printed as the shortest text that reads back as the same float.
std::string ValuesText(const cArray& array, char separator);

// Client size a new viewer asks for: doubled for registers under 128 rows.
wxSize ViewerClientSize(int width, int height);

// The register cell under a click, the register being stretched over the
// whole client area.
wxPoint PointUnderClick(wxPoint click, wxSize client, uint32_t width, uint32_t height);

// Whether a click lies on the overview of the numeric view, and the numeric
// origin that such a click selects.
bool InOverview(wxPoint click, wxSize client);
wxPoint OverviewClickOrigin(wxPoint click, wxSize client, uint32_t width, uint32_t height);

wxString PlainTitle(const char* name);
wxString PointAnalysisTitle(const char* name, int x, int y, float value);

class cSimRegisterViewer : public cSimBaseChildFrame {
public:
    // `reg` is not owned; it must outlive the viewer.
    cSimRegisterViewer(wxAuiMDIParentFrame* parent, cViewerHost* frame, cRegister* reg, int slot);

    // Brings title and panel up to date with the register and the display
    // flags; nothing while the viewer is hidden.
    void UpdateView() override;

    cArrayPanel* pPanel = nullptr;
    cRegister* pRegister = nullptr;

private:
    void OnSize(wxSizeEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnSaveImage(wxCommandEvent& event);
    void OnSaveRawImage(wxCommandEvent& event);
    void AskAndSave(bool raw);

    wxDECLARE_EVENT_TABLE();
};

#endif
