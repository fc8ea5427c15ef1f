#include "ThumbnailViewer.h"

#include <wx/bmpbuttn.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

const int kButtonId = 0;
const int kThumbnailWidth = 150;

} // namespace

wxBitmap ThumbnailPicture(const wxImage& image)
{
    // A register without a picture still gets a button, showing nothing.
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return wxBitmap(1, 1);
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    if (w <= kThumbnailWidth)
        return wxBitmap(image);
    const double s = static_cast<double>(kThumbnailWidth) / w;
    // A very flat register would round to no rows at all.
    const int width = std::max(1, static_cast<int>(w * s));
    const int height = std::max(1, static_cast<int>(h * s));
    return wxBitmap(image.Copy().Rescale(width, height, wxIMAGE_QUALITY_NORMAL));
}

wxBEGIN_EVENT_TABLE(cThumbnail, wxPanel)
    EVT_BUTTON(kButtonId, cThumbnail::OnButton)
wxEND_EVENT_TABLE()

cThumbnail::cThumbnail(wxWindow* parent, wxImage* image, const wxString& caption,
                       ShowRegisterViewerFn showViewer, int index)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      pBitmap(std::make_unique<wxBitmap>(ThumbnailPicture(*image))),
      pImage(image),
      showViewer(std::move(showViewer)),
      nIndex(index)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    pButton = new wxBitmapButton(this, kButtonId, *pBitmap, wxDefaultPosition, wxDefaultSize,
                                 wxBU_AUTODRAW, wxDefaultValidator, "button");
    sizer->Add(pButton, 1, wxALL | wxALIGN_CENTER, 3);
    pCaption = new wxStaticText(this, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    sizer->Add(pCaption, 0, wxALL | wxALIGN_CENTER, 3);
    SetSizer(sizer);
    sizer->SetSizeHints(this);
}

void cThumbnail::Update()
{
    pBitmap = std::make_unique<wxBitmap>(ThumbnailPicture(*pImage));
    pButton->SetBitmapLabel(*pBitmap);
}

void cThumbnail::OnButton(wxCommandEvent&)
{
    if (showViewer)
        showViewer(nIndex);
}

cThumbnailViewer::cThumbnailViewer(wxWindow* parent, ShowRegisterViewerFn showViewer)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel"),
      showViewer(std::move(showViewer))
{
    SetSizer(new wxFlexGridSizer(1, 0, 0));
    SetScrollbars(0, 1, 0, 0, 0, 0, true);
    SetScrollRate(50, 50);
    SetBackgroundColour(wxColour(255, 255, 255, 255));
}

void cThumbnailViewer::SetShowRegisterViewer(ShowRegisterViewerFn callback)
{
    showViewer = std::move(callback);
    for (cThumbnail* thumbnail : thumbnails)
        thumbnail->showViewer = showViewer;
}

void cThumbnailViewer::AddThumbnail(wxImage* image, wxString caption, int index)
{
    auto* thumbnail = new cThumbnail(this, image, caption, showViewer, index);
    GetSizer()->Add(thumbnail, 1, wxEXPAND, 0);
    auto* line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine");
    GetSizer()->Add(line, 0, wxEXPAND | wxBOTTOM, 3);
    thumbnails.push_back(thumbnail);
    if (nOpenBatches == 0) {
        FitToThumbnails();
    }
}

void cThumbnailViewer::FitToThumbnails()
{
    // The frame places the column; only the scrolled area follows the
    // contents, so a long column scrolls instead of covering the splash.
    FitInside();
}

cThumbnailViewer::cBatch::cBatch(cThumbnailViewer& thumbnailColumn) : column(thumbnailColumn)
{
    ++column.nOpenBatches;
    column.Freeze();
}

cThumbnailViewer::cBatch::~cBatch()
{
    if (--column.nOpenBatches == 0) {
        column.FitToThumbnails();
    }
    column.Thaw();
}

void cThumbnailViewer::ClearThumbnails()
{
    thumbnails.clear();
    GetSizer()->Clear(true);
    FitToThumbnails();
}

void cThumbnailViewer::Update()
{
    for (cThumbnail* thumbnail : thumbnails)
        thumbnail->Update();
}
