// The thumbnail column: picture sizes, the click and the keys that open a
// register's viewer, refreshing and clearing, and how the column looks.
#include "Screenshot.h"
#include "ThumbnailViewer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A register's size and the thumbnail size expected for it.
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

// The table is the rule. Pictures within 150 by 150 keep their size, and larger ones shrink to at
// most 150 on each side, keeping their proportions within rounding: 300 by 200 becomes 150 by 100.
// A very flat one keeps one row.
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
        // The callback records each register index the column asks to open, in order.
        frame = new wxFrame(nullptr, wxID_ANY, "thumbnails", wxPoint(700, 0), wxSize(200, 420));
        viewer = new cThumbnailViewer(frame, [this](int index) { opened.push_back(index); });
        frame->Show();
    }
    void TearDown() override { frame->Destroy(); }

    // Fills a new image of the given size with one colour and adds it, captioned "[index] name",
    // with the index equal to the count of images added so far. The fixture owns the images and
    // keeps them alive while they are listed; the returned pointer lets a test change the pixels
    // later.
    wxImage* AddRegister(int width, int height, const wxColour& colour, const wxString& name)
    {
        auto image = std::make_unique<wxImage>(width, height);
        image->SetRGB(wxRect(0, 0, width, height), colour.Red(), colour.Green(), colour.Blue());
        const int index = static_cast<int>(images.size());
        viewer->AddThumbnail(image.get(), wxString::Format("[%d] %s", index, name), index);
        images.push_back(std::move(image));
        return images.back().get();
    }

    // Where the middle of a thumbnail's button is in the window, as the
    // column is scrolled now.
    wxPoint ButtonCentre(size_t thumbnail) const
    {
        // ButtonRect is in column coordinates; CalcScrolledPosition turns the centre into window
        // coordinates, as mouse events carry them.
        const wxRect button = viewer->ButtonRect(thumbnail);
        return viewer->CalcScrolledPosition(button.GetPosition() + button.GetSize() / 2);
    }

    void Mouse(wxEventType type, wxPoint at)
    {
        // Sent straight to the column's handler, so the test does not depend on the display
        // delivering input.
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(viewer);
        viewer->GetEventHandler()->ProcessEvent(event);
    }

    void ClickAt(wxPoint at)
    {
        Mouse(wxEVT_LEFT_DOWN, at);
        Mouse(wxEVT_LEFT_UP, at);
    }

    void Click(size_t thumbnail) { ClickAt(ButtonCentre(thumbnail)); }

    // True when the column took the key for itself.
    bool Press(int keyCode, int modifiers = wxMOD_NONE)
    {
        // ProcessEvent returns true only when a handler took the key without skipping it; that
        // return value is what the key tests read.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = keyCode;
        event.SetControlDown((modifiers & wxMOD_CONTROL) != 0);
        event.SetAltDown((modifiers & wxMOD_ALT) != 0);
        event.SetEventObject(viewer);
        return viewer->GetEventHandler()->ProcessEvent(event);
    }

    void Focus(wxEventType type)
    {
        // Stands in for a real focus change, so only the column's own focus handlers run.
        wxFocusEvent event(type, viewer->GetId());
        event.SetEventObject(viewer);
        viewer->GetEventHandler()->ProcessEvent(event);
    }

    // Whether the whole band of a thumbnail, button to line, is in view.
    bool InView(size_t thumbnail) const
    {
        const cThumbnail& entry = *viewer->GetThumbnails()[thumbnail];
        // nTop is in column coordinates, so it is converted to window coordinates first; the band
        // is in view when its top is at or below 0 and its bottom is no lower than the client
        // height.
        const int top = viewer->CalcScrolledPosition(wxPoint(0, entry.nTop)).y;
        return top >= 0 && top + entry.nHeight <= viewer->GetClientSize().y;
    }

    // The pixels of a thumbnail's button as the column shows it now.
    wxImage ShownButton(const wxImage& shown, size_t thumbnail) const
    {
        const wxRect button = viewer->ButtonRect(thumbnail);
        // Cuts the button's rectangle out of a capture, at the place where the column is scrolled
        // to now.
        return shown.GetSubImage(wxRect(viewer->CalcScrolledPosition(button.GetPosition()), button.GetSize()));
    }

    static wxColour PicturePixel(const cThumbnail& thumbnail)
    {
        // Each register is filled with one colour, so the top-left pixel of its picture is enough
        // to tell which image it was taken from.
        const wxImage shown = thumbnail.pBitmap->ConvertToImage();
        return wxColour(shown.GetRed(0, 0), shown.GetGreen(0, 0), shown.GetBlue(0, 0));
    }

    wxFrame* frame = nullptr;
    cThumbnailViewer* viewer = nullptr;
    std::vector<int> opened;
    std::vector<std::unique_ptr<wxImage>> images;
};

