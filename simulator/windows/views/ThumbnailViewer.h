// cThumbnailViewer - the left column of the simulator's frame: one small
// picture of every register, each a button that opens the register's
// viewer. cThumbnail is one such picture with its caption.
//
// A click is handed to the frame through the ShowRegisterViewer callback,
// given the register's index (the frame's ShowRegisterViewer).
#ifndef OLVEN_SIMULATOR_VIEWS_THUMBNAILVIEWER_H
#define OLVEN_SIMULATOR_VIEWS_THUMBNAILVIEWER_H

#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include <functional>
#include <memory>
#include <vector>

class wxBitmapButton;
class wxImage;
class wxStaticText;

using ShowRegisterViewerFn = std::function<void(int index)>;

// The picture of a register's image as a thumbnail shows it: full size up
// to 150 pixels wide, wider images scaled down to about 150 pixels wide.
wxBitmap ThumbnailPicture(const wxImage& image);

class cThumbnail : public wxPanel {
public:
    // `image` is the register's display image; it must stay valid until the
    // thumbnail is removed.
    cThumbnail(wxWindow* parent, wxImage* image, const wxString& caption,
               ShowRegisterViewerFn showViewer, int index);

    // Takes the picture again from the register's image.
    void Update() override;

    void OnButton(wxCommandEvent& event);

    wxStaticText* pCaption = nullptr;
    std::unique_ptr<wxBitmap> pBitmap;
    wxImage* pImage = nullptr;
    wxBitmapButton* pButton = nullptr;
    ShowRegisterViewerFn showViewer;
    int nIndex = 0;

private:
    wxDECLARE_EVENT_TABLE();
};

class cThumbnailViewer : public wxScrolledWindow {
public:
    explicit cThumbnailViewer(wxWindow* parent, ShowRegisterViewerFn showViewer = {});

    // The frame's handler for a click on any thumbnail.
    void SetShowRegisterViewer(ShowRegisterViewerFn showViewer);

    // Appends the picture of register `index` with its caption ("[%d] %s"),
    // followed by a separating line.
    void AddThumbnail(wxImage* image, wxString caption, int index);

    // While one lives, the column is neither laid out nor drawn for each
    // thumbnail added; it is laid out once, when the batch ends. Loading a
    // file of many registers then costs in proportion to their count.
    class cBatch {
    public:
        explicit cBatch(cThumbnailViewer& column);
        ~cBatch();
        cBatch(const cBatch&) = delete;
        cBatch& operator=(const cBatch&) = delete;

    private:
        cThumbnailViewer& column;
    };

    // Removes and destroys every thumbnail and line.
    void ClearThumbnails();

    // Takes every thumbnail's picture again from its register's image.
    void Update() override;

    const std::vector<cThumbnail*>& GetThumbnails() const { return thumbnails; }

private:
    // The size of the scrolled area follows the contents.
    void FitToThumbnails();

    std::vector<cThumbnail*> thumbnails;
    int nOpenBatches = 0;
    ShowRegisterViewerFn showViewer;
};

#endif
