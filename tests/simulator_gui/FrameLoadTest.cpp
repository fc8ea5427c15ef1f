// The window half of loading: what a load builds, what a failed load leaves,
// Open, Reload and the command line.
#include "FrameFixture.h"

#include "App.h"
#include "CodeDisplay.h"
#include "SimRegisterViewer.h"
#include "ThumbnailViewer.h"

#include <wx/grid.h>
#include <wx/log.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include "PipeServer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Two registers, two sliders (one with a negative range and start) and two variables, beta
// depending on alpha.
const char kDeclarations[] =
    "!create_reg('image', 300, 200)\n!create_reg('small', 8, 4)\n"
    "!slider('gain', 0, 100, 50)\n!slider('bias', -10, 10, -3)\n"
    "alpha = 1\nbeta = alpha + 1\nend\n";

// The sections of a description file up to the core name.
std::string Header(const std::string& core)
{
    // Tests append further sections to this preamble to build truncated files and files that name
    // a core which does not exist.
    return "OLVEN Simulation Description Version 3.0\nDO NOT ALTER THIS FILE!!!\n\nCORE\n" + core + "\n";
}

} // namespace

TEST_F(FrameTest, ALoadBuildsGridMixerThumbnailsViewersAndListing)
{
    CompileAndLoad("declarations", kDeclarations);
    EXPECT_EQ(GridCell(0, 0), "alpha");
    // Straight after a load the loader writes values with five decimals; the grid updates in the
    // step tests show six.
    EXPECT_EQ(GridCell(0, 1), "0.00000");
    EXPECT_EQ(GridCell(1, 0), "beta");

    ASSERT_EQ(frame->pSliders.size(), 2u);
    const wxSlider* bias = frame->pSliders[1];
    // A slider's id is kFirstSliderId plus its index; its range and start come from the script,
    // and io.value holds the start so the core sees it too.
    EXPECT_EQ(bias->GetId(), kFirstSliderId + 1);
    EXPECT_EQ(bias->GetMin(), -10);
    EXPECT_EQ(bias->GetMax(), 10);
    EXPECT_EQ(bias->GetValue(), -3);
    EXPECT_EQ(frame->pSliderLabels[0]->GetLabel(), "gain:");
    EXPECT_EQ(frame->Simulation().io.value[1], -3.0f);
    EXPECT_TRUE(frame->pMixerPanel->IsShown());

    const auto& thumbnails = frame->pThumbnails->GetThumbnails();
    ASSERT_EQ(thumbnails.size(), 2u);
    // Thumbnail captions read "[index] name".
    EXPECT_EQ(thumbnails[0]->sCaption, "[0] image");
    EXPECT_EQ(thumbnails[1]->sCaption, "[1] small");

    ASSERT_EQ(frame->pViewers.size(), 2u);
    for (cSimRegisterViewer* viewer : frame->pViewers) {
        EXPECT_EQ(viewer, nullptr) << "a viewer is made when its register is first shown";
    }
    EXPECT_GT(frame->pCodeDisplay->pListCtrl->GetItemCount(), 0);
    EXPECT_EQ(frame->pCodeDisplay->GetCurrentPC(), 0);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(FrameTest, ASecondFileLeavesNoRowsOfTheFirst)
{
    CompileAndLoad("declarations", kDeclarations);
    CompileAndLoad("single", "gamma = 4\nend\n");
    EXPECT_EQ(GridCell(0, 0), "gamma");
    // Row 1 is blank, not left over from beta: the grid is cleared before the new file fills it.
    EXPECT_EQ(GridCell(1, 0), "");
    EXPECT_EQ(GridCell(1, 1), "");
    EXPECT_TRUE(frame->pThumbnails->GetThumbnails().empty());
    EXPECT_EQ(frame->pSliders.size(), 0u);
}

TEST_F(FrameTest, AReloadRebuildsTheWindowsOfTheSameFile)
{
    CompileAndLoad("declarations", kDeclarations);
    // Opening a viewer and taking a step first shows that Reload drops both: the PC returns to 0
    // and the viewer slot is empty.
    frame->ShowRegisterViewer(1);
    Press(kToolStep);
    Press(kToolReload);
    ASSERT_TRUE(frame->Simulation().IsLoaded());
    EXPECT_EQ(frame->Simulation().nPC, 0);
    EXPECT_EQ(frame->pSliders.size(), 2u);
    EXPECT_EQ(frame->pThumbnails->GetThumbnails().size(), 2u);
    EXPECT_EQ(frame->pViewers[1], nullptr) << "the open viewer went with the old file";
}

TEST_F(FrameTest, AfterAReloadTheStatusNoLongerTellsOfTheProgramBefore)
{
    CompileAndLoad("declarations", kDeclarations);
    Press(kToolRun);
    ASSERT_TRUE(WaitForRunEnd());
    ASSERT_EQ(Status(), "Simulating: FINISHED");
    Press(kToolReload);
    ASSERT_TRUE(frame->Simulation().IsLoaded());
    EXPECT_EQ(frame->Simulation().nPC, 0);
    EXPECT_EQ(Status(), "") << "the new program has not run";
    Press(kToolStep);
    // After Reload the first step writes the per-instruction timing status, not an old FINISHED.
    EXPECT_EQ(Status().rfind("Last instruction took ", 0), 0u) << Status();
}

struct cFailedLoad {
    const char* name;
    // The file name, the bytes to write and the expected message, which the box's text must begin
    // with.
    std::string bytes; // empty: the file does not exist
    const char* message;
};

class FailedLoadTest : public FrameTest, public ::testing::WithParamInterface<cFailedLoad> {};

TEST_P(FailedLoadTest, ShowsItsBoxAndLeavesNothingLoaded)
{
    const cFailedLoad& c = GetParam();
    // A simulation loaded before is gone after the failed load.
    CompileAndLoad("declarations", kDeclarations);
    // The path is built even when nothing is written, so the missing case loads a path inside the
    // test folder.
    std::string path = folder.WithSlash() + c.name;
    if (!c.bytes.empty()) {
        folder.Write(c.name, c.bytes);
    }
    frame->LoadFile(path);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Error");
    // rfind with position 0 checks that the text begins with the message; anything after it is
    // allowed.
    EXPECT_EQ(dialogs.boxes[0].text.rfind(c.message, 0), 0u) << dialogs.boxes[0].text;
    EXPECT_FALSE(dialogs.boxes[0].hasParent);
    EXPECT_FALSE(frame->Simulation().IsLoaded());
    EXPECT_EQ(frame->Simulation().nVariables, 0);
    EXPECT_TRUE(frame->pSliders.empty());
    EXPECT_TRUE(frame->pSliderLabels.empty());
    EXPECT_TRUE(frame->pViewers.empty());
    EXPECT_TRUE(frame->pThumbnails->GetThumbnails().empty());
    EXPECT_EQ(GridCell(0, 0), "");
    EXPECT_EQ(frame->pCodeDisplay->pListCtrl->GetItemCount(), 0);
    // sCurrentFile keeps the failed path.
    EXPECT_EQ(frame->sCurrentFile, path);
    // The run-control tools drive nothing.
    Press(kToolStep);
    Press(kToolRun);
    EXPECT_TRUE(frame->bIdle);
    // The tools raise no further box after the load error.
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Frame, FailedLoadTest,
    ::testing::Values(cFailedLoad{"missing.olven", "", "Could not load the simulation file!"},
                      cFailedLoad{"truncated.olven",
                                  Header("refcore") + "DEBUG-INFO\n1\nPALETTE\n0\nSTRINGS\n-4\n",
                                  "Could not load the simulation file!"}),
    [](const ::testing::TestParamInfo<cFailedLoad>& info) {
        // Each case is named after the file name up to its dot, giving "missing" and "truncated".
        return std::string(info.param.name).substr(0, std::string(info.param.name).find('.'));
    });

TEST_F(FrameTest, AMissingCoreIsReportedAndTheNextFileBindsAgain)
{
    // Write returns the full path of the file it made, which LoadFile takes directly.
    frame->LoadFile(folder.Write("nocore.olven", Header("no_such_core") + "DEBUG-INFO\n1\n"));
    // Nothing else: no toolkit log box about the library either, which
    // would come when the program is next idle.
    wxLog::FlushActive();
    wxTheApp->ProcessIdle();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].caption, "Error");
    EXPECT_EQ(dialogs.boxes[0].text, "Could not load simulation core!");
    // A failed core bind leaves no core and bFirstLoad still set, as if nothing had been loaded.
    EXPECT_EQ(frame->Simulation().pCore, nullptr);
    EXPECT_TRUE(frame->Simulation().bFirstLoad);
    // Reset and Stop with no core bound raise no box.
    Press(kToolReset);
    Press(kToolStop);
    EXPECT_EQ(dialogs.boxes.size(), 1u);

    // The next valid file binds a core and clears bFirstLoad.
    CompileAndLoad("declarations", kDeclarations);
    EXPECT_NE(frame->Simulation().pCore, nullptr);
    EXPECT_FALSE(frame->Simulation().bFirstLoad);
}

