/*
 * Shows one register in an MDI child through a cArrayPanel, and turns mouse clicks into register
 * cells, numeric-view origins and save requests. The free functions do the arithmetic.
 * SaveFormatForFilter maps the dialog's filter index to a format, and SaveRegister sends it on to
 * SavePicture or SaveValues. PointUnderClick, InOverview and OverviewClickOrigin scale client
 * pixels to cells. The viewer stores the clicked cell in nPointX/nPointY and an overview origin in
 * nNumericOriginX/nNumericOriginY. UpdateView then pushes the register's data, its rendered colour
 * image (only while the host reports the registers at rest) and the numeric flag into the panel.
 */
#include "SimRegisterViewer.h"

#include "Array.h"
#include "ArrayPanel.h"
#include "DisplayGlobals.h"
#include "Register.h"

#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>

#include <charconv>
#include <memory>

namespace {

// Registers shorter than this open at twice their size.
const uint32_t kDoubleSizeBelowHeight = 128;

// An image that is not valid is skipped without a message; for a valid one, SaveFile reports its
// own failures through the log.
void SavePicture(const wxImage& picture, const wxString& path, wxBitmapType type)
{
    if (picture.IsOk()) {
        picture.SaveFile(path, type);
    }
}

// Builds the whole text first and writes it in binary mode, so the '\n' row ends reach the file
// unchanged. Opening, writing and closing are tried in that order, and the first failure gives the
// one logged error.
void SaveValues(const cArray& values, const wxString& path, char separator)
{
    std::string text = ValuesText(values, separator);
    wxFFile file(path, "wb");
    if (!file.IsOpened() || !file.Write(text.data(), text.size()) || !file.Close()) {
        wxLogError("Could not write the register's values to '%s'.", path);
    }
}

} // namespace

// Five filters, indices 0 to 4; SaveFormatForFilter relies on this order, so adding or reordering
// a filter means changing both.
const char* const kSaveWildcard =
    "BMP files (*.bmp)|*.bmp|JPEG files (*.jpg)|*.jpg|PNG files (*.png)|*.png|"
    "DAT files (*.dat)|*.dat|CSV files (*.csv)|*.csv";

// Any other index, such as -1 or 5, gives None, which SaveRegister treats as nothing to write.
eSaveFormat SaveFormatForFilter(int filterIndex)
{
    switch (filterIndex) {
    case 0: return eSaveFormat::Bmp;
    case 1: return eSaveFormat::Jpeg;
    case 2: return eSaveFormat::Png;
    case 3: return eSaveFormat::Dat;
    case 4: return eSaveFormat::Csv;
    default: return eSaveFormat::None;
    }
}

std::string ValuesText(const cArray& array, char separator)
{
    std::string text;
    char number[32];
    for (uint32_t y = 0; y < array.height; ++y) {
        for (uint32_t x = 0; x < array.width; ++x) {
            if (x > 0) {
                text += separator;
            }
            auto result = std::to_chars(number, number + sizeof number, array.Get(x, y));
            text.append(number, result.ptr);
        }
        text += '\n';
    }
    return text;
}

// DAT and CSV return from inside the switch, so only the three picture formats reach the rendering
// below; None writes nothing.
void SaveRegister(cRegister& reg, bool raw, const wxString& path, eSaveFormat format, bool drawNow)
{
    wxBitmapType type;
    switch (format) {
    case eSaveFormat::Bmp: type = wxBITMAP_TYPE_BMP; break;
    case eSaveFormat::Jpeg: type = wxBITMAP_TYPE_JPEG; break;
    case eSaveFormat::Png: type = wxBITMAP_TYPE_PNG; break;
    case eSaveFormat::Dat: SaveValues(*reg.data, path, ' '); return;
    case eSaveFormat::Csv: SaveValues(*reg.data, path, ','); return;
    default: return;
    }
    if (raw) {
        // The raw image is owned here and freed on return; the images from Render() and reg.image
        // are not deleted here.
        std::unique_ptr<wxImage> picture(reg.RenderRaw());
        SavePicture(*picture, path, type);
    } else {
        // While the core runs, the picture as last drawn.
        SavePicture(drawNow ? *reg.Render() : *reg.image, path, type);
    }
}

