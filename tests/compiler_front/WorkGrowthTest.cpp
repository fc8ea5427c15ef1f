// The compiler's work grows in step with the script: scripts of a few
// kilobytes or megabytes that once made it compare, copy or split the same
// text again and again end in a second of processor time and a small part
// of the memory they took. Each runs with a processor-time limit far above
// what it takes now, sanitizers included, and far below what it took: the
// old work is ended by the kernel there and fails the test.
#include <gtest/gtest.h>

#include <string>

#include "CompilerProcess.h"
#include "FiguresMeasurable.h"
#include "TempDir.h"

namespace {

#ifdef OLVEN_FRONT_TEST_CORE

constexpr rlim_t kCpuLimitSeconds = 14;

std::string Times(const std::string& text, int count)
{
    std::string repeated;
    repeated.reserve(text.size() * static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) repeated += text;
    return repeated;
}

std::string WithCore(const std::string& script)
{
    return "!compile('" OLVEN_FRONT_TEST_CORE "')\n" + script;
}

// A formal of a megabyte, "$$...$x", on a body line of two megabytes of
// "$": every "$" once began a comparison of the whole formal.
std::string LongFormalOnALongLine()
{
    return WithCore("!macro_def\nm(" + std::string(999999, '$') + "x)\n!macro_begin\n" + std::string(2000000, '$') +
                    "\n!macro_end\nm(q)\nend\n");
}

// T calls E `calls` times and is called `times` times: each instantiation
// extends the call trail of the lines it emits by one call.
std::string CallsInACalledMacro(int calls, int times)
{
    return WithCore("!macro_def\nE\n!macro_begin\ny\n!macro_end\n!macro_def\nT\n!macro_begin\n" +
                    Times("E\n", calls) + "!macro_end\n" + Times("T\n", times) + "end\n");
}

// "x = r[[[...": the operand was cut into a string per bracket.
std::string BracketsOnAMainLine()
{
    return WithCore("x = 1\ny = r" + std::string(10000000, '[') + "\nend\n");
}

// The same through a macro: 1,000 formals each bring 20,000 brackets.
std::string BracketsBroughtByFormals()
{
    return WithCore("x = 1\n!macro_def\nm($a)\n!macro_begin\ny = r" + Times("$a", 1000) + "\n!macro_end\nm(" +
                    std::string(20000, '[') + ")\nend\n");
}

struct cGrowthCase {
    const char* name;
    std::string (*script)();
    // What the output must hold: the success line, or the ERROR.
    std::string expected;
    // The peak it must stay below where memory is measurable; 0 when the
    // fault was time alone.
    long memoryBoundKiB;
};

std::ostream& operator<<(std::ostream& out, const cGrowthCase& c)
{
    return out << c.name;
}

class WorkGrowth : public testing::TestWithParam<cGrowthCase> {};

TEST_P(WorkGrowth, EndsWithinTheProcessorTimeLimit)
{
    const cGrowthCase& c = GetParam();
    cTempDir dir;
    const std::string script = dir.Write("main.ovs", c.script());
    const cCompilerProcess run = RunCompilerWithin(OLVEN_COMPILER_PATH, script, CpuLimit(kCpuLimitSeconds));

    ASSERT_EQ(run.signal, 0) << "ended by signal " << run.signal << " after " << run.cpuSeconds << " s";
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out.substr(0, 600);
    if (kFiguresMeasurable && c.memoryBoundKiB != 0) {
        EXPECT_LT(run.peakKiB, c.memoryBoundKiB);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WorkGrowth,
    testing::Values(
        // Once 27 s; now 0.4 s.
        cGrowthCase{"LongFormalOnALongLine", LongFormalOnALongLine, "COMPILATION SUCCESSFUL", 0},
        // Once 10 s and 700 MB; now 0.5 s and 64 MB.
        cGrowthCase{"BracketsOnAMainLine", BracketsOnAMainLine,
                    "ERROR: This variable has not been defined: r[[[", 256 * 1024},
        // Once 17 s and 1.4 GB; now 0.7 s and 120 MB.
        cGrowthCase{"BracketsBroughtByFormals", BracketsBroughtByFormals,
                    "ERROR: This variable has not been defined: r[[[", 512 * 1024}),
    [](const testing::TestParamInfo<cGrowthCase>& info) { return std::string(info.param.name); });

// Lines emitted with trails thousands of calls long cost what lines with
// short trails cost: the trail grows by a name, and a message the level
// keeps quiet is never put together with it. Both scripts emit 150,000
// lines, compiled one after the other under the same load and the same
// instrumentation; once, the long trails took nine times as long.
TEST(WorkGrowth, LinesWithLongCallTrailsCostWhatLinesWithShortOnesDo)
{
    cTempDir dir;
    const std::string longTrails = dir.Write("long.ovs", CallsInACalledMacro(2500, 60));
    const std::string shortTrails = dir.Write("short.ovs", CallsInACalledMacro(25, 6000));
    const rlim_t kNoHangSeconds = 120;
    const cCompilerProcess longRun = RunCompilerWithin(OLVEN_COMPILER_PATH, longTrails, CpuLimit(kNoHangSeconds));
    const cCompilerProcess shortRun = RunCompilerWithin(OLVEN_COMPILER_PATH, shortTrails, CpuLimit(kNoHangSeconds));
    ASSERT_NE(longRun.out.find("COMPILATION SUCCESSFUL"), std::string::npos) << longRun.out.substr(0, 600);
    ASSERT_NE(shortRun.out.find("COMPILATION SUCCESSFUL"), std::string::npos) << shortRun.out.substr(0, 600);
    EXPECT_LT(longRun.cpuSeconds, 4 * shortRun.cpuSeconds)
        << longRun.cpuSeconds << " s for long trails, " << shortRun.cpuSeconds << " s for short ones";
}

#endif

} // namespace