TEST_F(FrameTest, ClosingAfterAFailedLoadFreesNothingTwice)
{
    CompileAndLoad("declarations", kDeclarations);
    frame->LoadFile(folder.WithSlash() + "missing.olven");
    ASSERT_FALSE(frame->Simulation().IsLoaded());
    EXPECT_TRUE(frame->Close(true));
    EXPECT_EQ(frame->Simulation().pCore, nullptr) << "closing releases the core binding";
    frame = nullptr; // destroyed when the application is next idle
}

TEST_F(FrameTest, OpenLoadsTheFileChosenInTheDialog)
{
    // Compile only writes the file; no path is chosen yet, so the first Open counts as cancelled.
    std::string path = Compile("declarations", kDeclarations);
    Press(kToolOpen);
    EXPECT_EQ(dialogs.nFileDialogs, 1);
    EXPECT_FALSE(frame->Simulation().IsLoaded()) << "cancelled";
    EXPECT_TRUE(frame->sCurrentFile.empty());

    // The fixture's file dialog now reports this path as the one chosen.
    dialogs.sOpenPath = path;
    Press(kToolOpen);
    EXPECT_TRUE(frame->Simulation().IsLoaded());
    EXPECT_EQ(frame->sCurrentFile, path);
    EXPECT_EQ(frame->pSliders.size(), 2u);
    EXPECT_EQ(frame->GetTitle(), "OLVEN Simulator - 0.7.1 [" + path + "]") << "the title names the new file";
}

