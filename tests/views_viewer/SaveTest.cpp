// "Save Image" and "Save Raw Image" from a viewer's menu, with the file
// dialog answered by the toolkit's testing hook: the filter picks the format,
// whatever the typed name says.
#include "ImageChecks.h"
#include "ViewerFixture.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/testing.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Answers the save dialog with a path and a filter, as a user would.
class cExpectSaveAs : public wxExpectModalBase<wxFileDialog> {
public:
    // Keeps the path and the filter index that OnInvoked gives the dialog when the save command
    // shows it.
    cExpectSaveAs(const wxString& path, int filter) : path(path), filter(filter) {}

protected:
    // Runs instead of showing the dialog. It fills in the path and the filter as if a user had
    // typed and picked them, and returns wxID_OK so the command goes on to write the file.
    int OnInvoked(wxFileDialog* dialog) const override
    {
        dialog->SetPath(path);
        dialog->SetFilterIndex(filter);
        return wxID_OK;
    }

private:
    wxString path;
    int filter;
};

// Keeps what the viewer and the image handlers report instead of showing it.
class cLogCollector : public wxLog {
public:
    // Every message logged while this target is active, one per line, so a test can search it for
    // file names.
    wxString text;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& message) override { text += message + "\n"; }
};

// Reads the whole file as bytes; binary mode keeps image data and line endings exactly as written.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ViewerSave : public ViewerFixture {
protected:
    void SetUp() override
    {
        ViewerFixture::SetUp();
        // mkdtemp rewrites the XXXXXX in place and returns null on failure; the ASSERT then stops
        // the test before anything is saved.
        char pattern[] = "/tmp/olven-viewer-save-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        SetPalette(0);
        // Values the palette and the raw image draw differently, NaN
        // included.
        reg = &AddRegister(3, 2, "saved");
        const float values[] = {-100.0f, 0.0f, 100.0f, 50.0f, 1000.0f, NAN};
        std::copy(values, values + 6, reg->data->data);
        viewer = Open(*reg);
    }

    // The viewers go first, through the fixture, and only then is the folder the tests wrote into
    // removed.
    void TearDown() override
    {
        ViewerFixture::TearDown();
        fs::remove_all(folder);
    }

    // Sends the menu command through the viewer's own event handler, as the menu would.
    // wxTEST_DIALOG answers the one file dialog it opens with this path and filter index.
    void SaveAs(int menuId, const fs::path& path, int filter)
    {
        wxCommandEvent command(wxEVT_MENU, menuId);
        command.SetEventObject(viewer);
        wxTEST_DIALOG(viewer->GetEventHandler()->ProcessEvent(command),
                      cExpectSaveAs(path.string(), filter));
    }

    fs::path folder;
    cRegister* reg = nullptr;
    cSimRegisterViewer* viewer = nullptr;
};

struct cFormatCase {
    const char* what;
    int menuId;
    int filter;
    const char* fileName;
    // The leading bytes the written file must start with for the chosen format.
    std::string magic;
};

// The saving fixture plus a parameter, so each cFormatCase runs against its own viewer and
// temporary folder.
class ViewerSaveFormats : public ViewerSave, public testing::WithParamInterface<cFormatCase> {};

TEST_P(ViewerSaveFormats, WritesTheFormatOfTheChosenFilter)
{
    const cFormatCase& c = GetParam();
    fs::path path = folder / c.fileName;

    SaveAs(c.menuId, path, c.filter);

    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(c.magic, ReadFile(path).substr(0, c.magic.size()));
    // wxBITMAP_TYPE_ANY makes the loader go by the content, which matters for the case whose name
    // has no extension.
    wxImage loaded(path.string(), wxBITMAP_TYPE_ANY);
    ASSERT_TRUE(loaded.IsOk());
    EXPECT_EQ(wxSize(3, 2), loaded.GetSize());
}

const std::string kBmp = "BM";
const std::string kJpeg = "\xff\xd8\xff";
const std::string kPng = "\x89PNG";

// In the last two cases the name's extension disagrees with the filter or is missing. The leading
// bytes show that the filter index alone picks the format.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerSaveFormats,
    testing::Values(cFormatCase{"image_bmp", kSaveImageId, 0, "a.bmp", kBmp},
                    cFormatCase{"image_jpeg", kSaveImageId, 1, "a.jpg", kJpeg},
                    cFormatCase{"image_png", kSaveImageId, 2, "a.png", kPng},
                    cFormatCase{"raw_bmp", kSaveRawImageId, 0, "r.bmp", kBmp},
                    cFormatCase{"raw_jpeg", kSaveRawImageId, 1, "r.jpg", kJpeg},
                    cFormatCase{"raw_png", kSaveRawImageId, 2, "r.png", kPng},
                    cFormatCase{"png_filter_beats_bmp_name", kSaveImageId, 2, "named.bmp", kPng},
                    cFormatCase{"bmp_filter_beats_no_extension", kSaveRawImageId, 0, "plain", kBmp}),
    [](const testing::TestParamInfo<cFormatCase>& info) { return info.param.what; });

