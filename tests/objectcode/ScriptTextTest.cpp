// Compiling a script held in memory: the description text it makes, the
// ERROR that ends only the compilation, and many compilations in a row.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CompilerRun.h"
#include "ScriptText.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

const std::string kGolden = OBJCODE_FIXTURES_DIR "/golden/";
const std::string kCores = OBJCODE_TEST_CORES_DIR "/";

// Each script's text part as the compiler has always written it: macros
// with conditions and local names, declarations and defines, and plain
// statements with carriage returns, numbers, labels and strings.
class GoldenOutput : public testing::TestWithParam<const char*> {};

TEST_P(GoldenOutput, IsWrittenByteForByte)
{
    const cScriptTextResult result = CompileScriptText(ReadBytes(kGolden + GetParam() + ".ovs"), false);
    ASSERT_TRUE(result.compiled);
    EXPECT_EQ(result.description, ReadBytes(kGolden + GetParam() + ".expected"));
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenOutput, testing::Values("macros", "declarations", "plain"));

TEST(CompileScriptText, AnErrorEndsOnlyTheCompilation)
{
    EXPECT_FALSE(CompileScriptText("x = y + 1\n", false).compiled);
    EXPECT_FALSE(CompileScriptText("!macro_def\n", false).compiled);
    const cScriptTextResult after = CompileScriptText("x = 1\n", false);
    EXPECT_TRUE(after.compiled);
    EXPECT_NE(after.description.find("\nVARIABLES\n1\nx\n"), std::string::npos) << after.description;
}

TEST(CompileScriptText, NothingOfOneCompilationReachesTheNext)
{
    const std::string script = ReadBytes(kGolden + "macros.ovs");
    const cScriptTextResult first = CompileScriptText(script, false);
    CompileScriptText("!create_reg('r', 1, 1)\n!define(v, w)\n#l\nv = 1\n", false);
    EXPECT_EQ(CompileScriptText(script, false).description, first.description);
}

TEST(CompileScriptText, IncludesAreReadOnlyWhenAllowed)
{
    cTempDir folder;
    const std::string script = "!include('" + folder.Write("part.ovs", "x = 1\n") + "')\ny = x\n";
    EXPECT_FALSE(CompileScriptText(script, false).compiled);
    EXPECT_TRUE(CompileScriptText(script, true).compiled);
}

// Over a megabyte of text goes to the file in several pieces; joined, they
// are the text made in memory.
TEST(CompileScriptText, MatchesTheFileOfALongScript)
{
    std::string script = "!compile('" + kCores + "recording_core.so')\n!macro_def\nm($d, $a)\n!macro_begin\n"
                         "$d = $a * 2\n:t = $d + 1\n!macro_end\nv = 0\n";
    for (int i = 0; i < 6000; ++i) script += "m(v, " + std::to_string(i) + ")\n";
    cTempDir folder;
    folder.Write("long.ovs", script);
    const cCompilerRun run = RunCompiler(folder.WithSlash(), {"long.ovs"});
    ASSERT_EQ(run.status, 0) << run.out;

    const cScriptTextResult result = CompileScriptText(script, false);
    ASSERT_TRUE(result.compiled);
    ASSERT_GT(result.description.size(), size_t{1} << 20);
    EXPECT_TRUE(SplitDescription(ReadBytes(folder / "long.olven")).first == result.description);
}

} // namespace
