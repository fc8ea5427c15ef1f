// What a window manager does to the frame: maximising and un-maximising it,
// at times leaving it a few pixels large, and sizes smaller than its bands.
// The frame stays usable, lays its parts out every time, and the toolkit has
// nothing to complain about on the terminal.
#include "FrameFixture.h"

#include "CodeDisplay.h"
#include "SplashPanel.h"
#include "StderrCapture.h"
#include "ThumbnailViewer.h"

#include <wx/aui/tabmdi.h>
#include <wx/display.h>
#include <wx/scrolwin.h>
#include <wx/toolbar.h>

#include <memory>

namespace {

const wxSize kUsableFrame(400, 300);

// The capture starts before the frame is made.
class WindowStateTest : public FrameTest {
protected:
    void SetUp() override
    {
        capture = std::make_unique<cStderrCapture>();
        FrameTest::SetUp();
        CompileAndLoad("shown", "!create_reg('r', 16, 12)\n!slider('s', 0, 10, 1)\nm = 7\nbig = 3.4e38\nend\n");
    }

    // Lets the toolkit carry out what was asked of the window.
    void Settle()
    {
        for (int i = 0; i < 20; ++i) {
            wxYield();
        }
    }

    bool UsableSize() const
    {
        const wxSize size = frame->GetSize();
        return size.x >= kUsableFrame.x && size.y >= kUsableFrame.y;
    }

    std::unique_ptr<cStderrCapture> capture;
};

} // namespace

TEST_F(WindowStateTest, UnmaximisedToAFewPixelsTheFrameTakesItsNormalRectangleAgain)
{
    const wxRect normal = NormalFrameRect(wxPoint(50, 50), wxSize(800, 600));
    for (int round = 0; round < 4; ++round) {
        frame->Maximize(true);
        Settle();
        frame->Maximize(false);
        // What some window managers leave of a frame that started maximised.
        frame->SetSize(2, 1);
        ASSERT_TRUE(PumpUntil([this] { return UsableSize(); }, std::chrono::seconds(10)))
            << "round " << round << ": the frame stays " << frame->GetSize().x << "x" << frame->GetSize().y;
        Settle();
        EXPECT_EQ(frame->GetRect(), normal) << "round " << round;
        ExpectLaidOut();
        Press(kToolStep);
    }
    EXPECT_EQ(Variable("big"), 3.4e38f);
    EXPECT_EQ(capture->Finish(), "");
}

TEST(NormalFrameRectTest, TheRectangleFitsTheScreen)
{
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_EQ(NormalFrameRect(screen.GetPosition() + wxPoint(50, 50), wxSize(800, 600)),
              wxRect(screen.GetPosition() + wxPoint(50, 50), wxSize(800, 600)));
    const wxRect huge = NormalFrameRect(screen.GetPosition() + wxPoint(50, 50), screen.GetSize() * 2);
    EXPECT_EQ(huge, screen);
    const wxRect beyond = NormalFrameRect(screen.GetBottomRight() - wxPoint(10, 10), wxSize(800, 600));
    EXPECT_TRUE(screen.Contains(beyond)) << beyond.x << "," << beyond.y;
    EXPECT_EQ(beyond.GetSize(), wxSize(800, 600));
}

// Client sizes around the widths and heights where a part's room runs out.
struct cClientSize {
    int w;
    int h;
};

class SmallSizes : public WindowStateTest, public ::testing::WithParamInterface<cClientSize> {};

TEST_P(SmallSizes, EveryPartHasItsPlaceOrNoneAndStepDrawsWithoutComplaint)
{
    frame->SetClientSize(GetParam().w, GetParam().h);
    Settle();
    wxSizeEvent size(frame->GetSize());
    frame->ProcessWindowEvent(size);
    Press(kToolStep);
    Press(kToolStep);
    Settle();
    wxWindow* parts[] = {frame->pToolBar,    frame->pThumbnails, frame->pSplash,     frame->GetClientWindow(),
                         frame->pCodeDisplay, frame->pGridPanel, frame->pMixerPanel};
    for (wxWindow* part : parts) {
        const wxSize room = part->GetSize();
        EXPECT_TRUE(room == wxSize(0, 0) || (room.x >= 48 && room.y >= 48))
            << part->GetName() << " is " << room.x << "x" << room.y;
    }
    EXPECT_EQ(capture->Finish(), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallSizes,
                         ::testing::Values(cClientSize{2, 1}, cClientSize{420, 310}, cClientSize{520, 360},
                                           cClientSize{705, 345}, cClientSize{720, 390}, cClientSize{745, 420},
                                           cClientSize{760, 460}, cClientSize{1000, 700}),
                         [](const ::testing::TestParamInfo<cClientSize>& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });
