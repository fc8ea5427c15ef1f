// A user who starts the simulator from a terminal sees nothing there unless
// something is wrong: the toolkit has nothing to complain about from start
// to close.
#include "FrameFixture.h"

#include "SimRegisterViewer.h"
#include "StderrCapture.h"

#include <wx/app.h>

#include <memory>

namespace {

// The capture starts before the frame is made.
class ConsoleTest : public FrameTest {
protected:
    void SetUp() override
    {
        capture = std::make_unique<cStderrCapture>();
        FrameTest::SetUp();
    }

    void Settle()
    {
        for (int i = 0; i < 20; ++i) {
            wxYield();
        }
    }

    std::unique_ptr<cStderrCapture> capture;
};

} // namespace

TEST_F(ConsoleTest, NothingOnStderrFromStartToClose)
{
    // The first size event of a new window can come at a few pixels, less
    // than the bands around the viewer area.
    frame->SetClientSize(2, 1);
    wxSizeEvent tiny(frame->GetSize());
    frame->ProcessWindowEvent(tiny);
    Settle();
    // Narrower and lower than the bands around the viewer area.
    frame->SetClientSize(500, 400);
    Settle();
    frame->SetClientSize(1200, 900);
    Settle();
    CompileAndLoad("three", "!create_reg('a', 8, 8)\n!create_reg('b', 300, 200)\n!create_reg('c', 8, 8)\nend\n");
    Settle();
    for (int32_t i = 0; i < 3; ++i) {
        frame->ShowRegisterViewer(i);
        Settle();
    }
    Press(kToolTile);
    Settle();
    frame->pViewers[1]->Close(true);
    Settle();
    frame->ShowRegisterViewer(1);
    Press(kToolTile);
    Settle();
    frame->Close(true);
    frame = nullptr;
    wxTheApp->ProcessIdle();
    Settle();
    EXPECT_EQ(capture->Finish(), "");
}