// Asks the frame's variable server for `name` as another program would.
cPipeAnswer AskServer(const std::string& socketPath, const std::string& name)
{
    cPipeAnswer answer;
    // SOCK_SEQPACKET keeps message boundaries, so each recv below takes one whole packet: first
    // the cPipeReply, then the float value.
    int client = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Copying at most size-1 bytes leaves the zeroed last byte as the terminator, so a long path
    // is cut short rather than overrunning the buffer.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ADD_FAILURE() << "cannot connect to " << socketPath;
        close(client);
        // On a failed connect the answer is returned as default-constructed.
        return answer;
    }
    cPipeRequest request = {};
    std::strcpy(request.command, "var");
    // The zeroed request pads a short name with zero bytes; a name that fills the field is copied
    // without a terminator.
    std::memcpy(request.name, name.data(), std::min(name.size(), sizeof request.name));
    cPipeReply reply;
    EXPECT_EQ(send(client, &request, sizeof request, 0), static_cast<ssize_t>(sizeof request));
    EXPECT_EQ(recv(client, &reply, sizeof reply, 0), static_cast<ssize_t>(sizeof reply));
    EXPECT_EQ(recv(client, &answer.value, sizeof answer.value, 0), static_cast<ssize_t>(sizeof answer.value));
    // The variable counts as found only when the reply's field is exactly 1.
    answer.bFound = reply.found == 1;
    close(client);
    return answer;
}

TEST_F(FrameTest, TheVariableServerAnswersWithTheFramesVariables)
{
    ASSERT_NE(frame->hPipeThread, nullptr);
    // Another process may already hold the socket path; the test is then skipped.
    if (!frame->hPipeThread->IsServing()) {
        GTEST_SKIP() << "another simulator serves " << frame->hPipeThread->Path();
    }
    EXPECT_FALSE(AskServer(frame->hPipeThread->Path(), "alpha").bFound) << "nothing loaded yet";
    CompileAndLoad("declarations", kDeclarations);
    // One step runs alpha = 1, so the server now reports 1.0.
    Press(kToolStep);
    cPipeAnswer answer = AskServer(frame->hPipeThread->Path(), "alpha");
    EXPECT_TRUE(answer.bFound);
    EXPECT_EQ(answer.value, 1.0f);
}

TEST_F(FrameTest, TheServersLookupFindsTheLoadedVariablesByName)
{
    // A server of the test's own, in the test folder, uses LookupFrameVariable apart from the
    // frame's own server.
    cPipeServer server(folder / "pipe", LookupFrameVariable);
    ASSERT_TRUE(server.IsServing());
    EXPECT_FALSE(AskServer(server.Path(), "beta").bFound);
    CompileAndLoad("declarations", kDeclarations);
    Press(kToolStep);
    // Two steps run alpha = 1 and then beta = alpha + 1, giving 2.
    Press(kToolStep);
    cPipeAnswer beta = AskServer(server.Path(), "beta");
    EXPECT_TRUE(beta.bFound);
    EXPECT_EQ(beta.value, 2.0f);
    // The lookup is case-sensitive.
    EXPECT_FALSE(AskServer(server.Path(), "Beta").bFound);
}

TEST(OlvenSimCommandLine, TheRowIsReadAsStrtolReadsIt)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"7", 7}, {"  12", 12}, {"-3", -3}, {"+4", 4}, {"15abc", 15}, {"abc", 0}, {"", 0},
        {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
    for (const auto& [text, row] : cases) {
        EXPECT_EQ(RunToRowArgument(text), row) << "'" << text << "'";
    }
}

TEST(OlvenSimCommandLine, TheProgramDirectoryIsTheExecutablesFolder)
{
    std::string dir = ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // readlink writes no terminator, so the buffer is zeroed and at most size-1 bytes are read.
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The expected folder is the executable path up to and including its last slash.
    EXPECT_EQ(dir, std::string(self).substr(0, std::string(self).rfind('/') + 1));
}
