// OlvenComp run as a program: its command line, its output and its exit
// status.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// status stays -1 when the shell could not be started or the program did not exit normally.
struct cRun {
    std::string out;
    int status = -1;
};

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Runs through the shell with every argument in single quotes and stderr thrown away, so only
// stdout is compared; reading to the end of the pipe before pclose collects all the output.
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

// Every "(Elapsed <seconds>s)" with six decimals becomes "(Elapsed Ts)";
// a reading in any other form is left as it is and so fails the comparison.
std::string MaskElapsed(const std::string& out)
{
    const std::string opening = "(Elapsed ";
    std::string masked;
    size_t from = 0;
    for (size_t at = out.find(opening); at != std::string::npos; at = out.find(opening, from)) {
        size_t end = at + opening.size();
        const size_t digits = end;
        while (end < out.size() && std::isdigit(static_cast<unsigned char>(out[end]))) ++end;
        // A reading counts only with at least one digit, a point, exactly six digits, then s). For
        // (Elapsed 0.123456s), end stops at the point, the six digits follow, s) sits at end + 7,
        // and copying resumes at end + 9, past the parenthesis.
        const bool wellFormed = end > digits && out.compare(end, 1, ".") == 0 && end + 7 < out.size() &&
                                std::all_of(out.begin() + end + 1, out.begin() + end + 7,
                                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
                                out.compare(end + 7, 2, "s)") == 0;
        masked += out.substr(from, at - from);
        masked += wellFormed ? "(Elapsed Ts)" : opening;
        // A malformed reading keeps its opening text and the search moves past it, so the loop
        // always advances.
        from = wellFormed ? end + 9 : at + opening.size();
    }
    return masked + out.substr(from);
}

const std::string kBanner = "OLVEN Flexible Compiler 3.0\n";
const std::string kGathering = "STARTED FILE GATHERING and PRE-PROCESSING\n";

// With no arguments the usage goes to stdout and the exit code is 255.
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

// Arguments put after the script, and whether the INFO from !debug and the ERROR from the bad
// !slider should appear.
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

// The summary and exit status are the same at every level; the level only chooses which messages
// are printed.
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

// abc and a huge negative print as level 0 does. A leading space and plus followed by trailing
// letters still give 1. Extra arguments are ignored, and no level at all prints as level 3 does.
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

// A copy of the compiler in a fresh folder: its include/, plugins/ and
// cores/ folders are the ones beside it.
std::string CopyCompiler(const cTempDir& dir)
{
    const std::string program = dir / "bin/OlvenComp";
    std::filesystem::create_directories(dir / "bin/cores");
    std::filesystem::copy_file(OLVEN_COMPILER_PATH, program);
    return program;
}

// The include folders are beside the running program, wherever it is
// started from: a copy of the compiler in a fresh folder finds its own
// plugins/ folder.
TEST(Driver, IncludeFoldersAreBesideTheProgram)
{
    cTempDir dir;
    const std::string program = CopyCompiler(dir);
    // The plugin exists only beside the copy, so an error from its second line shows the copy
    // searched its own plugins folder; the location is the plugin's path, not the script's.
    const std::string plugin = dir.Write("bin/plugins/only_here.ovs", "x = 1\n!slider(broken)");
    const std::string script = dir.Write("s.ovs", "!include('only_here.ovs')\n");

    const cRun run = RunCompiler(program, {script, "2"});
    EXPECT_EQ(run.out, kBanner + kGathering +
                           "ERROR: Slider definition should be '!slider('name', 0, 100, 0)\n"
                           "    ->Source Location: " + plugin + " (line 2)\n"
                           "Compile Result 0 INFOS, 0 WARNINGS, 1 ERRORS\nCOMPILATION FAILED");
    EXPECT_EQ(run.status, 255);
}

#ifdef OLVEN_FRONT_TEST_CORE
TEST(Driver, SuccessfulCompilationPrintsPhasesAndSummary)
{
    cTempDir dir;
    const std::string program = CopyCompiler(dir);
    // The core library is named after the !compile argument, so the copy finds it in its cores
    // folder.
    std::filesystem::copy_file(OLVEN_FRONT_TEST_CORE, dir / "bin/cores/front_core.so");
    const std::string script = dir.Write("demo.ovs",
                                         "!compile(front_core)\n"
                                         "!import('m')\n"
                                         "!create_reg(a, 4, 4)\n"
                                         "!create_kernel(k, 1, 2)\n"
                                         "!create_linkmap(l)\n"
                                         "!define(N, 3)\n"
                                         "!validate(load, v, n)\n"
                                         "x = N\n"
                                         "print('hi')\n");

    // No level argument is given, so no INFO lines are expected among the phases.
    const cRun run = RunCompiler(program, {script});
    // Timings vary, so every well-formed elapsed reading is masked before comparing.
    const std::string out = MaskElapsed(run.out);
    const std::string writerStart = "\nCREATING COMPILED CODE:\n";
    const std::string writerEnd = "COMPILED CODE COMPLETE (Elapsed Ts)\n";
    const size_t writerAt = out.find(writerStart);
    const size_t summaryAt = out.find(writerEnd);
    // Prints the raw output when either marker is missing, since the slices below depend on both.
    ASSERT_TRUE(writerAt != std::string::npos && summaryAt != std::string::npos) << run.out;

    // Between these two the core loader may say what it loads.
    EXPECT_EQ(out.substr(0, writerAt), kBanner + kGathering +
                                           "COMPLETED FILE GATHERING and PRE-PROCESSING (Elapsed Ts)\n"
                                           "STARTED MACRO EXPANSION\n"
                                           "COMPLETED MACRO EXPANSION (Elapsed Ts)\n"
                                           "STARTED OBJECT-CODE COMPILATION\n"
                                           "COMPLETED OBJECT-CODE COMPILATION (Elapsed Ts)\n");
    const std::string summary = out.substr(summaryAt + writerEnd.size());
    const size_t resultAt = summary.find("\nCompile Result ");
    // Only the part before the Compile Result line is compared here, since that line's counts
    // include infos from the directives.
    EXPECT_EQ(summary.substr(0, resultAt),
              "\nCompile Summary:\tResources:\n"
              "~~~~~~~~~~~~~~~~\t~~~~~~~~~~\n"
              "Modules Loaded: 1\tRegisters: 1\n"
              "Macros Defined: 0\tKernels:   1\n"
              "Constants:      1\tStrings:   2\n"  // 'm' and 'hi'
              "Validity Rules: 1\tLinkmaps:  1\n"
              "Total Lines:    10\tVariables: 1\n"
              "Final Length:   2\t\n");
    const std::string success = " 0 ERRORS\n\nCOMPILATION SUCCESSFUL (Elapsed Ts)\n";
    // std::min keeps substr in range when the summary is shorter than the expected ending, so the
    // check fails instead of throwing.
    EXPECT_EQ(summary.substr(summary.size() - std::min(summary.size(), success.size())), success);
    EXPECT_EQ(run.status, 0);
    // The compiled file is written beside the script, with the .olven extension in place of .ovs.
    EXPECT_TRUE(std::filesystem::exists(dir / "demo.olven"));
}
#endif

} // namespace
