// The whole chain without a camera: a script compiled by OlvenComp for
// refcore, loaded and run by the display-free simulator, its registers filled
// by olven2webcam through escapi.so (beside this program) from the test
// pattern or from a PPM picture.
#include "HeadlessRunHost.h"
#include "Simulation.h"
#include "Array.h"
#include "Register.h"
#include "Variable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The current environment, handed to the compiler so it sees the same variables as this program.
extern char** environ;

namespace {

// A scratch folder for the script and what the compiler writes beside it.
class cScratch {
public:
    cScratch()
    {
        // mkdtemp creates the folder; if it fails, sPath stays empty.
        char pattern[] = "/tmp/olven-webcam-chain-XXXXXX";
        if (mkdtemp(pattern))
            sPath = pattern;
    }
    ~cScratch()
    {
        // Files go first because rmdir removes only an empty folder.
        for (const std::string& file : pFiles)
            unlink(file.c_str());
        rmdir(sPath.c_str());
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        // File registers the path, so what Write creates is removed with the folder.
        const std::string path = File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A file of the folder, removed with it.
    std::string File(const std::string& name)
    {
        // Only registers the name and creates nothing, which suits files that another program
        // writes.
        pFiles.push_back(sPath + "/" + name);
        return pFiles.back();
    }
    const std::string& Path() const { return sPath; }

private:
    std::string sPath;
    std::vector<std::string> pFiles;
};

// status is the compiler's exit code, or -1 when it could not be started or did not exit normally;
// text is its standard output.
struct cCompilerOutput {
    int status = -1;
    std::string text;
};

// OlvenComp on one script, printing every message (error level 0).
cCompilerOutput Compile(const std::string& script)
{
    cCompilerOutput result;
    const std::string log = script + ".log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to the log file, created or truncated. The log is read back
    // and removed after the child ends, so it is never registered with cScratch.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The last argument is the error level; 0 prints every message, and the summary check in the
    // tests reads that output.
    const char* argv[] = {OLVEN_COMPILER, script.c_str(), "0", nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, OLVEN_COMPILER, &actions, nullptr, const_cast<char**>(argv), environ) == 0) {
        int raw = 0;
        // Waiting first means the log is complete before it is read.
        waitpid(child, &raw, 0);
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(log);
    result.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::remove(log.c_str());
    return result;
}

// The script around the lines of a test: refcore, the plug-in and its macros.
std::string Script(const std::string& lines)
{
    // The test's lines follow the includes, the plug-in import and the laplace kernel, and "end"
    // closes the script. The kernel arguments read as size 3 and nine weights: 8 at the centre and
    // -1 on each neighbour.
    return "!include('refcore.ovs')\n"
           "!import('olven2webcam')\n"
           "!include('olven2webcam.ovs')\n"
           "!create_kernel('laplace', 3, -1, -1, -1, -1, 8, -1, -1, -1, -1)\n" +
           lines + "end\n";
}

// One register after the run, read by column and row.
struct cPlane {
    int width = 0;
    std::vector<float> values;
    // Row-major: (x, y) is element y * width + x.
    float operator()(int x, int y) const { return values[static_cast<size_t>(y * width + x)]; }
};

class WebcamChainTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("OLVEN_CAMERA"); }

    // Compiles and runs the script with the camera setting; the registers
    // and variables as the run left them.
    void CompileAndRun(const std::string& lines, const std::string& camera)
    {
        const std::string script = scratch.Write("chain.ovs", Script(lines));
        // The compiler writes chain.olven beside the script; registering it here makes sure it is
        // removed with the folder.
        const std::string description = scratch.File("chain.olven");
        const cCompilerOutput compiled = Compile(script);
        ASSERT_EQ(compiled.status, 0) << compiled.text;
        // The summary must report zero warnings and errors, so a script that compiles with
        // warnings fails the test.
        EXPECT_NE(compiled.text.find(" 0 WARNINGS, 0 ERRORS"), std::string::npos) << compiled.text;

        // Set before the simulation loads and runs, so the capture library finds its source when
        // the script opens the camera; TearDown unsets it.
        setenv("OLVEN_CAMERA", camera.c_str(), 1);
        cSimulation sim(OLVEN_BIN_DIR "/");
        const cLoadResult loaded = sim.Load(description);
        ASSERT_TRUE(loaded.bLoaded) << loaded.sMessage;
        cHeadlessRunHost host;
        EXPECT_TRUE(RunHeadless(sim, host).bFinished);
        EXPECT_TRUE(host.runtimeErrors.empty());

        // Registers and variables are copied in the simulation's order. The tests take that to be
        // the order of create_reg and of first assignment, so planes[0] is the first register and
        // variables[0] holds the result of webcam_open.
        for (int32_t i = 0; i < sim.nRegisters; ++i) {
            const cRegister* reg = sim.pRegisters[static_cast<size_t>(i)];
            const float* data = reg->data->GetData();
            planes.push_back(cPlane{static_cast<int>(reg->data->GetWidth()),
                                    std::vector<float>(data, data + reg->data->GetSize())});
        }
        for (int32_t i = 0; i < sim.nVariables; ++i)
            variables.push_back(sim.pVariables[static_cast<size_t>(i)]->value);
    }

