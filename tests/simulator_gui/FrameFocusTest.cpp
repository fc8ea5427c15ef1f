// The keyboard in the frame, through real key presses on the display: the
// shortcuts still reach the frame after the window holding the focus went
// away, and Tab and Shift+Tab visit every part of the frame in turn, both
// ways, leaving each of them.
#include "FrameFixture.h"

#include "ArrayPanel.h"
#include "CodeDisplay.h"
#include "SimRegisterViewer.h"
#include "ThumbnailViewer.h"

#include <wx/grid.h>
#include <wx/slider.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

class FrameFocusTest : public FrameTest {
protected:
    void ShowFrame()
    {
        frame->SetSize(0, 0, 1300, 1000);
        frame->Show();
        frame->Raise();
        // Without a window manager the keys may go to the window under the
        // pointer: it rests on the toolbar's empty end.
        wxUIActionSimulator().MouseMove(frame->ClientToScreen(wxPoint(1280, 10)));
        Wait([] { return false; }, std::chrono::milliseconds(200));
    }

    // The focus and the key presses take a moment to travel through the
    // display.
    bool Wait(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(3))
    {
        return PumpUntil(done, limit);
    }

    // The part of the frame that holds the focus, by name.
    std::string FocusedPart() const
    {
        wxWindow* focus = wxWindow::FindFocus();
        auto in = [focus](wxWindow* part) { return part != nullptr && part->IsDescendant(focus); };
        if (focus == nullptr) {
            return "nothing";
        }
        if (in(frame->pThumbnails)) {
            return "thumbnails";
        }
        for (size_t i = 0; i < frame->pViewers.size(); ++i) {
            if (in(frame->pViewers[i])) {
                return "viewer " + std::to_string(i);
            }
        }
        if (in(frame->pCodeDisplay)) {
            return "listing";
        }
        if (in(frame->pVariableGrid)) {
            return "grid";
        }
        for (size_t i = 0; i < frame->pSliders.size(); ++i) {
            if (in(frame->pSliders[i])) {
                return "slider " + std::to_string(i);
            }
        }
        if (in(frame->GetClientWindow())) {
            return "a viewer's tab";
        }
        return in(frame) ? "another window of the frame (" + wxString(focus->GetClassInfo()->GetClassName()).ToStdString()
                + ")"
                         : "outside the frame";
    }

    bool FocusReaches(const std::string& part)
    {
        return Wait([this, &part] { return FocusedPart() == part; });
    }

    static void Key(int key, int modifiers = wxMOD_NONE) { wxUIActionSimulator().Char(key, modifiers); }

    // Clicks the middle of `window` with the mouse, as the user does, and
    // waits until the focus is in the part named `part`.
    void ClickOn(wxWindow* window, const std::string& part)
    {
        wxUIActionSimulator mouse;
        mouse.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
        mouse.MouseClick();
        ASSERT_TRUE(FocusReaches(part)) << "the click gave the focus to " << FocusedPart();
    }

    // Presses the key and returns where the focus went.
    std::string FocusAfter(int key, int modifiers, const std::string& expected)
    {
        Key(key, modifiers);
        FocusReaches(expected);
        return FocusedPart();
    }
};

const char kSteppingScript[] =
    "!create_reg('r0', 16, 12)\n!create_reg('r1', 16, 12)\n!slider('s0', 0, 10, 1)\n!slider('s1', 0, 10, 2)\n"
    "x = 1\nx = 2\nx = 3\nx = 4\nx = 5\nend\n";

} // namespace

// Each way the window holding the focus can be hidden or destroyed, on a
// frame with a file loaded and shown: where the focus is put first, and what
// takes that window away.
enum class eFocusStart { Listing, OneViewerAndTheListing, Slider, NewViewer };
enum class eFocusLoss { Demo, DemoOnAndOff, Mixer, CloseViewer, Reload, Open };

struct cFocusLossCase {
    const char* name;
    eFocusStart start;
    eFocusLoss loss;
};

void PrintTo(const cFocusLossCase& c, std::ostream* out)
{
    *out << c.name;
}

class FocusLossTest : public FrameFocusTest, public ::testing::WithParamInterface<cFocusLossCase> {
protected:
    void PutFocus(eFocusStart start)
    {
        switch (start) {
        case eFocusStart::OneViewerAndTheListing:
            frame->ShowRegisterViewer(0);
            [[fallthrough]];
        case eFocusStart::Listing:
            ClickOn(frame->pCodeDisplay->pListCtrl, "listing");
            break;
        case eFocusStart::Slider:
            frame->pSliders[1]->SetFocus();
            ASSERT_TRUE(FocusReaches("slider 1")) << FocusedPart();
            break;
        case eFocusStart::NewViewer:
            ClickThumbnail(0);
            ASSERT_TRUE(FocusReaches("a viewer's tab")) << "the new viewer took the focus: " << FocusedPart();
            break;
        }
    }

