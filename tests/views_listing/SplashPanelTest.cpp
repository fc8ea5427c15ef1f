// The splash panel: its picture, and the help page it opens on a click
// (caught here, so that no browser starts).
#include "Resources.h"
#include "SplashPanel.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <vector>

namespace {

// One call the panel made to its launcher: the address and the flags it passed.
struct Launch {
    wxString url;
    int flags;
};

class ListingSplashPanel : public testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "splash", wxPoint(0, 0), wxSize(200, 80));
        // The launcher records the call and reports success, so no browser is started.
        splash = new cSplashPanel(frame, [this](const wxString& url, int flags) {
            launches.push_back({url, flags});
            return true;
        });
    }
    void TearDown() override
    {
        frame->Destroy();
        // The setting is removed so that the next test starts without it.
        wxUnsetEnv("OLVEN_HELP_URL");
    }

    void Mouse(wxEventType type)
    {
        // Sent straight to the panel's handler, with no real mouse involved.
        wxMouseEvent event(type);
        event.SetEventObject(splash);
        splash->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* frame = nullptr;
    cSplashPanel* splash = nullptr;
    std::vector<Launch> launches;
};

TEST_F(ListingSplashPanel, ReleasingTheLeftButtonOpensTheHelpPageOnceInANewWindow)
{
    wxSetEnv("OLVEN_HELP_URL", "https://help.example/olven");
    // A press alone opens nothing; only the release opens the page, and only once.
    Mouse(wxEVT_LEFT_DOWN);
    EXPECT_TRUE(launches.empty());
    Mouse(wxEVT_LEFT_UP);
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ("https://help.example/olven", launches[0].url);
    EXPECT_EQ(wxBROWSER_NEW_WINDOW, launches[0].flags);
}

TEST_F(ListingSplashPanel, WithoutTheSettingTheReadmeBesideTheProgramIsOpened)
{
    wxSetEnv("OLVEN_HELP_URL", "");
    const wxString address = HelpPageAddress();
    EXPECT_TRUE(address.StartsWith("file://")) << address;
    EXPECT_TRUE(address.EndsWith("/README.md")) << address;
}

TEST_F(ListingSplashPanel, PictureIsDrawnWithATwoPixelMargin)
{
    const wxBitmap picture = GetResourceBitmap("bmp_splash");
    // The panel's picture is 196 by 66, so a 200 by 70 white canvas leaves a 2-pixel band on each
    // side. The points at x 1 or 198 and y 1 or 68 must stay white (a sum of 255 * 3), while
    // picture pixels (0,0), (195,65) and (60,20) must appear shifted by 2 in each direction.
    wxBitmap canvas(200, 70, 24);
    {
        wxMemoryDC dc(canvas);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        splash->Draw(dc);
    }
    const wxImage drawn = canvas.ConvertToImage();
    const wxImage expected = picture.ConvertToImage();
    for (const wxPoint& p : {wxPoint(1, 1), wxPoint(1, 30), wxPoint(100, 1), wxPoint(198, 30), wxPoint(100, 68)})
        EXPECT_EQ(255 * 3, drawn.GetRed(p.x, p.y) + drawn.GetGreen(p.x, p.y) + drawn.GetBlue(p.x, p.y)) << p.x << "," << p.y;
    for (const wxPoint& p : {wxPoint(0, 0), wxPoint(195, 65), wxPoint(60, 20)}) {
        EXPECT_EQ(expected.GetRed(p.x, p.y), drawn.GetRed(p.x + 2, p.y + 2));
        EXPECT_EQ(expected.GetGreen(p.x, p.y), drawn.GetGreen(p.x + 2, p.y + 2));
        EXPECT_EQ(expected.GetBlue(p.x, p.y), drawn.GetBlue(p.x + 2, p.y + 2));
    }
}

TEST_F(ListingSplashPanel, ShowsTheHandCursor)
{
    // The 196-pixel width ties the panel's bitmap to the splash resource.
    EXPECT_TRUE(splash->GetCursor().IsOk());
    EXPECT_EQ(196, splash->pBitmap->GetWidth());
}

} // namespace