// Only the height decides: a 200x100 register asks for 400x200, a 64x300 one for 64x300.
wxSize ViewerClientSize(int width, int height)
{
    if (height < static_cast<int>(kDoubleSizeBelowHeight)) {
        return wxSize(2 * width, 2 * height);
    }
    return wxSize(width, height);
}

// Each cell spans client/size pixels. With a 400-pixel-wide client and a 100-wide register,
// cellWidth is 4, and a click at x = 10 gives 10 / 4 = 2.5, truncated to cell 2, so each pixel
// stays in the cell it lies in.
wxPoint PointUnderClick(wxPoint click, wxSize client, uint32_t width, uint32_t height)
{
    double cellWidth = static_cast<double>(client.x) / width;
    double cellHeight = static_cast<double>(client.y) / height;
    return wxPoint(TruncateToInt(click.x / cellWidth), TruncateToInt(click.y / cellHeight));
}

bool InOverview(wxPoint click, wxSize client)
{
    // The overview is treated as starting kOverviewInset pixels in from the top-left corner and
    // spanning client / kOverviewDivisor in each direction; the integer division sets its far
    // edge.
    return click.x >= kOverviewInset && click.x - kOverviewInset < client.x / kOverviewDivisor
        && click.y >= kOverviewInset && click.y - kOverviewInset < client.y / kOverviewDivisor;
}

wxPoint OverviewClickOrigin(wxPoint click, wxSize client, uint32_t width, uint32_t height)
{
    // Maps the click's offset inside the overview, as a fraction of the overview's size (client /
    // divisor), onto the same fraction of the register's width and height.
    double x = static_cast<double>(click.x - kOverviewInset) / client.x * kOverviewDivisor * width;
    double y = static_cast<double>(click.y - kOverviewInset) / client.y * kOverviewDivisor * height;
    return wxPoint(TruncateToInt(x), TruncateToInt(y));
}

wxString PlainTitle(const char* name)
{
    // From8BitData turns each byte of the name into one character, so a name that is not valid
    // UTF-8 still gives a title.
    return "Register - '" + wxString::From8BitData(name) + "'";
}

wxString PointAnalysisTitle(const char* name, int x, int y, float value)
{
    return wxString::Format("Register - '%s' : (%d, %d) = %f", wxString::From8BitData(name), x, y,
                            static_cast<double>(value));
}

wxBEGIN_EVENT_TABLE(cSimRegisterViewer, cSimBaseChildFrame)
    EVT_SIZE(cSimRegisterViewer::OnSize)
    EVT_LEFT_UP(cSimRegisterViewer::OnLeftUp)
    EVT_RIGHT_UP(cSimRegisterViewer::OnRightUp)
    EVT_MENU(kSaveImageId, cSimRegisterViewer::OnSaveImage)
    EVT_MENU(kSaveRawImageId, cSimRegisterViewer::OnSaveRawImage)
wxEND_EVENT_TABLE()

cSimRegisterViewer::cSimRegisterViewer(wxAuiMDIParentFrame* parent, cViewerHost* frame,
                                       cRegister* reg, int slot)
    : cSimBaseChildFrame(parent, frame, "Register Viewer", slot)
{
    // The panel must exist before UpdateView and OnSize use it. This UpdateView call returns at
    // once, because a new viewer is hidden and not yet a notebook page.
    pPanel = new cArrayPanel(this, reg->data);
    pRegister = reg;
    UpdateView();
    SetTitle(PlainTitle(reg->name));
    // Set after the panel exists, so the size event this causes stretches the panel over the new
    // client area.
    SetClientSize(ViewerClientSize(static_cast<int>(reg->data->width),
                                   static_cast<int>(reg->data->height)));
}

