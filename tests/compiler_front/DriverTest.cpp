// OlvenComp run as a program: its command line, its output and its exit
// status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

struct cRun {
    std::string out;
    int status = -1;
};

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

cRun RunCompiler(const std::string& program, const std::vector<std::string>& args)
{
    std::string command = Quoted(program);
    for (const std::string& arg : args) command += " " + Quoted(arg);
    command += " 2>/dev/null";

    cRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

const std::string kBanner = "OLVEN Flexible Compiler 3.0\n";
const std::string kGathering = "STARTED FILE GATHERING and PRE-PROCESSING\n";

TEST(Driver, WithoutArgumentsPrintsUsageAndFails)
{
    const cRun run = RunCompiler(OLVEN_COMPILER_PATH, {});
    EXPECT_EQ(run.out, kBanner +
                           "\nERROR: Not enough arguments!\n"
                           "\nUsage OlvenComp filename [error_level]\n"
                           "where [error_level] defines the verbosity of compiler output.\n"
                           "\n COMPILATION FAILED\n");
    EXPECT_EQ(run.status, 255);
}

struct LevelCase {
    std::vector<std::string> levelArgs;
    bool infoPrinted;
    bool errorPrinted;
};

std::ostream& operator<<(std::ostream& out, const LevelCase& c)
{
    return out << (c.levelArgs.empty() ? "(none)" : c.levelArgs[0]);
}

class ErrorLevelTable : public testing::TestWithParam<LevelCase> {};

TEST_P(ErrorLevelTable, ChoosesWhichMessagesArePrinted)
{
    cTempDir dir;
    const std::string script = dir.Write("s.ovs", "!debug\n!slider(x)\n");
    std::vector<std::string> args = {script};
    args.insert(args.end(), GetParam().levelArgs.begin(), GetParam().levelArgs.end());

    const cRun run = RunCompiler(OLVEN_COMPILER_PATH, args);
    std::string expected = kBanner + kGathering;
    if (GetParam().infoPrinted)
        expected += "INFO: Will enable DEBUGGING mode in the simulator\n    ->Source Location: " + script + " (line 1)\n";
    if (GetParam().errorPrinted)
        expected += "ERROR: Slider definition should be '!slider('name', 0, 100, 0)\n    ->Source Location: " + script +
                    " (line 2)\n";
    expected += "Compile Result 1 INFOS, 0 WARNINGS, 1 ERRORS\nCOMPILATION FAILED";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 255);
}

INSTANTIATE_TEST_SUITE_P(Driver, ErrorLevelTable, testing::Values(
    LevelCase{{}, false, false},
    LevelCase{{"0"}, true, true},
    LevelCase{{"abc"}, true, true},
    LevelCase{{" +1x"}, false, true},
    LevelCase{{"2", "ignored"}, false, true},
    LevelCase{{"3"}, false, false},
    LevelCase{{"-99999999999"}, true, true}));

TEST(Driver, MissingMainFileIsAnError)
{
    cTempDir dir;
    const cRun run = RunCompiler(OLVEN_COMPILER_PATH, {dir / "absent.ovs", "0"});
    EXPECT_EQ(run.out, kBanner + kGathering +
                           "ERROR: Could not open main source file. Check the file exists.\n"
                           "    ->Source Location: " + (dir / "absent.ovs") + " (line 0)\n"
                           "Compile Result 0 INFOS, 0 WARNINGS, 1 ERRORS\nCOMPILATION FAILED");
    EXPECT_EQ(run.status, 255);
}

// The include folders are beside the running program, wherever it is
// started from: a copy of the compiler in a fresh folder finds its own
// plugins/ folder.
TEST(Driver, IncludeFoldersAreBesideTheProgram)
{
    cTempDir dir;
    const std::string program = dir / "bin/OlvenComp";
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(OLVEN_COMPILER_PATH, program);
    const std::string plugin = dir.Write("bin/plugins/only_here.ovs", "x = 1\n!slider(broken)");
    const std::string script = dir.Write("s.ovs", "!include('only_here.ovs')\n");

    const cRun run = RunCompiler(program, {script, "2"});
    EXPECT_EQ(run.out, kBanner + kGathering +
                           "ERROR: Slider definition should be '!slider('name', 0, 100, 0)\n"
                           "    ->Source Location: " + plugin + " (line 2)\n"
                           "Compile Result 0 INFOS, 0 WARNINGS, 1 ERRORS\nCOMPILATION FAILED");
    EXPECT_EQ(run.status, 255);
}

} // namespace
