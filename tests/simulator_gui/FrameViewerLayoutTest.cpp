// Where the register viewers appear: a viewer shown again after a close
// fills its page, and Tile stacks every open viewer with an equal, visible
// share of the viewer area, the same on every press.
#include "FrameFixture.h"

#include "ArrayPanel.h"
#include "SimRegisterViewer.h"
#include "ThumbnailViewer.h"

#include <wx/aui/auibook.h>

#include <algorithm>
#include <vector>

namespace {

class ViewerLayoutTest : public FrameTest {
protected:
    void LoadRegisters(int count)
    {
        frame->SetClientSize(1300, 1000);
        wxSizeEvent size(frame->GetSize());
        frame->ProcessWindowEvent(size);
        CompileAndLoad("registers", RegistersScript(count, 16, 12));
    }

    void Settle()
    {
        for (int i = 0; i < 20; ++i) {
            wxYield();
        }
    }

    void ExpectFullWidth(const wxRect& page) const
    {
        EXPECT_LE(page.width, ViewerArea().width);
        EXPECT_GE(page.width, ViewerArea().width - kPaneBorders);
    }

    static constexpr int kPaneBorders = 4;

    wxAuiNotebook* Notebook() const { return frame->GetClientWindow(); }

    // The viewer area's rectangle on screen.
    wxRect ViewerArea() const { return Notebook()->GetScreenRect(); }

    // A viewer fills its page: the width of the area but for the pane's
    // border, everything under the tab row, and its panel the whole client
    // area.
    void ExpectFillsItsPage(cSimRegisterViewer* viewer, int paneHeight)
    {
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->IsShownOnScreen());
        wxRect page = viewer->GetScreenRect();
        ExpectFullWidth(page);
        EXPECT_GT(page.height, paneHeight - 60) << "the tab row takes far less";
        EXPECT_LE(page.height, paneHeight);
        EXPECT_EQ(viewer->pPanel->GetSize(), viewer->GetClientSize());
    }
};

} // namespace

TEST_F(ViewerLayoutTest, AViewerShownAgainAfterACloseFillsItsPage)
{
    LoadRegisters(2);
    // Shown again by a click on its thumbnail, then by the show interrupt.
    const std::vector<std::function<void()>> showAgain = {
        [this] { ClickThumbnail(0); },
        [this] { frame->ServeInterrupt(ShowRegister, 0); }};
    for (size_t way = 0; way < showAgain.size(); ++way) {
        frame->ShowRegisterViewer(0);
        Settle();
        ExpectFillsItsPage(frame->pViewers[0], ViewerArea().height);
        frame->pViewers[0]->Close(true);
        ASSERT_EQ(frame->pViewers[0], nullptr);
        wxTheApp->ProcessIdle();
        showAgain[way]();
        Settle();
        SCOPED_TRACE("way " + std::to_string(way));
        ExpectFillsItsPage(frame->pViewers[0], ViewerArea().height);
        EXPECT_EQ(frame->GetActiveChild(), frame->pViewers[0]);
    }
}

class TileTest : public ViewerLayoutTest, public ::testing::WithParamInterface<int> {};

TEST_P(TileTest, EveryOpenViewerGetsAnEqualVisibleShareOnEveryPress)
{
    const int count = GetParam();
    LoadRegisters(count + 1);
    for (int32_t i = 0; i < count; ++i) {
        frame->ShowRegisterViewer(i);
    }
    std::vector<wxRect> first;
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE("press " + std::to_string(press));
        Press(kToolTile);
        Settle();
        const wxRect area = ViewerArea();
        std::vector<wxRect> rects;
        for (int32_t i = 0; i < count; ++i) {
            cSimRegisterViewer* viewer = frame->pViewers[i];
            EXPECT_TRUE(viewer->IsShownOnScreen()) << "viewer " << i;
            rects.push_back(viewer->GetScreenRect());
        }
        // Stacked in register order, inside the area, none overlapping.
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(area.Contains(rects[i])) << "viewer " << i << " out of sight";
            ExpectFullWidth(rects[i]);
            if (i > 0) {
                EXPECT_LT(rects[i - 1].GetBottom(), rects[i].GetTop()) << "viewer " << i;
            }
        }
        // Equal shares, to the pixel left over by dividing the height.
        auto [lowest, highest] = std::minmax_element(rects.begin(), rects.end(),
                                                     [](const wxRect& a, const wxRect& b) { return a.height < b.height; });
        EXPECT_LE(highest->height - lowest->height, 1);
        EXPECT_GT(lowest->height, area.height / count - 60) << "the tab rows and sashes take far less";
        if (press == 0) {
            first = rects;
        } else {
            EXPECT_EQ(rects, first);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Viewers, TileTest, ::testing::Range(2, 9));

TEST_F(ViewerLayoutTest, ScreenshotOfFourTiledViewers)
{
    frame->SetSize(0, 0, 1200, 900);
    LoadRegisters(4);
    for (int32_t i = 0; i < 4; ++i) {
        frame->ShowRegisterViewer(i);
    }
    Press(kToolTile);
    SaveScreenshot("frame_four_tiled_viewers.png");
}
