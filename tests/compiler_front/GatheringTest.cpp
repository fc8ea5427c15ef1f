/*
 * Exercises phase 1 source gathering end to end. Each test writes a main script and its include
 * files into a temporary folder, runs GatherScript, and then inspects the shared gSourceLines and
 * gDefines it leaves behind. Include and define directives are expanded in place, so the checks
 * look at the order, origin and flags of every gathered line. Failing scripts run as death tests:
 * an error prints its message to stdout and ends the process with exit code 255, and
 * StdoutToStderr sends that output where gtest can match it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "Parser.h"
#include "SourceGathering.h"
#include "TestSupport.h"

namespace {

// Copies just the text of every gathered line, in order, so a whole expansion can be compared in
// one expectation.
std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (const cSourceLine& line : gSourceLines) texts.push_back(line.text);
    return texts;
}

// Error level 0 lets the message print. The pattern is not anchored, so the message only has to
// appear somewhere in the child's output.
void ExpectGatheringFails(const cTempDir& dir, const std::string& script, const std::string& message)
{
    EXPECT_EXIT(
        {
            StdoutToStderr();
            GatherScript(dir, script, 0);
        },
        testing::ExitedWithCode(255), Literal("ERROR: " + message + "\n"));
}

TEST(Gathering, IncludesLandRightAfterTheirLineAndAreNotListed)
{
    cTempDir dir;
    const std::string x = dir.Write("include/x.ovs", "x1\n!include('y.ovs')\nx3");
    const std::string y = dir.Write("plugins/y.ovs", "y1");
    GatherScript(dir, "m1\n!include('x.ovs')\nm3");

    // Included text lands directly after each !include line, with nested includes expanded the
    // same way, and the directive lines themselves stay in place.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"m1", "!include('x.ovs')", "x1", "!include('y.ovs')", "y1", "x3",
                                                 "m3"}));
    const std::vector<cSourceLine> lines = SourceLines();
    const std::vector<std::string> files = {gSourceName, gSourceName, x, x, y, x, gSourceName};
    const std::vector<int32_t> numbers = {0, 1, 0, 1, 0, 2, 2};
    // Only lines from the main file are marked listed.
    const std::vector<bool> listed = {true, true, false, false, false, false, true};
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].file, files[i]) << "line " << i;
        EXPECT_EQ(lines[i].line, numbers[i]) << "line " << i;
        EXPECT_EQ(lines[i].listed, listed[i]) << "line " << i;
        EXPECT_EQ(lines[i].depth, 0);
    }
    // The include line in the main file and the nested one in x.ovs are both marked as handled
    // directives.
    EXPECT_TRUE(lines[1].handled && lines[1].directive);
    EXPECT_TRUE(lines[3].handled && lines[3].directive);
}

TEST(Gathering, IncludeCandidatesAreTriedInOrder)
{
    cTempDir dir;
    dir.Write("include/both.ovs", "from include");
    dir.Write("plugins/both.ovs", "from plugins");
    dir.Write("typed/both.ovs", "as typed");

    // The quoted name is found under include/ even though plugins/ also holds a both.ovs, so
    // include/ is tried before plugins/.
    GatherScript(dir, "!include('both.ovs')");
    EXPECT_EQ(SourceLines()[1].text, "from include");

    // As typed means relative to the current directory.
    const std::filesystem::path before = std::filesystem::current_path();
    // The unquoted spelling below yields the copy in the current folder, even though
    // include/both.ovs still exists.
    std::filesystem::current_path(dir / "typed");
    GatherScript(dir, "!include(both.ovs)");
    // The working directory is restored before the test ends, so it does not point into the folder
    // that cTempDir removes.
    std::filesystem::current_path(before);
    EXPECT_EQ(SourceLines()[1].text, "as typed");
}

TEST(Gathering, SameFileSideBySideOrInTwoBranchesIsFine)
{
    cTempDir dir;
    dir.Write("include/c.ovs", "c");
    dir.Write("include/a.ovs", "!include('c.ovs')");
    dir.Write("include/b.ovs", "!include('c.ovs')");
    // The same file may be included any number of times, side by side or under different parents;
    // the death test below shows that only a file already on the current include chain is refused.
    GatherScript(dir, "!include('c.ovs')\n!include('c.ovs')\n!include('a.ovs')\n!include('b.ovs')");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"!include('c.ovs')", "c", "!include('c.ovs')", "c",
                                                 "!include('a.ovs')", "!include('c.ovs')", "c", "!include('b.ovs')",
                                                 "!include('c.ovs')", "c"}));
}

TEST(GatheringDeathTest, IncludeErrors)
{
    cTempDir dir;
    dir.Write("include/self.ovs", "!include('self.ovs')");
    dir.Write("include/a.ovs", "!include('b.ovs')");
    dir.Write("include/b.ovs", "!include('a.ovs')");

    // When no candidate exists, the message names the plugins/ path built from the program
    // directory.
    ExpectGatheringFails(dir, "!include('none.ovs')", "Could not find file to include: " + dir.WithSlash() +
                                                          "plugins/none.ovs");
    // The name up to the NUL byte exists, the name as written does not.
    const std::string withNul("self.ovs\0x", 10);
    // The name is kept whole with its NUL byte, so it is not cut short to the existing self.ovs.
    ExpectGatheringFails(dir, "!include(" + withNul + ")",
                         "Could not find file to include: " + dir.WithSlash() + "plugins/" + withNul);
    // Two names where one is expected are refused with the "no file" message.
    ExpectGatheringFails(dir, "!include(a.ovs, b.ovs)",
                         "Include specifies no file. Example: '!include('headerfile.ovs')");
    // The chain check reports the file by its resolved path under include/.
    ExpectGatheringFails(dir, "!include('self.ovs')",
                         "Include file includes itself (directly or through other files): " + (dir / "include/self.ovs"));
    // The main file, reached under another spelling, is on the chain too.
    ExpectGatheringFails(dir, "!include('" + dir.WithSlash() + "./main.ovs')",
                         "Include file includes itself (directly or through other files): " + dir.WithSlash() +
                             "./main.ovs");
    // a.ovs and b.ovs include each other, and the error names a.ovs when the chain comes round to
    // it again.
    ExpectGatheringFails(dir, "!include('a.ovs')",
                         "Include file includes itself (directly or through other files): " + (dir / "include/a.ovs"));
}

TEST(GatheringDeathTest, MainFileMissing)
{
    cTempDir dir;
    EXPECT_EXIT(
        {
            StdoutToStderr();
            ResetCompilerState();
            gErrorLevel = 0;
            gSourceName = dir / "absent.ovs";
            GatherSources();
        },
        testing::ExitedWithCode(255),
        Literal("ERROR: Could not open main source file. Check the file exists.\n    ->Source Location: " +
                (dir / "absent.ovs") + " (line 0)\nCompile Result 0 INFOS, 0 WARNINGS, 1 ERRORS\nCOMPILATION FAILED"));
}

TEST(GatheringDeathTest, StatementWithMoreThan32Arguments)
{
    cTempDir dir;
    std::string call = "f(a";
    // Appends 32 more arguments to the first one, 33 in all, which is one past the limit.
    for (int i = 1; i < 33; ++i) call += ", a";
    ExpectGatheringFails(dir, "x = 1\n" + call + ")",
                         "Too many arguments: a statement holds at most 32 (the destination included).");
}

// One define case: the script, plus the name and arguments expected in the statement of its last
// line.
struct DefineCase {
    std::string script;
    std::string name;
    std::vector<std::string> args;
};

// Prints the script so that a failing case is named by its text.
std::ostream& operator<<(std::ostream& out, const DefineCase& c)
{
    return out << '"' << c.script << '"';
}

class DefinesTable : public testing::TestWithParam<DefineCase> {};

TEST_P(DefinesTable, ApplyToTheLastLine)
{
    cTempDir dir;
    GatherScript(dir, GetParam().script);
    ExpectStatement(LastLine().statement, GetParam().name, GetParam().args);
}

// Worked example for the sixth case: the second define's A first becomes 1, so 1→2 is stored. Then
// f(A, 1) turns A into 1 and then 2, and turns 1 into 2. In "reg[A]" nothing changes, because only
// whole arguments are replaced.
INSTANTIATE_TEST_SUITE_P(Gathering, DefinesTable, testing::Values(
    DefineCase{"!define(A, 5)\nx = A", "load", {"x", "5"}},
    DefineCase{"!define(A, 5)\nx = A+1", "add", {"x", "5", "1"}},
    DefineCase{"!define(A, 5)\nx = reg[A]", "load", {"x", "reg[A]"}},
    DefineCase{"!define(add, sub)\nx = a + b", "sub", {"x", "a", "b"}},
    // The arguments of a define line pass through the earlier defines.
    DefineCase{"!define(B, 7)\n!define(A, B)\nf(A)", "f", {"7"}},
    DefineCase{"!define(A, 1)\n!define(A, 2)\nf(A, 1)", "f", {"2", "2"}},
    DefineCase{"!define(A, B)\n!define(B, C)\nf(A)", "f", {"C"}},
    // A define that names a directive makes the line that directive.
    DefineCase{"!define(dbg, !debug)\ndbg", "!debug", {"0"}}));

TEST(Gathering, DefinesAreStoredInOrderAndMarkTheirLines)
{
    cTempDir dir;
    // The second define is stored with the name "1" because its A already passed through the first
    // define. "!Define" with a capital is not a directive, so only two defines are stored.
    GatherScript(dir, "!define(A, 1)\n!define(A, 1)\n!Define(B, 2)");
    ASSERT_EQ(gDefines.size(), 2);
    EXPECT_EQ(gDefines[1].name, "1");
    EXPECT_EQ(gDefines[1].value, "1");
    const std::vector<cSourceLine> lines = SourceLines();
    EXPECT_TRUE(lines[0].handled && lines[0].directive);
    EXPECT_FALSE(lines[2].handled || lines[2].directive);
}

// Each spelling fails with the same message, whether it has one argument, three, or no argument
// list at all.
TEST(GatheringDeathTest, DefineNeedsTwoArguments)
{
    cTempDir dir;
    for (const char* script : {"!define(A)", "!define(A, 1, 2)", "!define"})
        ExpectGatheringFails(dir, script, "Define has incorrect arguments. Example: '!define(TOKEN, TOKEN)");
}

// The flags expected on the single line gathered from the text.
struct ClassifyCase {
    std::string text;
    bool comment, label, blank, handled;
};

std::ostream& operator<<(std::ostream& out, const ClassifyCase& c)
{
    return out << '"' << c.text << '"';
}

class ClassificationTable : public testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassificationTable, UsesTheTrimmedText)
{
    cTempDir dir;
    GatherScript(dir, GetParam().text);
    const cSourceLine& line = gSourceLines.front();
    EXPECT_EQ(line.comment, GetParam().comment);
    EXPECT_EQ(line.label, GetParam().label);
    EXPECT_EQ(line.blank, GetParam().blank);
    EXPECT_EQ(line.handled, GetParam().handled);
    EXPECT_TRUE(line.listed);
    // None of these lines gets the directive, code or macroCall flag.
    EXPECT_FALSE(line.directive || line.code || line.macroCall);
}

// "x = 1 // note" stays unhandled, while the comment-only line is a handled comment. "x =
// a+b+c+d", which ParseStatement leaves with no name and no arguments, also comes out handled.
INSTANTIATE_TEST_SUITE_P(Gathering, ClassificationTable, testing::Values(
    ClassifyCase{"x = 1 // note", false, false, false, false},
    ClassifyCase{"  // note\r", true, false, false, true},
    ClassifyCase{"\t#loop", false, true, false, false},
    ClassifyCase{" \t\r", false, false, true, true},
    ClassifyCase{"", false, false, true, true},
    ClassifyCase{"x = a+b+c+d", false, false, false, true}));

TEST(Gathering, EmptyMainFileGivesOneBlankHandledLine)
{
    cTempDir dir;
    GatherScript(dir, "");
    // An empty file still reads as one empty line.
    ASSERT_EQ(gSourceLines.size(), 1u);
    EXPECT_TRUE(LastLine().blank && LastLine().handled && LastLine().listed);
}

} // namespace