    void TakeAway(eFocusLoss loss, const std::string& otherFile)
    {
        switch (loss) {
        case eFocusLoss::Demo:
            Press(kToolDemo);
            break;
        case eFocusLoss::DemoOnAndOff:
            Press(kToolDemo);
            wxTheApp->ProcessIdle();
            Press(kToolDemo);
            break;
        case eFocusLoss::Mixer:
            Press(kToolMixer);
            break;
        case eFocusLoss::CloseViewer:
            frame->pViewers[0]->Close();
            break;
        case eFocusLoss::Reload:
            Press(kToolReload);
            break;
        case eFocusLoss::Open:
            dialogs.sOpenPath = otherFile;
            Press(kToolOpen);
            break;
        }
    }
};

TEST_P(FocusLossTest, AnF5PressAfterwardsSteps)
{
    ShowFrame();
    const std::string other = Compile("other", kSteppingScript);
    CompileAndLoad("stepping", kSteppingScript);
    PutFocus(GetParam().start);
    TakeAway(GetParam().loss, other);
    // As after any click, the program goes idle before the user's next key.
    wxTheApp->ProcessIdle();
    const int32_t pc = frame->Simulation().nPC;
    Key(WXK_F5);
    EXPECT_TRUE(Wait([this, pc] { return frame->Simulation().nPC != pc; }))
        << "F5 did not step; the focus is on " << FocusedPart();
}

INSTANTIATE_TEST_SUITE_P(
    Frame, FocusLossTest,
    ::testing::Values(cFocusLossCase{"DemoWithAViewer", eFocusStart::OneViewerAndTheListing, eFocusLoss::Demo},
                      cFocusLossCase{"DemoWithoutAViewer", eFocusStart::Listing, eFocusLoss::Demo},
                      cFocusLossCase{"DemoOffAgain", eFocusStart::Listing, eFocusLoss::DemoOnAndOff},
                      cFocusLossCase{"MixerHidingTheSlider", eFocusStart::Slider, eFocusLoss::Mixer},
                      cFocusLossCase{"ClosingTheViewer", eFocusStart::NewViewer, eFocusLoss::CloseViewer},
                      cFocusLossCase{"Reload", eFocusStart::NewViewer, eFocusLoss::Reload},
                      cFocusLossCase{"Open", eFocusStart::NewViewer, eFocusLoss::Open}),
    [](const ::testing::TestParamInfo<cFocusLossCase>& info) { return std::string(info.param.name); });

TEST_F(FrameFocusTest, HidingThePartHoldingTheFocusHandsItOn)
{
    ShowFrame();
    CompileAndLoad("stepping", kSteppingScript);
    frame->ShowRegisterViewer(0);
    frame->pSliders[1]->SetFocus();
    ASSERT_TRUE(FocusReaches("slider 1"));
    Press(kToolMixer);
    EXPECT_TRUE(FocusReaches("thumbnails")) << FocusedPart();
    Press(kToolDemo);
    EXPECT_TRUE(FocusReaches("viewer 0")) << "the only part left in Demo: " << FocusedPart();
    const int32_t pc = frame->Simulation().nPC;
    Key(WXK_F5);
    EXPECT_TRUE(Wait([this, pc] { return frame->Simulation().nPC != pc; }));
}

TEST_F(FrameFocusTest, TabAndShiftTabVisitEveryPartInTurnBothWays)
{
    ShowFrame();
    CompileAndLoad("stepping", kSteppingScript);
    // Two viewers tiled, both in sight; Tab visits them top to bottom.
    frame->ShowRegisterViewer(0);
    frame->ShowRegisterViewer(1);
    Press(kToolTile);
    frame->pThumbnails->SetFocus();
    ASSERT_TRUE(FocusReaches("thumbnails"));
    const std::vector<std::string> order = {"viewer 0", "viewer 1", "listing", "grid",
                                            "slider 0", "slider 1", "thumbnails"};
    for (const std::string& part : order) {
        EXPECT_EQ(FocusAfter(WXK_TAB, wxMOD_NONE, part), part);
    }
    for (auto part = order.rbegin() + 1; part != order.rend(); ++part) {
        EXPECT_EQ(FocusAfter(WXK_TAB, wxMOD_SHIFT, *part), *part);
    }
    EXPECT_EQ(FocusAfter(WXK_TAB, wxMOD_SHIFT, "thumbnails"), "thumbnails");
    // The grid keeps none of Tab, Shift+Tab and Ctrl+Tab for itself.
    EXPECT_EQ(FocusAfter(WXK_TAB, wxMOD_SHIFT, "slider 1"), "slider 1");
    EXPECT_EQ(FocusAfter(WXK_TAB, wxMOD_SHIFT, "slider 0"), "slider 0");
    EXPECT_EQ(FocusAfter(WXK_TAB, wxMOD_SHIFT, "grid"), "grid");
    EXPECT_EQ(FocusAfter(WXK_TAB, wxMOD_CONTROL, "slider 0"), "slider 0");
    EXPECT_EQ(FocusAfter(WXK_TAB, wxMOD_SHIFT, "grid"), "grid");
    EXPECT_EQ(FocusAfter(WXK_TAB, wxMOD_SHIFT, "listing"), "listing");
}