TEST_F(ListingThumbnailColumn, EntriesStackInRegisterOrderEachButtonAboveItsCaption)
{
    AddRegister(64, 48, *wxRED, "image");
    AddRegister(300, 200, *wxGREEN, "edges");
    const auto& thumbnails = viewer->GetThumbnails();
    ASSERT_EQ(2u, thumbnails.size());
    EXPECT_EQ("[1] edges", thumbnails[1]->sCaption);
    EXPECT_EQ(1, thumbnails[1]->nIndex);
    // The 300 by 200 register is shrunk to 150 wide.
    EXPECT_EQ(150, thumbnails[1]->pBitmap->GetWidth());
    for (size_t i = 0; i < 2; ++i) {
        const wxRect button = viewer->ButtonRect(i);
        const wxRect caption = viewer->CaptionRect(i);
        EXPECT_GE(button.width, thumbnails[i]->pBitmap->GetWidth()) << i;
        EXPECT_GE(button.height, thumbnails[i]->pBitmap->GetHeight()) << i;
        EXPECT_GT(caption.GetTop(), button.GetBottom()) << i;
        EXPECT_GT(caption.width, 0) << i;
        // Button and caption are centred on the same column.
        EXPECT_NEAR(button.x + button.width / 2, caption.x + caption.width / 2, 1) << i;
    }
    // The second entry, and the line before it, lie below the first caption.
    EXPECT_GT(viewer->ButtonRect(1).GetTop(), viewer->CaptionRect(0).GetBottom() + 3);
}

TEST_F(ListingThumbnailColumn, ABatchSizesTheColumnOnceWhenItEnds)
{
    AddRegister(16, 16, *wxBLUE, "before");
    const int before = viewer->GetVirtualSize().y;
    {
        // While the batch is alive, adding entries leaves the scrolled area's height alone; when
        // it ends, the column is sized once and is not left frozen.
        cThumbnailViewer::cBatch batch(*viewer);
        for (int i = 0; i < 19; ++i)
            AddRegister(16, 16, *wxBLUE, "r");
        EXPECT_EQ(before, viewer->GetVirtualSize().y) << "sized before the batch ended";
    }
    EXPECT_FALSE(viewer->IsFrozen());
    EXPECT_EQ(20u, viewer->GetThumbnails().size());
    // The scrolled area holds the whole column, longer than the window.
    const int bottom = viewer->CaptionRect(19).GetBottom();
    EXPECT_GT(bottom, viewer->GetClientSize().y);
    EXPECT_GT(viewer->GetVirtualSize().y, bottom);
    // The scrolled area ends less than 20 pixels below the last caption.
    EXPECT_LT(viewer->GetVirtualSize().y, bottom + 20);
    EXPECT_TRUE(viewer->GetChildren().empty()) << "the column draws its entries itself";
}

TEST_F(ListingThumbnailColumn, ClickOpensTheViewerOfThatRegisterOnly)
{
    for (int i = 0; i < 3; ++i)
        AddRegister(16, 16, *wxBLUE, "r");
    // Clicks in any order open exactly the entry clicked, each time.
    Click(2);
    Click(0);
    Click(2);
    EXPECT_EQ((std::vector<int>{2, 0, 2}), opened);
}

