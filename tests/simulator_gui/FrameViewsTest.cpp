// The toolbar, the layout, the display toggles and the sliders.
#include "FrameFixture.h"

#include "CodeDisplay.h"
#include "SplashPanel.h"
#include "ThumbnailViewer.h"
#include "DisplayGlobals.h"

#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/toolbar.h>

TEST_F(FrameTest, TheToolbarHoldsFifteenToolsWithSafeModeAndMixerPressed)
{
    // Kept in toolbar position order: entry i is compared with the tool at position i, so a tool
    // added or moved needs this table and the count of 15 below changed together.
    const std::pair<int, const char*> tools[] = {
        {kToolOpen, "Open"}, {kToolReload, "Reload"}, {kToolReset, "Reset"}, {kToolStep, "Step"},
        {kToolWalk, "Walk"}, {kToolRun, "Run"}, {kToolRunTo, "Run To"}, {kToolStop, "Stop"},
        {kToolPointAnalysis, "Point Analysis"}, {kToolNumericView, "Numeric View"},
        {kToolLowPriority, "Low Priority"}, {kToolSafeMode, "Safe Mode"}, {kToolMixer, "Mixer"},
        {kToolTile, "Tile"}, {kToolDemo, "Demo"}};
    ASSERT_EQ(frame->pToolBar->GetToolsCount(), 15u);
    for (size_t i = 0; i < 15; ++i) {
        const wxToolBarToolBase* tool = frame->pToolBar->GetToolByPos(static_cast<int>(i));
        EXPECT_EQ(tool->GetId(), tools[i].first);
        EXPECT_EQ(tool->GetLabel(), tools[i].second);
        EXPECT_TRUE(tool->GetNormalBitmap().IsOk()) << tools[i].second;
    }
    // At start Safe Mode and Mixer are pressed and Demo is not; the status text is empty and
    // gMainFrame points at this frame.
    EXPECT_TRUE(frame->pToolBar->GetToolState(kToolSafeMode));
    EXPECT_TRUE(frame->pToolBar->GetToolState(kToolMixer));
    EXPECT_FALSE(frame->pToolBar->GetToolState(kToolDemo));
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(gMainFrame, frame);
}

TEST_F(FrameTest, SafeModeWithoutACoreOnlyChangesTheTool)
{
    // No script is loaded, so there is no core: the press only takes the tool from pressed to
    // unpressed, and pCore stays null.
    Press(kToolSafeMode);
    EXPECT_FALSE(frame->pToolBar->GetToolState(kToolSafeMode));
    EXPECT_EQ(frame->Simulation().pCore, nullptr);
}

TEST_F(FrameTest, LowPriorityFlipsThePriorityOfTheNextRun)
{
    int32_t initial = frame->nRunPriority;
    Press(kToolLowPriority);
    // The priority alternates between 100 and 10: from 100 one press gives 10 and a second gives
    // 100 again.
    EXPECT_EQ(frame->nRunPriority, initial == 100 ? 10 : 100);
    Press(kToolLowPriority);
    EXPECT_EQ(frame->nRunPriority, initial);
}

TEST_F(FrameTest, PointAnalysisAndNumericViewFlipOnEveryPress)
{
    CompileAndLoad("reg", "!create_reg('r', 4, 4)\nend\n");
    Press(kToolPointAnalysis);
    EXPECT_TRUE(bPointAnalysis);
    Press(kToolPointAnalysis);
    EXPECT_FALSE(bPointAnalysis);
    Press(kToolNumericView);
    EXPECT_TRUE(bNumericView);
    Press(kToolNumericView);
    EXPECT_FALSE(bNumericView);
}

TEST_F(FrameTest, TwentySlidersScrollInsideTheMixer)
{
    std::string sliders;
    for (int i = 0; i < 20; ++i) {
        sliders += "!slider('s" + std::to_string(i) + "', 0, 10, 1)\n";
    }
    frame->SetClientSize(1300, 900);
    CompileAndLoad("sliders", sliders + "end\n");
    // The size event makes the frame lay its parts out now, after the script has added its
    // sliders.
    wxSizeEvent size(frame->GetSize());
    frame->ProcessWindowEvent(size);
    EXPECT_EQ(frame->pSliders.size(), 20u);
    // The mixer keeps its 300 by 300 size while its virtual height exceeds 20 x 40 = 800 pixels,
    // so the sliders scroll instead of growing the panel.
    EXPECT_EQ(frame->pMixerPanel->GetSize(), wxSize(300, 300));
    EXPECT_GT(frame->pMixerPanel->GetVirtualSize().y, 20 * 40);
}

