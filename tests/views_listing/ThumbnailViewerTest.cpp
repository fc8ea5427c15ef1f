// The thumbnail column: picture sizes, the click that opens a register's
// viewer, refreshing and clearing, and how the column looks.
#include "Screenshot.h"
#include "ThumbnailViewer.h"

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <memory>
#include <vector>

namespace {

struct SizeCase {
    int width, height;
    int shownWidth, shownHeight;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.width << "x" << c.height; }

class ThumbnailSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ThumbnailSize, FollowsTheScalingRule)
{
    const SizeCase& c = GetParam();
    const wxBitmap picture = ThumbnailPicture(wxImage(c.width, c.height));
    EXPECT_EQ(c.shownWidth, picture.GetWidth());
    EXPECT_EQ(c.shownHeight, picture.GetHeight());
}

const SizeCase kSizes[] = {
    {100, 80, 100, 80}, {300, 200, 150, 100}, {281, 100, 149, 53}, {291, 10, 149, 5},
    {562, 562, 149, 149}, {150, 150, 150, 150}, {151, 151, 150, 150},
    {1000, 2, 150, 1}, // too flat to keep a row: one row, not none
};

INSTANTIATE_TEST_SUITE_P(ListingThumbnails, ThumbnailSize, testing::ValuesIn(kSizes));

TEST(ListingThumbnailPicture, RegisterWithoutAPictureGetsABlankOne)
{
    // A register whose picture could not be made (no pixels) still gets a
    // button to open its viewer.
    const wxBitmap picture = ThumbnailPicture(wxImage());
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(1, picture.GetWidth());
}

class ListingThumbnailColumn : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "thumbnails", wxPoint(700, 0), wxSize(200, 420));
        viewer = new cThumbnailViewer(frame, [this](int index) { opened.push_back(index); });
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    wxImage* AddRegister(int width, int height, const wxColour& colour, const wxString& name)
    {
        auto image = std::make_unique<wxImage>(width, height);
        image->SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        const int index = static_cast<int>(images.size());
        viewer->AddThumbnail(image.get(), wxString::Format("[%d] %s", index, name), index);
        images.push_back(std::move(image));
        return images.back().get();
    }

    void Click(int thumbnail)
    {
        wxBitmapButton* button = viewer->GetThumbnails()[thumbnail]->pButton;
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }

    static wxColour ButtonPixel(const cThumbnail* thumbnail)
    {
        const wxImage shown = thumbnail->pButton->GetBitmapLabel().ConvertToImage();
        return wxColour(shown.GetRed(0, 0), shown.GetGreen(0, 0), shown.GetBlue(0, 0));
    }

    wxFrame* frame = nullptr;
    cThumbnailViewer* viewer = nullptr;
    std::vector<int> opened;
    std::vector<std::unique_ptr<wxImage>> images;
};

TEST_F(ListingThumbnailColumn, EachThumbnailIsFollowedByALineInRegisterOrder)
{
    AddRegister(64, 48, *wxRED, "image");
    AddRegister(300, 200, *wxGREEN, "edges");
    ASSERT_EQ(2u, viewer->GetThumbnails().size());
    wxSizer* sizer = viewer->GetSizer();
    ASSERT_EQ(4u, sizer->GetItemCount());
    EXPECT_EQ(viewer->GetThumbnails()[0], sizer->GetItem(size_t{0})->GetWindow());
    EXPECT_NE(nullptr, dynamic_cast<wxStaticLine*>(sizer->GetItem(1)->GetWindow()));
    EXPECT_EQ(viewer->GetThumbnails()[1], sizer->GetItem(2)->GetWindow());
    EXPECT_NE(nullptr, dynamic_cast<wxStaticLine*>(sizer->GetItem(3)->GetWindow()));
    EXPECT_EQ("[1] edges", viewer->GetThumbnails()[1]->pCaption->GetLabel());
    EXPECT_EQ(150, viewer->GetThumbnails()[1]->pBitmap->GetWidth());
}