TEST_F(ListingThumbnailColumn, OnlyAPressAndAReleaseOnOneButtonOpenAViewer)
{
    for (int i = 0; i < 2; ++i)
        AddRegister(40, 30, *wxBLUE, "r");
    const wxRect button = viewer->ButtonRect(0);
    const wxRect caption = viewer->CaptionRect(0);
    // None of these points is on a button, so ThumbnailAt gives -1 and a click there opens
    // nothing.
    const wxPoint misses[] = {
        caption.GetPosition() + caption.GetSize() / 2,                      // the caption
        wxPoint(button.GetLeft() - 1, button.GetTop() + button.height / 2), // beside the button
        wxPoint(button.GetLeft() + 2, button.GetBottom() + 2),              // just below it
        wxPoint(5, viewer->CaptionRect(1).GetBottom() + 40),                // below the last entry
    };
    for (const wxPoint& at : misses) {
        EXPECT_EQ(-1, viewer->ThumbnailAt(at)) << at.x << "," << at.y;
        ClickAt(at);
    }
    // Pressed on one button, released on another.
    Mouse(wxEVT_LEFT_DOWN, ButtonCentre(0));
    Mouse(wxEVT_LEFT_UP, ButtonCentre(1));
    // Released without a press.
    Mouse(wxEVT_LEFT_UP, ButtonCentre(1));
    // Pressed, then the mouse left the column before the release.
    Mouse(wxEVT_LEFT_DOWN, ButtonCentre(1));
    Mouse(wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    Mouse(wxEVT_LEFT_UP, ButtonCentre(1));
    EXPECT_TRUE(opened.empty());
    // The button's corners are still the button.
    ClickAt(viewer->CalcScrolledPosition(button.GetTopLeft()));
    ClickAt(viewer->CalcScrolledPosition(button.GetBottomRight()));
    EXPECT_EQ((std::vector<int>{0, 0}), opened);
}

TEST_F(ListingThumbnailColumn, AThumbnailFarDownIsClickedAndDrawnWhereItIsScrolledTo)
{
    // Each register a colour of its own, so that the picture on the screen
    // names the thumbnail drawn there; a thousand of them make a column far
    // higher than the 32767 pixels that X11 coordinates hold.
    const int count = 1000;
    // Red is i modulo 256, and green is 60 per block of 256, so all 1000 colours differ: 987 gives
    // (219, 180, 77), and 999 gives (231, 180, 77).
    auto colour = [](int i) {
        return wxColour(static_cast<unsigned char>(i % 256), static_cast<unsigned char>(i / 256 * 60), 77);
    };
    {
        cThumbnailViewer::cBatch batch(*viewer);
        for (int i = 0; i < count; ++i)
            AddRegister(64, 64, colour(i), "r");
    }
    ASSERT_GT(viewer->GetVirtualSize().y, 32767);
    for (size_t target : {size_t{987}, size_t{999}}) {
        // Scroll takes scroll units, and dividing the button's top pixel by 50 converts it to
        // them; the two assertions after it check that the button really came into view.
        viewer->Scroll(0, viewer->ButtonRect(target).GetTop() / 50);
        const wxPoint centre = ButtonCentre(target);
        ASSERT_GT(centre.y, 0) << target;
        ASSERT_LT(centre.y, viewer->GetClientSize().y) << target << " scrolled into view";
        Click(target);
        EXPECT_EQ(static_cast<int>(target), opened.back());

        // The colour on the screen at the button's centre names the entry that was drawn there, so
        // this checks drawing, not only hit-testing, beyond the 32767-pixel limit.
        const wxImage shown = CaptureWindow(viewer).ConvertToImage();
        EXPECT_EQ(colour(static_cast<int>(target)),
                  wxColour(shown.GetRed(centre.x, centre.y), shown.GetGreen(centre.x, centre.y),
                           shown.GetBlue(centre.x, centre.y))) << target;
    }
    EXPECT_EQ(2u, opened.size());
    EXPECT_TRUE(SaveScreenshot(viewer, "thumbnails_scrolled_to_the_end"));
}

TEST_F(ListingThumbnailColumn, CallbackGivenLaterIsTheOneAClickReaches)
{
    AddRegister(16, 16, *wxBLUE, "r");
    std::vector<int> later;
    // The new callback replaces the one given at creation: only `later` receives the click.
    viewer->SetShowRegisterViewer([&later](int index) { later.push_back(index); });
    Click(0);
    EXPECT_EQ(std::vector<int>{0}, later);
    EXPECT_TRUE(opened.empty());
}

TEST_F(ListingThumbnailColumn, UpdateTakesThePictureAgainFromTheRegisterImage)
{
    wxImage* small = AddRegister(20, 10, *wxBLACK, "small");
    wxImage* wide = AddRegister(300, 30, *wxBLACK, "wide");
    // Changing a register's pixels does not change its thumbnail until Update takes the picture
    // again; the 300-wide register is still shrunk to 150.
    small->SetRGB(wxRect(0, 0, 20, 10), 0, 200, 0);
    wide->SetRGB(wxRect(0, 0, 300, 30), 200, 0, 0);
    EXPECT_EQ(wxColour(0, 0, 0), PicturePixel(*viewer->GetThumbnails()[0]));

    viewer->Update();
    EXPECT_EQ(wxColour(0, 200, 0), PicturePixel(*viewer->GetThumbnails()[0]));
    EXPECT_EQ(wxColour(200, 0, 0), PicturePixel(*viewer->GetThumbnails()[1]));
    EXPECT_EQ(150, viewer->GetThumbnails()[1]->pBitmap->GetWidth());

    const wxImage shown = CaptureWindow(viewer).ConvertToImage();
    const wxPoint centre = ButtonCentre(0);
    EXPECT_EQ(wxColour(0, 200, 0), wxColour(shown.GetRed(centre.x, centre.y), shown.GetGreen(centre.x, centre.y),
                                            shown.GetBlue(centre.x, centre.y)))
        << "the column shows the new picture";
}

TEST_F(ListingThumbnailColumn, ClearRemovesEverythingAndLaterUpdatesDoNothing)
{
    AddRegister(16, 16, *wxBLUE, "a");
    AddRegister(16, 16, *wxBLUE, "b");
    const wxPoint wasButton = ButtonCentre(1);
    viewer->ClearThumbnails();
    // After ClearThumbnails, the images are freed; the Update and the paint that follow must not
    // read them.
    images.clear(); // the unloader frees the registers with the thumbnails
    EXPECT_TRUE(viewer->GetThumbnails().empty());
    EXPECT_EQ(-1, viewer->ThumbnailAt(wasButton));
    ClickAt(wasButton);
    EXPECT_TRUE(opened.empty());
    viewer->Update();
    CaptureWindow(viewer); // paints the empty column

    AddRegister(16, 16, *wxBLUE, "again");
    EXPECT_EQ("[0] again", viewer->GetThumbnails()[0]->sCaption);
    // A new entry after a clear starts again at the top, at y 3.
    EXPECT_EQ(viewer->ButtonRect(0).GetTop(), 3) << "the column starts at the top again";
}

TEST_F(ListingThumbnailColumn, ALongCaptionIsCutAndThePicturesStayCentredInTheColumn)
{
    viewer->SetSize(frame->GetClientSize());
    AddRegister(150, 40, *wxRED, "short");
    // A caption far wider than the column is cut to fit instead of widening the scrolled area.
    AddRegister(150, 40, *wxGREEN, "a_register_with_a_name_far_longer_than_the_column_is_wide");
    const int width = viewer->GetClientSize().x;
    EXPECT_LE(viewer->GetVirtualSize().x, width) << "no sideways scrolling";
    for (size_t i = 0; i < 2; ++i) {
        const wxRect button = viewer->ButtonRect(i);
        const wxRect caption = viewer->CaptionRect(i);
        EXPECT_NEAR(button.x + button.width / 2, width / 2, 1) << i;
        EXPECT_GE(caption.x, 0) << i;
        EXPECT_LE(caption.GetRight(), width) << i;
    }
    const wxImage shown = CaptureWindow(viewer).ConvertToImage();
    EXPECT_TRUE(SaveScreenshot(viewer, "thumbnails_long_caption"));
    // Every picture is whole in the window: its left and right columns of
    // pixels are its colour.
    for (size_t i = 0; i < 2; ++i) {
        const wxRect button = viewer->ButtonRect(i);
        // Shrinks the button by half its extra width and height on each side, leaving the 150 by
        // 40 picture inside it.
        const wxRect picture = button.Deflate((button.width - 150) / 2, (button.height - 40) / 2);
        const wxColour colour = i == 0 ? *wxRED : *wxGREEN;
        for (int x : {picture.GetLeft(), picture.GetRight()}) {
            const int y = picture.GetTop() + picture.height / 2;
            ASSERT_TRUE(x >= 0 && x < shown.GetWidth()) << "thumbnail " << i << " cut off at x " << x;
            EXPECT_EQ(colour, wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y)))
                << "thumbnail " << i << " at x " << x;
        }
    }
}

