// A picture of the whole frame with the bundled edge-detection example
// loaded, stepped and two registers tiled, saved under the build folder.
#include "FrameFixture.h"

TEST_F(FrameTest, ScreenshotOfTheEdgeDetectionExample)
{
    std::string path = CompileExample("edge_detect");
    frame->SetSize(0, 0, 1600, 1000);
    frame->LoadFile(path);
    ASSERT_TRUE(frame->Simulation().IsLoaded());
    for (int i = 0; i < 6; ++i) {
        Press(kToolStep);
    }
    frame->ShowRegisterViewer(0);
    frame->ShowRegisterViewer(3);
    Press(kToolTile);
    SaveScreenshot("frame_edge_detect.png");
}