void cSimRegisterViewer::UpdateView()
{
    // Show() calls UpdateView after adding the page, so a viewer that is hidden now is brought up
    // to date when it opens.
    if (!IsOpen()) {
        return;
    }
    if (bPointAnalysis) {
        // The title shows the value at the last clicked cell, read from the register's data each
        // time the view is updated.
        float value = pRegister->data->Get(static_cast<uint32_t>(nPointX),
                                           static_cast<uint32_t>(nPointY));
        SetTitle(PointAnalysisTitle(pRegister->name, nPointX, nPointY, value));
    }
    pPanel->SetArray(pRegister->data);
    // While the core runs, the viewer keeps showing the kind of picture it
    // last drew; the frame has it updated between two instructions.
    if (pFrame->RegistersAtRest()) {
        // Only at rest is the colour picture rendered again or dropped: a register without colour
        // gets a null image, so the panel shows its values instead.
        pPanel->pColourImage = pRegister->colour ? pRegister->Render() : nullptr;
    }
    if (pPanel->pColourImage == nullptr) {
        pPanel->SetNumeric(bNumericView);
    }
    // false: the panel repaints without erasing its background first.
    pPanel->Refresh(false);
}

void cSimRegisterViewer::OnSize(wxSizeEvent& event)
{
    // Size events can arrive while the base class is still being built.
    if (pPanel != nullptr) {
        wxSize client = GetClientSize();
        // The panel always fills the client area from its top-left corner.
        pPanel->SetSize(0, 0, client.x, client.y);
        pPanel->Refresh(false);
    }
    event.Skip();
}

void cSimRegisterViewer::OnLeftUp(wxMouseEvent& event)
{
    wxSize client = GetClientSize();
    wxPoint click = event.GetPosition();
    const cArray& values = *pRegister->data;
    // Every left click sets the analysed cell, a click on the overview too, so the title follows
    // the cell under the mouse.
    wxPoint point = PointUnderClick(click, client, values.width, values.height);
    nPointX = point.x;
    nPointY = point.y;
    UpdateView();
    if (InOverview(click, client)) {
        wxPoint origin = OverviewClickOrigin(click, client, values.width, values.height);
        nNumericOriginX = origin.x;
        nNumericOriginY = origin.y;
        // The origin is not kept by this viewer, so the host redraws every register and updates
        // every open viewer.
        pFrame->RedrawAllRegisters();
    }
    event.Skip();
}

void cSimRegisterViewer::OnRightUp(wxMouseEvent& event)
{
    wxMenu menu;
    menu.Append(kSaveImageId, "Save Image", "");
    menu.Append(kSaveRawImageId, "Save Raw Image", "");
    // PopupMenu returns once the menu closes; a chosen item arrives as a menu event, which the
    // event table sends to OnSaveImage or OnSaveRawImage.
    PopupMenu(&menu, event.GetPosition());
    event.Skip();
}

void cSimRegisterViewer::OnSaveImage(wxCommandEvent&)
{
    AskAndSave(false);
}

void cSimRegisterViewer::OnSaveRawImage(wxCommandEvent&)
{
    AskAndSave(true);
}

void cSimRegisterViewer::AskAndSave(bool raw)
{
    wxFileDialog dialog(this, "Save Location...", "", "", kSaveWildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    // Cancelling the dialog writes nothing.
    if (dialog.ShowModal() != wxID_OK) {
        return;
    }
    wxString path = dialog.GetPath();
    if (path.empty()) {
        // wxGTK answers GetPath() only from the native chooser; an answer
        // given without it (a modal-dialog hook) is kept as folder and name.
        path = wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
    }
    // Whether the core is at rest decides whether the display image is rendered afresh or saved as
    // last drawn.
    SaveRegister(*pRegister, raw, path, SaveFormatForFilter(dialog.GetFilterIndex()), pFrame->RegistersAtRest());
}