// The register holds -100, 0, 100 / 50, 1000, NaN under palette 0.
TEST_F(ViewerSave, EachCommandWritesItsOwnPictureAtRegisterSize)
{
    struct {
        int menuId;
        const char* name;
        int filter;
        std::vector<wxColour> pixels;
    } cases[] = {
        // Palette colours, then the over colour and the NaN colour.
        {kSaveImageId, "image.png", 2,
         {{255, 0, 0}, {1, 0, 0}, {0, 252, 0}, {0, 126, 0}, {0, 255, 0}, {255, 255, 0}}},
        // Grey levels v + 128 clamped to 0..255, and red for NaN.
        {kSaveRawImageId, "raw.bmp", 0,
         {{28, 28, 28}, {128, 128, 128}, {228, 228, 228}, {178, 178, 178}, {255, 255, 255},
          {255, 0, 0}}},
    };
    // Raw grey is v + 128 held to 0..255: -100 gives 28, 100 gives 228, and 1000 gives 1128, which
    // is held at 255.
    for (const auto& c : cases) {
        SaveAs(c.menuId, folder / c.name, c.filter);
        wxImage loaded((folder / c.name).string(), wxBITMAP_TYPE_ANY);
        ASSERT_TRUE(loaded.IsOk()) << c.name;
        EXPECT_EQ(c.pixels, RowMajorPixels(loaded)) << c.name;
    }
}

TEST_F(ViewerSave, SaveImageOfAColourRegisterWritesItsPlanes)
{
    cArray red(3, 2), green(3, 2), blue(3, 2);
    red.Clear();
    green.Clear();
    blue.Clear();
    // Each plane is converted on its own: 300 is held at 255, 12.9 drops to 12 and -4 is held at
    // 0, as the expected pixels below show.
    red.data[0] = 300.0f;
    green.data[1] = 12.9f;
    blue.data[2] = -4.0f;
    reg->red = &red;
    reg->green = &green;
    reg->blue = &blue;
    reg->colour = true;
    reg->dirty = true;
    fs::path path = folder / "colour.png";

    SaveAs(kSaveImageId, path, 2);
    // These arrays live on this stack, while the register stays in the fixture until TearDown, so
    // its plane pointers are cleared right after the save.
    reg->red = reg->green = reg->blue = nullptr;

    wxImage loaded(path.string(), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(loaded.IsOk());
    std::vector<wxColour> expected = {{255, 0, 0}, {0, 12, 0}, {0, 0, 0},
                                      {0, 0, 0},   {0, 0, 0},  {0, 0, 0}};
    EXPECT_EQ(expected, RowMajorPixels(loaded));
}

TEST_F(ViewerSave, DatAndCsvFiltersWriteTheValuesForEitherCommand)
{
    struct {
        int menuId;
        int filter;
        const char* name;
        const char* expected;
    } cases[] = {
        {kSaveImageId, 3, "v.dat", "-100 0 100\n50 1000 nan\n"},
        {kSaveRawImageId, 3, "r.dat", "-100 0 100\n50 1000 nan\n"},
        {kSaveImageId, 4, "v.csv", "-100,0,100\n50,1000,nan\n"},
        {kSaveRawImageId, 4, "r.png", "-100,0,100\n50,1000,nan\n"},
    };
    // Filters 3 and 4 write text whatever the command. The last case shows that a .png name still
    // gets comma-separated values.
    for (const auto& c : cases) {
        SaveAs(c.menuId, folder / c.name, c.filter);
        EXPECT_EQ(c.expected, ReadFile(folder / c.name)) << c.name;
    }
}

TEST_F(ViewerSave, CancellingTheDialogWritesNothing)
{
    wxCommandEvent command(wxEVT_MENU, kSaveImageId);
    command.SetEventObject(viewer);
    // wxExpectModal answers with wxID_CANCEL, so the command returns without writing and the
    // folder stays as mkdtemp made it.
    wxTEST_DIALOG(viewer->GetEventHandler()->ProcessEvent(command),
                  wxExpectModal<wxFileDialog>((folder / "no.png").string(), wxID_CANCEL));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ViewerSave, AnUnwritablePathIsReportedAndChangesNothing)
{
    cLogCollector* log = new cLogCollector;
    // SetActiveTarget hands back the previous target. That target is put back before the collector
    // is deleted, so logging never reaches a freed object.
    wxLog* previous = wxLog::SetActiveTarget(log);
    fs::path missing = folder / "missing";

    // The folder named missing is never created, so both the text writer and the image writer
    // fail.
    SaveAs(kSaveImageId, missing / "x.csv", 4);
    SaveAs(kSaveImageId, missing / "x.png", 2);

    wxLog::SetActiveTarget(previous);
    wxString logged = log->text;
    delete log;
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_NE(wxNOT_FOUND, logged.Find("x.csv")) << logged;
    EXPECT_NE(wxNOT_FOUND, logged.Find("x.png")) << logged;
    EXPECT_EQ("Register - 'saved'", viewer->GetTitle());
}

} // namespace
