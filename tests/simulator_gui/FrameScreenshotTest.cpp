// A picture of the whole frame with the bundled edge-detection example
// loaded, stepped and two registers tiled, saved under the build folder.
#include "FrameFixture.h"

#include <fstream>
#include <sstream>

TEST_F(FrameTest, ScreenshotOfTheEdgeDetectionExample)
{
    std::ifstream example(std::string(OLVEN_EXAMPLES_DIR) + "/edge_detect.ovs");
    std::stringstream text;
    text << example.rdbuf();
    std::string path = folder.Write("edge_detect.ovs", text.str());
    std::string command = "'" + BinDir() + "OlvenComp' '" + path + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    frame->SetSize(0, 0, 1600, 1000);
    frame->LoadFile(folder.WithSlash() + "edge_detect.olven");
    ASSERT_TRUE(frame->Simulation().IsLoaded());
    for (int i = 0; i < 6; ++i) {
        Press(kToolStep);
    }
    frame->ShowRegisterViewer(0);
    frame->ShowRegisterViewer(3);
    Press(kToolTile);
    SaveScreenshot("frame_edge_detect.png");
}