TEST_F(ListingThumbnailColumn, ABatchLaysTheColumnOutOnceWhenItEnds)
{
    AddRegister(16, 16, *wxBLUE, "before");
    const int before = viewer->GetVirtualSize().y;
    {
        cThumbnailViewer::cBatch batch(*viewer);
        for (int i = 0; i < 19; ++i)
            AddRegister(16, 16, *wxBLUE, "r");
        EXPECT_EQ(before, viewer->GetVirtualSize().y) << "laid out before the batch ended";
    }
    EXPECT_FALSE(viewer->IsFrozen());
    EXPECT_EQ(40u, viewer->GetSizer()->GetItemCount());
    // The scrolled area holds the whole column, longer than the window.
    EXPECT_GT(viewer->GetSizer()->GetMinSize().y, viewer->GetClientSize().y);
    EXPECT_EQ(viewer->GetSizer()->GetMinSize().y, viewer->GetVirtualSize().y);
}

TEST_F(ListingThumbnailColumn, ClickOpensTheViewerOfThatRegisterOnly)
{
    for (int i = 0; i < 3; ++i)
        AddRegister(16, 16, *wxBLUE, "r");
    Click(2);
    Click(0);
    Click(2);
    EXPECT_EQ((std::vector<int>{2, 0, 2}), opened);
}

TEST_F(ListingThumbnailColumn, CallbackGivenLaterReachesExistingThumbnails)
{
    AddRegister(16, 16, *wxBLUE, "r");
    std::vector<int> later;
    viewer->SetShowRegisterViewer([&later](int index) { later.push_back(index); });
    Click(0);
    EXPECT_EQ(std::vector<int>{0}, later);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ListingThumbnailColumn, UpdateTakesThePictureAgainFromTheRegisterImage)
{
    wxImage* small = AddRegister(20, 10, *wxBLACK, "small");
    wxImage* wide = AddRegister(300, 30, *wxBLACK, "wide");
    small->SetRGB(wxRect(0, 0, 20, 10), 0, 200, 0);
    wide->SetRGB(wxRect(0, 0, 300, 30), 200, 0, 0);
    EXPECT_EQ(wxColour(0, 0, 0), ButtonPixel(viewer->GetThumbnails()[0]));

    viewer->Update();
    EXPECT_EQ(wxColour(0, 200, 0), ButtonPixel(viewer->GetThumbnails()[0]));
    EXPECT_EQ(wxColour(200, 0, 0), ButtonPixel(viewer->GetThumbnails()[1]));
    EXPECT_EQ(150, viewer->GetThumbnails()[1]->pBitmap->GetWidth());
}

TEST_F(ListingThumbnailColumn, ClearRemovesEverythingAndLaterUpdatesDoNothing)
{
    AddRegister(16, 16, *wxBLUE, "a");
    AddRegister(16, 16, *wxBLUE, "b");
    viewer->ClearThumbnails();
    images.clear(); // the unloader frees the registers with the thumbnails
    EXPECT_TRUE(viewer->GetThumbnails().empty());
    EXPECT_EQ(0u, viewer->GetSizer()->GetItemCount());
    EXPECT_TRUE(viewer->GetChildren().empty());
    viewer->Update();

    AddRegister(16, 16, *wxBLUE, "again");
    EXPECT_EQ("[0] again", viewer->GetThumbnails()[0]->pCaption->GetLabel());
}

wxImage Ramp(int width, int height)
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int i = x * 255 / (width - 1);
            image.SetRGB(x, y, i < 128 ? 255 - 2 * i : 0, i < 128 ? 0 : 2 * (i - 128), (y * 4) % 256);
        }
    }
    return image;
}

TEST_F(ListingThumbnailColumn, Screenshot)
{
    images.push_back(std::make_unique<wxImage>(Ramp(64, 48)));
    viewer->AddThumbnail(images.back().get(), "[0] image", 0);
    images.push_back(std::make_unique<wxImage>(Ramp(320, 120)));
    viewer->AddThumbnail(images.back().get(), "[1] edges", 1);
    viewer->SetSize(frame->GetClientSize());
    EXPECT_TRUE(SaveScreenshot(viewer, "thumbnails"));
}

} // namespace