    cScratch scratch;
    std::vector<cPlane> planes;
    std::vector<float> variables;
};

TEST_F(WebcamChainTest, PatternFramesReachTheRegisters)
{
    // Each grab takes a new frame of the pattern: grey comes from frame 0, the three colours from
    // frame 1 and sum from frame 2.
    ASSERT_NO_FATAL_FAILURE(CompileAndRun("!create_reg('grey', 8, 4)\n"
                                          "!create_reg('red', 8, 4)\n"
                                          "!create_reg('green', 8, 4)\n"
                                          "!create_reg('blue', 8, 4)\n"
                                          "!create_reg('sum', 8, 4)\n"
                                          "!create_reg('edges', 8, 4)\n"
                                          "opened = webcam_open(8, 4)\n"
                                          "webcam_grab_grey(reg[grey])\n"
                                          "webcam_grab_rgb(reg[red], reg[green], reg[blue])\n"
                                          "webcam_grab_sum(reg[sum])\n"
                                          "reg[edges] = reg[grey] % k[laplace]\n",
                                          "pattern"));
    ASSERT_EQ(planes.size(), 6u);
    // webcam_open gives 0 on success and -1 when the camera could not be opened, as the
    // missing-file test shows.
    EXPECT_EQ(variables.at(0), 0.0f);  // opened
    const cPlane &grey = planes[0], &red = planes[1], &green = planes[2], &blue = planes[3],
                 &sum = planes[4], &edges = planes[5];

    // Frame 0: red 32x, green 64y, no blue.
    EXPECT_EQ(grey(0, 0), 0.0f);
    // Grey is (red + green + blue) / 3 x 0.390625. At (1, 1) that is (32 + 64) / 3 x 0.390625 =
    // 12.5; at (5, 2) it is (160 + 128) / 3 x 0.390625 = 37.5.
    EXPECT_EQ(grey(1, 1), 12.5f);
    EXPECT_EQ(grey(2, 2), 25.0f);
    EXPECT_EQ(grey(5, 2), 37.5f);

    // Frame 1: the red ramp moved by 8, the blue squares reach column 0.
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(red(x, 2), 32.0f * x + 8.0f) << x;
        EXPECT_EQ(blue(x, 2), x == 0 ? 255.0f : 0.0f) << x;
    }
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(green(5, y), 64.0f * y) << y;

    // Frame 2: red 32x + 16, blue on columns 0 and 1.
    EXPECT_EQ(sum(1, 1), 48.0f + 64.0f + 255.0f);
    EXPECT_EQ(sum(2, 3), 80.0f + 192.0f);

    // A ramp has no edges inside; the corner sees only its three neighbours.
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 7; ++x)
            EXPECT_NEAR(edges(x, y), 0.0f, 1e-4f) << x << "," << y;
    // In frame 0 the corner's three in-frame neighbours are 32/3, 64/3 and 96/3 before the
    // 0.390625 factor. Together they make 64 x 0.390625 = 25, and the centre is 0, so 8 x 0 - 25 =
    // -25.
    EXPECT_EQ(edges(0, 0), -25.0f);
}

constexpr char kFourColours[] =
    "P6\n2 2\n255\n"
    "\xFF\x00\x00"
    "\x00\xFF\x00"
    "\x00\x00\xFF"
    "\x10\x20\x30";