TEST_F(FrameTest, MovingASliderStoresItsPositionInTheIOBlockOnly)
{
    CompileAndLoad("sliders",
                   "!slider('a', 0, 100, 1)\n!slider('b', 0, 100, 2)\n!slider('c', 0, 100, 3)\n"
                   "!slider('d', 0, 100, 4)\nend\n");
    // Each event type must store the position by itself: after each, slot 3 is put back to its
    // starting 4.0, so a type that stored nothing would find 4.0 there and fail.
    for (wxEventType type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_LINEDOWN}) {
        wxScrollEvent event(type, kFirstSliderId + 3, 40);
        event.SetEventObject(frame->pSliders[3]);
        frame->pSliders[3]->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(frame->Simulation().io.value[3], 40.0f);
        frame->Simulation().io.value[3] = 4.0f;
    }
    // Slots 0 and 2 keep the values 1 and 3 the script gave them, so the events reached only slot
    // 3.
    EXPECT_EQ(frame->Simulation().io.value[0], 1.0f);
    EXPECT_EQ(frame->Simulation().io.value[2], 3.0f);
}

// The children's rectangles for a client area of w x h, as the layout
// places them.
class LayoutTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        frame->SetClientSize(1300, 900);
        PumpUntil([] { return true; });
        // w and h are read back rather than taken as 1300 and 900, so the expected rectangles
        // follow whatever client size the frame really got.
        frame->GetClientSize(&w, &h);
        t = frame->ToolBarHeight();
        wxSizeEvent size(frame->GetSize());
        frame->ProcessWindowEvent(size);
    }

    int w = 0;
    int h = 0;
    int t = 0; // the toolbar band: 38 pixels unless the toolbar needs more
};

TEST_F(LayoutTest, TheBandsSurroundTheViewerArea)
{
    EXPECT_GE(t, 38);
    ExpectLaidOut();
}

TEST_F(LayoutTest, MixerOffHidesTheMixerAndWidensTheListing)
{
    Press(kToolMixer);
    EXPECT_FALSE(frame->pMixerPanel->IsShown());
    // With w = 1300 and h = 900 the listing is (200, 600, 900, 300), right of the first 200
    // columns and left of the grid panel's 200.
    EXPECT_EQ(frame->pCodeDisplay->GetRect(), wxRect(200, h - 300, w - 400, 300));
    EXPECT_EQ(frame->pGridPanel->GetRect(), wxRect(w - 200, h - 300, 200, 300));

    // Demo on and off shows the mixer again, whatever the tool says.
    Press(kToolDemo);
    Press(kToolDemo);
    EXPECT_TRUE(frame->pMixerPanel->IsShown());
    EXPECT_FALSE(frame->pToolBar->GetToolState(kToolMixer));
}

TEST_F(LayoutTest, DemoGivesTheViewersEverythingUnderTheToolbar)
{
    Press(kToolDemo);
    EXPECT_TRUE(frame->bDemo);
    wxSizeEvent size(frame->GetSize());
    frame->ProcessWindowEvent(size);
    // With t = 38 and a 1300 by 900 client, the viewer area is (0, 38, 1300, 862).
    EXPECT_EQ(frame->GetClientWindow()->GetRect(), wxRect(0, t, w, h - t));
    for (wxWindow* side : std::initializer_list<wxWindow*>{frame->pCodeDisplay, frame->pMixerPanel,
                                                           frame->pGridPanel, frame->pSplash, frame->pThumbnails}) {
        EXPECT_FALSE(side->IsShown()) << side->GetName();
    }
    EXPECT_TRUE(frame->pToolBar->IsShown());

    Press(kToolDemo);
    // Back to the normal layout: the same client gives (200, 38, 1100, 562), leaving 200 columns
    // on the left and 300 rows at the bottom.
    EXPECT_EQ(frame->GetClientWindow()->GetRect(), wxRect(200, t, w - 200, h - t - 300));
    EXPECT_TRUE(frame->pThumbnails->IsShown());
}