wxImage Ramp(int width, int height)
{
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // i runs from 0 at the left edge to 255 at the right (so the width must exceed 1). Red
            // falls across the left half, green rises across the right half, and blue stripes
            // every 64 rows.
            const int i = x * 255 / (width - 1);
            image.SetRGB(x, y, i < 128 ? 255 - 2 * i : 0, i < 128 ? 0 : 2 * (i - 128), (y * 4) % 256);
        }
    }
    return image;
}

TEST_F(ListingThumbnailColumn, Screenshot)
{
    // Ramp images are added directly with fixed captions, so the saved picture shows shading that
    // scaling would blur.
    images.push_back(std::make_unique<wxImage>(Ramp(64, 48)));
    viewer->AddThumbnail(images.back().get(), "[0] image", 0);
    images.push_back(std::make_unique<wxImage>(Ramp(320, 120)));
    viewer->AddThumbnail(images.back().get(), "[1] edges", 1);
    viewer->SetSize(frame->GetClientSize());
    EXPECT_TRUE(SaveScreenshot(viewer, "thumbnails"));
}

// A key code with its modifiers, none unless given.
struct KeyPress {
    int code;
    int modifiers = wxMOD_NONE;
};

struct KeyCase {
    const char* name;
    // The keys pressed in order and the register indexes that must be opened.
    int count; // thumbnails in the column
    std::vector<KeyPress> keys;
    std::vector<int> opened;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ListingThumbnailKeys : public ListingThumbnailColumn, public testing::WithParamInterface<KeyCase> {};

TEST_P(ListingThumbnailKeys, OpenTheViewerOfTheCurrentEntry)
{
    const KeyCase& c = GetParam();
    for (int i = 0; i < c.count; ++i)
        AddRegister(16, 16, *wxBLUE, "r");
    for (const KeyPress& key : c.keys)
        Press(key.code, key.modifiers);
    EXPECT_EQ(c.opened, opened);
}

// The current entry starts at the first. Up and Down stop at the ends, and Home and End jump
// there. Space, Return and keypad Enter open the current entry. For example, "KeypadKeys" goes End
// to 4, Up to 3, Home to 0, Down to 1, and Space opens 1. Keys with Control or Alt, and other
// keys, change nothing.
const KeyCase kKeyCases[] = {
    {"SpaceOpensTheFirst", 5, {{WXK_SPACE}}, {0}},
    {"DownMovesOn", 5, {{WXK_DOWN}, {WXK_DOWN}, {WXK_RETURN}}, {2}},
    {"MovingOpensNothing", 5, {{WXK_DOWN}, {WXK_DOWN}, {WXK_END}, {WXK_UP}, {WXK_HOME}}, {}},
    {"DownPastTheLastStaysOnIt", 5, {{WXK_END}, {WXK_DOWN}, {WXK_DOWN}, {WXK_SPACE}}, {4}},
    {"UpPastTheFirstStaysOnIt", 5, {{WXK_DOWN}, {WXK_UP}, {WXK_UP}, {WXK_NUMPAD_ENTER}}, {0}},
    {"EndThenUp", 5, {{WXK_END}, {WXK_UP}, {WXK_SPACE}}, {3}},
    {"HomeGoesBackToTheFirst", 5, {{WXK_END}, {WXK_HOME}, {WXK_RETURN}}, {0}},
    {"KeypadKeys", 5, {{WXK_NUMPAD_END}, {WXK_NUMPAD_UP}, {WXK_NUMPAD_HOME}, {WXK_NUMPAD_DOWN}, {WXK_SPACE}}, {1}},
    {"EachPressOpensOnce", 5, {{WXK_DOWN}, {WXK_SPACE}, {WXK_DOWN}, {WXK_RETURN}, {WXK_RETURN}}, {1, 2, 2}},
    {"OtherKeysDoNothing", 5, {{WXK_DOWN}, {'A'}, {WXK_RIGHT}, {WXK_TAB}, {WXK_PAGEDOWN}, {WXK_SPACE}}, {1}},
    {"ShortcutsAreTheFrames", 5,
     {{WXK_DOWN}, {WXK_SPACE, wxMOD_CONTROL}, {WXK_RETURN, wxMOD_ALT}, {WXK_DOWN, wxMOD_CONTROL}, {WXK_SPACE}},
     {1}},
    {"OneEntry", 1, {{WXK_DOWN}, {WXK_END}, {WXK_UP}, {WXK_SPACE}}, {0}},
    {"EmptyColumn", 0, {{WXK_DOWN}, {WXK_END}, {WXK_UP}, {WXK_HOME}, {WXK_SPACE}, {WXK_RETURN}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Listing, ListingThumbnailKeys, testing::ValuesIn(kKeyCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

TEST_F(ListingThumbnailColumn, TabAndOtherKeysPassOnToTheFrame)
{
    AddRegister(16, 16, *wxBLUE, "r");
    AddRegister(16, 16, *wxBLUE, "r");
    EXPECT_TRUE(viewer->AcceptsFocusFromKeyboard());
    // Keys the column uses are consumed. Tab, F5, letters, Page Up and Control+Space are not, so
    // the frame's tab moves and shortcuts still get them.
    EXPECT_TRUE(Press(WXK_DOWN));
    EXPECT_TRUE(Press(WXK_SPACE));
    for (int key : {int(WXK_TAB), int(WXK_F5), int('A'), int(WXK_PAGEUP)})
        EXPECT_FALSE(Press(key)) << key;
    EXPECT_FALSE(Press(WXK_SPACE, wxMOD_CONTROL));
}

TEST_F(ListingThumbnailColumn, AClickMakesItsEntryTheCurrentOne)
{
    for (int i = 0; i < 5; ++i)
        AddRegister(16, 16, *wxBLUE, "r");
    // A click on 3 makes it current, so Down moves to 4 and Space opens 4. The press on 1 released
    // on 2 is no click, so Return opens 4 again.
    Click(3);
    Press(WXK_DOWN);
    Press(WXK_SPACE);
    // A press that is not a click leaves the current entry where it was.
    Mouse(wxEVT_LEFT_DOWN, ButtonCentre(1));
    Mouse(wxEVT_LEFT_UP, ButtonCentre(2));
    Press(WXK_RETURN);
    EXPECT_EQ((std::vector<int>{3, 4, 4}), opened);
}

TEST_F(ListingThumbnailColumn, ClearingStartsTheKeysAgainAtTheFirstEntry)
{
    for (int i = 0; i < 5; ++i)
        AddRegister(16, 16, *wxBLUE, "r");
    // End makes entry 4 current. After the clear, Space and Up find no entries, and the two new
    // entries start the keys again at 0, not at the old entry 4.
    Press(WXK_END);
    viewer->ClearThumbnails();
    images.clear();
    Press(WXK_SPACE);
    Press(WXK_UP);
    EXPECT_TRUE(opened.empty());
    // A shorter file than the one before: the old current entry is gone.
    AddRegister(16, 16, *wxBLUE, "again");
    AddRegister(16, 16, *wxBLUE, "again");
    Press(WXK_SPACE);
    Press(WXK_DOWN);
    Press(WXK_SPACE);
    EXPECT_EQ((std::vector<int>{0, 1}), opened);
}

TEST_F(ListingThumbnailColumn, TheCurrentEntryIsScrolledIntoView)
{
    const int count = 1000;
    {
        cThumbnailViewer::cBatch batch(*viewer);
        for (int i = 0; i < count; ++i)
            AddRegister(64, 64, *wxBLUE, "r");
    }
    ASSERT_TRUE(InView(0));
    ASSERT_TRUE(InView(1)) << "the window shows more than one entry";
    const wxPoint start = viewer->GetViewStart();
    Press(WXK_DOWN);
    // Entry 1 was already fully shown, so moving to it must not scroll.
    EXPECT_EQ(start, viewer->GetViewStart()) << "an entry already in view scrolls nothing";

    struct Step {
        std::vector<int> keys;
        size_t current;
    };
    // Ends at 999; six Up from there give 993; Home gives 0; twelve Down give 12; End then Down
    // stays on 999.
    const Step steps[] = {
        {{WXK_END}, 999},
        {{WXK_UP, WXK_UP, WXK_UP, WXK_UP, WXK_UP, WXK_UP}, 993},
        {{WXK_HOME}, 0},
        {std::vector<int>(12, WXK_DOWN), 12},
        {{WXK_END, WXK_DOWN}, 999},
    };
    for (const Step& step : steps) {
        for (int key : step.keys) {
            Press(key);
        }
        EXPECT_TRUE(InView(step.current)) << step.current;
        opened.clear();
        Press(WXK_SPACE);
        EXPECT_EQ(std::vector<int>{static_cast<int>(step.current)}, opened);
        // The column shows that entry where it says it is.
        EXPECT_EQ(static_cast<int>(step.current), viewer->ThumbnailAt(ButtonCentre(step.current)));
    }
}

TEST_F(ListingThumbnailColumn, TheCurrentEntryIsMarkedWhileTheColumnHasTheFocus)
{
    AddRegister(40, 30, *wxBLUE, "r");
    AddRegister(40, 30, *wxBLUE, "r");
    Focus(wxEVT_SET_FOCUS);
    const wxImage first = CaptureWindow(viewer).ConvertToImage();
    const wxImage marked = ShownButton(first, 0);
    const wxImage plain = ShownButton(first, 1);
    ASSERT_EQ(marked.GetSize(), plain.GetSize());
    // Captured images are 3 bytes per pixel (RGB), and both buttons have the same size, so whole
    // button images can be compared byte for byte.
    const size_t bytes = static_cast<size_t>(marked.GetWidth() * marked.GetHeight() * 3);
    EXPECT_FALSE(std::equal(marked.GetData(), marked.GetData() + bytes, plain.GetData()))
        << "the current button looks different";

    Press(WXK_DOWN);
    const wxImage moved = CaptureWindow(viewer).ConvertToImage();
    // After Down, button 1 looks exactly as button 0 did while marked, and button 0 looks plain.
    EXPECT_TRUE(std::equal(marked.GetData(), marked.GetData() + bytes, ShownButton(moved, 1).GetData()))
        << "the mark moved to the second button";
    EXPECT_TRUE(std::equal(plain.GetData(), plain.GetData() + bytes, ShownButton(moved, 0).GetData()));

    Focus(wxEVT_KILL_FOCUS);
    const wxImage unfocused = CaptureWindow(viewer).ConvertToImage();
    EXPECT_TRUE(std::equal(plain.GetData(), plain.GetData() + bytes, ShownButton(unfocused, 1).GetData()))
        << "no mark without the focus";
}

// Lets the display deliver what was sent to it until `done`, for at most a
// few seconds.
bool WaitFor(const std::function<bool()>& done)
{
    // At most 300 rounds of 10 ms of sleep, each round letting the toolkit deliver pending events;
    // the result is a final check of `done`.
    for (int i = 0; i < 300 && !done(); ++i) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(10);
    }
    return done();
}

TEST(ListingThumbnailFocus, TabReachesTheColumnAndMovesOnFromIt)
{
    // Real key presses through the display, so that the toolkit's own focus
    // moves and its own key handling reach the column.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "focus", wxPoint(0, 0), wxSize(300, 500));
    auto* before = new wxButton(frame, wxID_ANY, "before", wxPoint(0, 0), wxSize(100, 30));
    std::vector<int> opened;
    auto* viewer = new cThumbnailViewer(frame, [&opened](int index) { opened.push_back(index); });
    viewer->SetSize(0, 40, 200, 300);
    auto* after = new wxButton(frame, wxID_ANY, "after", wxPoint(0, 350), wxSize(100, 30));
    wxImage image(40, 30);
    // Both entries share one local image, which lives until the frame is destroyed at the end.
    viewer->AddThumbnail(&image, "[0] a", 0);
    viewer->AddThumbnail(&image, "[1] b", 1);
    frame->Show();
    frame->Raise();
    auto focusIs = [](wxWindow* window) { return [window] { return wxWindow::FindFocus() == window; }; };

    before->SetFocus();
    ASSERT_TRUE(WaitFor(focusIs(before)));
    wxUIActionSimulator keyboard;
    keyboard.Char(WXK_TAB);
    EXPECT_TRUE(WaitFor(focusIs(viewer))) << "Tab reaches the column";
    // Down then Space opens entry 1, showing that real key presses reach the column's own key
    // handling.
    keyboard.Char(WXK_DOWN);
    keyboard.Char(WXK_SPACE);
    EXPECT_TRUE(WaitFor([&opened] { return !opened.empty(); }));
    EXPECT_EQ(std::vector<int>{1}, opened);
    keyboard.Char(WXK_TAB);
    EXPECT_TRUE(WaitFor(focusIs(after))) << "Tab leaves the column";
    keyboard.Char(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE(WaitFor(focusIs(viewer))) << "Shift+Tab comes back";
    frame->Destroy();
}

} // namespace