TEST_F(WebcamChainTest, PpmPictureIsScaledOntoTheCaptureSize)
{
    // The length skips the terminating NUL and keeps the zero bytes inside the samples.
    const std::string picture = scratch.Write("four.ppm", std::string(kFourColours, sizeof kFourColours - 1));
    ASSERT_NO_FATAL_FAILURE(CompileAndRun("!create_reg('grey', 4, 2)\n"
                                          "!create_reg('red', 4, 2)\n"
                                          "!create_reg('green', 4, 2)\n"
                                          "!create_reg('blue', 4, 2)\n"
                                          "opened = webcam_open(4, 2)\n"
                                          "webcam_grab_grey(reg[grey])\n"
                                          "webcam_grab_rgb_scaled(reg[red], reg[green], reg[blue])\n",
                                          picture));
    ASSERT_EQ(planes.size(), 4u);
    EXPECT_EQ(variables.at(0), 0.0f);
    // Each picture pixel covers two columns of the 4 x 2 capture.
    EXPECT_EQ(planes[0].values, (std::vector<float>{33.203125f, 33.203125f, 33.203125f, 33.203125f,
                                                    33.203125f, 33.203125f, 12.5f, 12.5f}));
    // Grey of a pure 255 pixel is 255 / 3 x 0.390625 = 33.203125, and of the last pixel (16 + 32 +
    // 48) / 3 x 0.390625 = 12.5. Each scaled colour is its sample x 0.390625: 255 gives 99.609375,
    // and 16, 32 and 48 give 6.25, 12.5 and 18.75.
    EXPECT_EQ(planes[1].values, (std::vector<float>{99.609375f, 99.609375f, 0, 0, 0, 0, 6.25f, 6.25f}));
    EXPECT_EQ(planes[2].values, (std::vector<float>{0, 0, 99.609375f, 99.609375f, 0, 0, 12.5f, 12.5f}));
    EXPECT_EQ(planes[3].values, (std::vector<float>{0, 0, 0, 0, 99.609375f, 99.609375f, 18.75f, 18.75f}));
}

TEST_F(WebcamChainTest, EdgeFilterFindsTheBorderOfAFlatPicture)
{
    const std::string picture = scratch.Write("flat.ppm", std::string("P6\n1 1\n255\n\x1E\x3C\x5A", 14));
    ASSERT_NO_FATAL_FAILURE(CompileAndRun("!create_reg('grey', 5, 4)\n"
                                          "!create_reg('edges', 5, 4)\n"
                                          "opened = webcam_open(5, 4)\n"
                                          "webcam_grab_grey(reg[grey])\n"
                                          "reg[edges] = reg[grey] % k[laplace]\n",
                                          picture));
    // (30 + 60 + 90) / 3 x 0.390625 = 23.4375 everywhere; outside reads 0,
    // so the border keeps 8 - 5 and the corners 8 - 3 of that value.
    const cPlane& grey = planes.at(0);
    const cPlane& edges = planes.at(1);
    EXPECT_EQ(grey.values, std::vector<float>(20, 23.4375f));
    EXPECT_EQ(edges(0, 0), 117.1875f);
    EXPECT_EQ(edges(4, 3), 117.1875f);
    EXPECT_EQ(edges(2, 0), 70.3125f);
    EXPECT_EQ(edges(0, 2), 70.3125f);
    // An inner pixel has all eight neighbours equal to itself, so 8v - 8v = 0.
    EXPECT_EQ(edges(2, 2), 0.0f);
}

TEST_F(WebcamChainTest, WithoutACameraTheOpenFailsAndRegistersStayBlack)
{
    ASSERT_NO_FATAL_FAILURE(CompileAndRun("!create_reg('grey', 2, 2)\n"
                                          "opened = webcam_open(2, 2)\n"
                                          "webcam_grab_grey(reg[grey])\n",
                                          scratch.Path() + "/missing.ppm"));
    // The missing file leaves no device, so webcam_open answers -1 and the grab leaves the
    // register at zero.
    EXPECT_EQ(variables.at(0), -1.0f);
    EXPECT_EQ(planes.at(0).values, std::vector<float>(4, 0.0f));
}

TEST(WebcamExample, CompilesWithoutWarnings)
{
    cScratch scratch;
    std::ifstream in(OLVEN_WEBCAM_EXAMPLE);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be read comes out empty, so this check stops the test before an empty
    // script is compiled.
    ASSERT_FALSE(text.empty());
    const std::string script = scratch.Write("webcam_edges.ovs", text);
    // Registers the compiler's output, so it is removed with the folder.
    scratch.File("webcam_edges.olven");
    const cCompilerOutput compiled = Compile(script);
    EXPECT_EQ(compiled.status, 0) << compiled.text;
    EXPECT_NE(compiled.text.find(" 0 WARNINGS, 0 ERRORS"), std::string::npos) << compiled.text;
}

}  // namespace
