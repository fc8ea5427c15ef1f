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
        return in(frame) ? "another window of the frame" : "outside the frame";
    }

    bool FocusReaches(const std::string& part)
    {
        return Wait([this, &part] { return FocusedPart() == part; });
    }

    static void Key(int key, int modifiers = wxMOD_NONE) { wxUIActionSimulator().Char(key, modifiers); }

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

struct cFocusLoss {
    const char* label;
    std::function<void()> act;
};

} // namespace

TEST_F(FrameFocusTest, TheShortcutsWorkAfterTheFocusedViewerGoes)
{
    ShowFrame();
    const std::string other = Compile("other", kSteppingScript);
    CompileAndLoad("stepping", kSteppingScript);
    const std::vector<cFocusLoss> losses = {
        {"its tab closed", [this] { frame->pViewers[0]->Close(); }},
        {"Reload", [this] { Press(kToolReload); }},
        {"Open", [this, &other] {
             dialogs.sOpenPath = other;
             Press(kToolOpen);
         }},
    };
    for (const cFocusLoss& loss : losses) {
        SCOPED_TRACE(loss.label);
        ClickThumbnail(0);
        ASSERT_TRUE(FocusReaches("a viewer's tab")) << "the new viewer took the focus: " << FocusedPart();
        loss.act();
        Wait([] { return false; }, std::chrono::milliseconds(100));
        const int32_t pc = frame->Simulation().nPC;
        Key(WXK_F5);
        EXPECT_TRUE(Wait([this, pc] { return frame->Simulation().nPC != pc; }))
            << "F5 stepped; the focus is on " << FocusedPart();
        EXPECT_NE(FocusedPart(), "nothing");
        Press(kToolReset);
    }
}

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
