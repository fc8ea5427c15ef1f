// The text budget and the memory cap: hostile scripts of a few bytes that
// make includes, defines or macro expansion grow without bound, and scripts
// whose records nobody counts one by one, end in seconds, within a
// gigabyte, with exit status 0 or with an ERROR that names what grew and
// where; a define's value is shared, not copied; an allocation that fails
// or that the cap refuses ends in the ERROR path, never in an abort; a main
// file that never ends is refused.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "CompilerProcess.h"
#include "FiguresMeasurable.h"
#include "TestSupport.h"

namespace {

constexpr long kMemoryBoundKiB = 1024L * 1024L;  // 1 GiB
// Far above what the scripts that once took minutes take now, even on a
// loaded machine: the bound catches work that grows faster than the script.
constexpr double kTimeBoundSeconds = 20;

// A run that has not ended by then is killed, so that a compiler that
// waits forever (on a FIFO no program writes to) fails the test instead of
// hanging it.
constexpr unsigned kRunBoundSeconds = 240;

// The environment of the compiler: this process's, with the memory cap
// lowered to `capMiB` when that is not 0.
std::vector<std::string> CompilerEnvironment(int capMiB)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string(*variable).rfind("OLVEN_COMPILER_MEMORY_MIB=", 0) != 0) environment.emplace_back(*variable);
    if (capMiB != 0) environment.push_back("OLVEN_COMPILER_MEMORY_MIB=" + std::to_string(capMiB));
    return environment;
}

// OlvenComp on `script` at error level 2, its peak memory taken from the
// kernel. `addressSpaceBytes`, when not 0, is all the memory it may map;
// `capMiB`, when not 0, lowers the compiler's own memory cap.
cCompilerProcess RunCompiler(const std::string& script, rlim_t addressSpaceBytes = 0, int capMiB = 0)
{
    cCompilerLimits limits;
    limits.addressSpaceBytes = addressSpaceBytes;
    limits.alarmSeconds = kRunBoundSeconds;
    limits.environment = CompilerEnvironment(capMiB);
    return RunCompilerWithin(OLVEN_COMPILER_PATH, script, limits);
}

std::string Repeated(const std::string& text, int times)
{
    std::string repeated;
    repeated.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) repeated += text;
    return repeated;
}

// The core line every script starts with: the test core, by its full path.
std::string CoreLine()
{
#ifdef OLVEN_FRONT_TEST_CORE
    return "!compile('" OLVEN_FRONT_TEST_CORE "')\n";
#else
    return "\n";
#endif
}

// grow($a, $b, ...) called with "$b$b...", "$c$c...", ...: each formal's
// argument names the next formal `repeats` times.
std::string ChainedFormals(const cTempDir& dir, int formals, int repeats)
{
    std::string signature;
    std::string arguments;
    for (int i = 0; i < formals; ++i) {
        const std::string formal = std::string("$") + static_cast<char>('a' + i);
        signature += (i ? ", " : "") + formal;
        const std::string next = i + 1 < formals ? std::string("$") + static_cast<char>('a' + i + 1) : "x";
        arguments += (i ? ", " : "") + Repeated(next, repeats);
    }
    return dir.Write("main.ovs", CoreLine() + "!macro_def\ngrow(" + signature + ")\n!macro_begin\ny = $a\n" +
                                     "!macro_end\ngrow(" + arguments + ")\nend\n");
}

// A body line naming its one formal `uses` times, called with a long argument.
std::string RepeatedFormal(const cTempDir& dir, int uses, int argumentLength)
{
    return dir.Write("main.ovs", CoreLine() + "!macro_def\nrep($a)\n!macro_begin\ny = " + Repeated("$a", uses) +
                                     "\n!macro_end\nrep(" + std::string(static_cast<size_t>(argumentLength), 'q') +
                                     ")\nend\n");
}

// f0 includes f1 ten times, f1 includes f2 ten times, ...; the last file
// holds one line.
std::string IncludeFanOut(const cTempDir& dir, int files)
{
    for (int i = 0; i < files; ++i) {
        const std::string next = dir / ("f" + std::to_string(i + 1) + ".ovs");
        dir.Write("f" + std::to_string(i) + ".ovs",
                  i + 1 < files ? Repeated("!include('" + next + "')\n", 10) : "x = x + 1");
    }
    return dir.Write("main.ovs", CoreLine() + "!include('" + (dir / "f0.ovs") + "')\nend\n");
}

// One define of `length` bytes put in place on `uses` lines.
std::string LargeDefine(const cTempDir& dir, int length, int uses)
{
    return dir.Write("main.ovs", CoreLine() + "!define(BIG, " + std::string(static_cast<size_t>(length), 'v') +
                                     ")\n" + Repeated("BIG = 1\n", uses) + "end\n");
}

// A chain of `links` defines, each naming the next, used `uses` times on
// the body line of a macro called `calls` times: every use must not walk the
// chain again.
std::string DefineChainInAMacro(const cTempDir& dir, int links, int uses, int calls)
{
    std::string defines;
    for (int i = 0; i < links; ++i)
        defines += "!define(A" + std::to_string(i) + ",A" + std::to_string(i + 1) + ")\n";
    defines += "!define(A" + std::to_string(links) + ",5)\n";
    std::string body = "A0 = f(";
    for (int i = 1; i < uses; ++i) body += i > 1 ? ", A0" : "A0";
    return dir.Write("main.ovs", CoreLine() + defines + "!macro_def\nm($x)\n!macro_begin\n" + body +
                                     ")\n!macro_end\n" + Repeated("m(1)\n", calls) + "end\n");
}

// `rules` rules of one name, only the last of which passes, and `calls`
// calls of a macro of 100 instructions of that name.
std::string RulesOfOneName(const cTempDir& dir, int rules, int calls)
{
    return dir.Write("main.ovs", CoreLine() + Repeated("!validate(foo, r)\n", rules - 1) +
                                     "!validate(foo, n)\n!macro_def\nm($a)\n!macro_begin\n" +
                                     Repeated("foo($a)\n", 100) + "!macro_end\n" + Repeated("m(1)\n", calls) +
                                     "end\n");
}

// A chain of `depth` files, each including the next; the last includes
// `outer` times a file of `inner` includes of an empty file, each checked
// against the whole chain of open files.
std::string DeepIncludeChain(const cTempDir& dir, int depth, int outer, int inner)
{
    const std::string empty = dir.Write("empty.ovs", "");
    const std::string many = dir.Write("many.ovs", Repeated("!include('" + empty + "')\n", inner));
    for (int i = 0; i < depth; ++i) {
        const std::string next = i + 1 < depth ? "!include('" + (dir / ("c" + std::to_string(i + 1) + ".ovs")) + "')\n"
                                               : Repeated("!include('" + many + "')\n", outer);
        dir.Write("c" + std::to_string(i) + ".ovs", next);
    }
    return dir.Write("main.ovs", CoreLine() + "!include('" + (dir / "c0.ovs") + "')\nend\n");
}

// `calls` calls of a macro whose one line stands inside a false condition:
// each call makes nothing but the two lines that enclose its block.
std::string CallsOfAnEmptyBody(const cTempDir& dir, int calls)
{
    return dir.Write("main.ovs", CoreLine() + "!macro_def\nm\n!macro_begin\n!if(a, EQUALS, b)\nx = 1\n!endif\n" +
                                     "!macro_end\n" + Repeated("m\n", calls) + "end\n");
}

// `calls` calls of a macro of one line.
std::string OneLineCalls(const cTempDir& dir, int calls)
{
    return dir.Write("main.ovs", CoreLine() + "!macro_def\nm($a)\n!macro_begin\n$a = 1\n!macro_end\n" +
                                     Repeated("m(x)\n", calls) + "end\n");
}

// `kernels` lines that each create a kernel of one value.
std::string Kernels(const cTempDir& dir, int kernels)
{
    std::string lines;
    for (int i = 0; i < kernels; ++i) lines += "!create_kernel(k" + std::to_string(i) + ", 1, 1)\n";
    return dir.Write("main.ovs", CoreLine() + lines + "end\n");
}

// `includes` includes of one file of 720 kernels.
std::string IncludesOfKernels(const cTempDir& dir, int includes)
{
    std::string kernels;
    for (int i = 0; i < 720; ++i) kernels += "!create_kernel(q" + std::to_string(i) + ", 1, 1)\n";
    const std::string file = dir.Write("kernels.ovs", kernels);
    return dir.Write("main.ovs", CoreLine() + Repeated("!include('" + file + "')\n", includes) + "end\n");
}

// One define of `length` bytes, the base name of six register groups of 29.
std::string DefineAsGroupBase(const cTempDir& dir, int length)
{
    std::string names;
    for (int i = 0; i < 29; ++i) names += ", n" + std::to_string(i);
    return dir.Write("main.ovs", CoreLine() + "!define(BIG, " + std::string(static_cast<size_t>(length), 'v') +
                                     ")\n" + Repeated("!create_reg_group(BIG, 8, 8" + names + ")\n", 6) + "end\n");
}

// A FIFO that no program writes to, as the main file or as an include.
std::string FifoAsMainFile(const cTempDir& dir)
{
    const std::string fifo = dir / "main.ovs";
    mkfifo(fifo.c_str(), 0600);
    return fifo;
}

std::string FifoAsInclude(const cTempDir& dir)
{
    const std::string fifo = dir / "fifo.ovs";
    mkfifo(fifo.c_str(), 0600);
    return dir.Write("main.ovs", CoreLine() + "!include('" + fifo + "')\nend\n");
}

const std::string kTooMuch = "' would take the text and lines the compilation holds past 256 MiB.";

struct cHostileCase {
    const char* name;
    std::function<std::string(const cTempDir&)> write;
    int status;
    // For status 255: the ERROR and its location line, as a regular
    // expression that must match within the output.
    std::string error;
    // A script that shows how the compiler's time and memory grow, made so
    // large that a sanitizer's build takes half a minute over it: there it
    // shows nothing the smaller scripts do not, and is left out.
    bool onlyWhereMeasurable = false;
    // A script whose fault was time, not memory: work that grew faster
    // than the script. It must end far within kTimeBoundSeconds.
    bool timeWasTheFault = false;
    // The memory cap in MiB, lowered so that a small script reaches it;
    // 0 for the cap OlvenComp has.
    int capMiB = 0;
};

std::ostream& operator<<(std::ostream& out, const cHostileCase& c)
{
    return out << c.name;
}

class HostileScripts : public testing::TestWithParam<cHostileCase> {};

TEST_P(HostileScripts, EndWithinTheBudget)
{
    const cHostileCase& c = GetParam();
    if (c.onlyWhereMeasurable && !kFiguresMeasurable) GTEST_SKIP() << "time and memory are not measurable here";
    cTempDir dir;
    const std::string script = c.write(dir);
    // A compiler that ignored the budget would take all memory the machine
    // has: it gets a few gigabytes, where measuring is meaningful.
    const cCompilerProcess run = RunCompiler(script, kFiguresMeasurable ? rlim_t{3} << 30 : 0, c.capMiB);

    ASSERT_EQ(run.exitStatus, c.status) << run.out.substr(0, 2000);
    if (c.status == 255) {
        EXPECT_TRUE(std::regex_search(run.out, std::regex(c.error))) << run.out.substr(0, 2000);
        EXPECT_NE(run.out.find("COMPILATION FAILED"), std::string::npos);
    } else {
        EXPECT_NE(run.out.find("COMPILATION SUCCESSFUL"), std::string::npos) << run.out.substr(0, 2000);
    }
    if (kFiguresMeasurable) {
        EXPECT_LT(run.peakKiB, kMemoryBoundKiB);
        if (c.timeWasTheFault) {
            EXPECT_LT(run.seconds, kTimeBoundSeconds);
        }
    }
}

// The ERROR; `what` and `location` are regular expressions.
std::string ErrorAt(const std::string& what, const std::string& location)
{
    return Literal("ERROR: Too much text: ") + what + Literal(kTooMuch + "\n    ->Source Location: ") + location;
}

// The ERROR of the memory cap, at the regular expression `location`.
std::string CapErrorAt(int capMiB, const std::string& location)
{
    return Literal("ERROR: Out of memory: the compilation would hold more than " + std::to_string(capMiB) +
                   " MiB.\n    ->Source Location: ") +
           location;
}

const std::string kNotOpened = Literal("ERROR: Could not open main source file. Check the file exists.\n"
                                       "    ->Source Location: ");

#ifdef OLVEN_FRONT_TEST_CORE
INSTANTIATE_TEST_SUITE_P(
    Table, HostileScripts,
    testing::Values(
        cHostileCase{"ChainedFormals7x16", [](const cTempDir& d) { return ChainedFormals(d, 7, 16); }, 255,
                     ErrorAt("the expansion of macro 'grow", "[^\n]*main\\.ovs \\(line 7\\)")},
        cHostileCase{"ChainedFormals7x20", [](const cTempDir& d) { return ChainedFormals(d, 7, 20); }, 255,
                     ErrorAt("the expansion of macro 'grow", "[^\n]*main\\.ovs \\(line 7\\)")},
        cHostileCase{"ChainedFormals10x16", [](const cTempDir& d) { return ChainedFormals(d, 10, 16); }, 255,
                     ErrorAt("the expansion of macro 'grow", "[^\n]*main\\.ovs \\(line 7\\)")},
        cHostileCase{"FormalRepeatedWithOneMegabyte",
                     [](const cTempDir& d) { return RepeatedFormal(d, 5000, 1000000); }, 255,
                     ErrorAt("the expansion of macro 'rep", "[^\n]*main\\.ovs \\(line 7\\)")},
        cHostileCase{"FormalRepeatedWith1400Kilobytes",
                     [](const cTempDir& d) { return RepeatedFormal(d, 5000, 1400000); }, 255,
                     ErrorAt("the expansion of macro 'rep", "[^\n]*main\\.ovs \\(line 7\\)")},
        // 10^7 lines of the last file: the include that goes past the
        // budget is named with the line that makes it.
        cHostileCase{"IncludeFanOutOfEightFiles", [](const cTempDir& d) { return IncludeFanOut(d, 8); }, 255,
                     ErrorAt("the include of '[^']*/f[0-9]\\.ovs", "[^\n]*/f[0-9]\\.ovs \\(line [0-9]+\\)")},
        cHostileCase{"IncludeFanOutOfSixFiles", [](const cTempDir& d) { return IncludeFanOut(d, 6); }, 0, ""},
        // With the main file's own lines, 2,657 uses of 100,000 bytes go
        // past 256 MiB.
        cHostileCase{"LargeDefineOn20000Lines", [](const cTempDir& d) { return LargeDefine(d, 100000, 20000); },
                     255, ErrorAt("the define 'BIG", "[^\n]*main\\.ovs \\(line 2659\\)")},
        cHostileCase{"LargeDefineOn2000Lines", [](const cTempDir& d) { return LargeDefine(d, 100000, 2000); }, 0,
                     ""},
        cHostileCase{"DefineChainOf10000UsedInAMacro",
                     [](const cTempDir& d) { return DefineChainInAMacro(d, 10000, 31, 20000); }, 0, "", false, true},
        // 200,000 instructions, each checked against 50,000 rules if they
        // were scanned.
        cHostileCase{"FiftyThousandRulesOfOneName", [](const cTempDir& d) { return RulesOfOneName(d, 50000, 2000); },
                     0, "", true, true},
        // 100,000 includes, each checked against 20,000 open files: two
        // thousand million comparisons if the chain were scanned.
        cHostileCase{"IncludeChain20000Deep", [](const cTempDir& d) { return DeepIncludeChain(d, 20000, 500, 200); },
                     0, "", true, true},
        // Past the budget within the main file's own lines: 128 bytes of
        // bookkeeping and 2 of text each.
        cHostileCase{"FiveMillionCallsOfAnEmptyBody", [](const cTempDir& d) { return CallsOfAnEmptyBody(d, 5000000); },
                     255, ErrorAt("the main file '[^']*main\\.ovs", "[^\n]*main\\.ovs \\(line [0-9]+\\)")},
        // The main file fits; the two lines that enclose each block do not.
        cHostileCase{"MillionCallsOfAnEmptyBody", [](const cTempDir& d) { return CallsOfAnEmptyBody(d, 1000000); },
                     255, ErrorAt("the expansion of macro 'm", "[^\n]*main\\.ovs \\(line [0-9]+\\)"), true},
        cHostileCase{"OneLineCalls1900000", [](const cTempDir& d) { return OneLineCalls(d, 1900000); }, 255,
                     ErrorAt("the expansion of macro 'm", "[^\n]*main\\.ovs \\(line [0-9]+\\)"), true},
        // Records that no charge of the text budget names reach the cap:
        // kernels, the registers of groups with a long base name. The
        // ERROR names the line being compiled.
        cHostileCase{"KernelsPastTheCap", [](const cTempDir& d) { return Kernels(d, 40000); }, 255,
                     CapErrorAt(24, "[^\n]*main\\.ovs \\(line [0-9]+\\)"), false, false, 24},
        cHostileCase{"IncludesOfKernelsPastTheCap", [](const cTempDir& d) { return IncludesOfKernels(d, 150); }, 255,
                     CapErrorAt(24, "[^\n]*/kernels\\.ovs \\(line [0-9]+\\)"), false, false, 24},
        cHostileCase{"DefineAsGroupBasePastTheCap", [](const cTempDir& d) { return DefineAsGroupBase(d, 300000); },
                     255, CapErrorAt(24, "[^\n]*main\\.ovs \\(line [3-8]\\)"), false, false, 24},
        // The cap is reached inside the expansion of the call on line 7,
        // before the text budget.
        cHostileCase{"ChainedFormalsPastTheCap", [](const cTempDir& d) { return ChainedFormals(d, 7, 16); }, 255,
                     CapErrorAt(24, "[^\n]*main\\.ovs \\(line 7\\)"), false, false, 24},
        // A main file that never ends, or that no program writes to, is
        // refused before anything of it is held.
        cHostileCase{"DevZeroAsMainFile", [](const cTempDir&) { return std::string("/dev/zero"); }, 255,
                     kNotOpened + Literal("/dev/zero (line 0)")},
        cHostileCase{"FifoAsMainFile", FifoAsMainFile, 255, kNotOpened + "[^\n]*main\\.ovs \\(line 0\\)"},
        cHostileCase{"FifoAsInclude", FifoAsInclude, 255,
                     Literal("ERROR: Could not find file to include: ") + "[^\n]*fifo\\.ovs"}),
    [](const testing::TestParamInfo<cHostileCase>& info) { return std::string(info.param.name); });

// The value is held once, not once per line: 2,000 uses of 100,000 bytes
// would otherwise take 200 MB.
TEST(TextBudget, ALargeDefineUsedOnManyLinesIsHeldOnce)
{
    if (!kFiguresMeasurable) GTEST_SKIP() << "memory figures are not measurable under a sanitizer";
    cTempDir dir;
    const cCompilerProcess run = RunCompiler(LargeDefine(dir, 100000, 2000));
    ASSERT_EQ(run.exitStatus, 0) << run.out.substr(0, 2000);
    EXPECT_LT(run.peakKiB, 64L * 1024L);
}

// A compilation that the system denies memory ends like any ERROR: the
// message, the result line and exit status 255, never an abort.
TEST(TextBudget, AnAllocationThatFailsEndsInTheErrorPath)
{
    // Under a sanitizer the address space cannot be limited.
    if (!kFiguresMeasurable) GTEST_SKIP() << "the address space cannot be limited under a sanitizer";
    cTempDir dir;
    // Within the budget, but 1,500,000 lines need more than 150 MB.
    const std::string script = dir.Write(
        "main.ovs", CoreLine() + "!macro_def\nm1($a)\n!macro_begin\n" + Repeated("m2($a)\n", 10) +
                        "!macro_end\n!macro_def\nm2($a)\n!macro_begin\n" + Repeated("$a = $a + 1\n", 100) +
                        "!macro_end\nq = 0\n" + Repeated("m1(q)\n", 1500) + "end\n");
    const cCompilerProcess run = RunCompiler(script, rlim_t{150} << 20);
    EXPECT_EQ(run.exitStatus, 255) << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find("ERROR: Out of memory: the compilation needs more memory than the system gives it.\n"
                           "    ->Source Location: " + script + " (line 0)\n"),
              std::string::npos)
        << run.out.substr(0, 2000);
    EXPECT_NE(run.out.find("COMPILATION FAILED"), std::string::npos);
}
#endif

// Defines: every statement that uses one refers to its single value.
TEST(TextBudget, ADefineIsSharedByEveryStatementThatUsesIt)
{
    cTempDir dir;
    const std::string value(1000, 'v');
    GatherScript(dir, "!define(BIG, " + value + ")\nBIG = 1\nf(BIG, x, BIG)\n");
    const std::vector<cSourceLine> lines = SourceLines();
    const char* held = gDefines[0].value.c_str();
    EXPECT_EQ(lines[1].statement.args[0].data(), held);
    EXPECT_EQ(lines[2].statement.args[0].data(), held);
    EXPECT_EQ(lines[2].statement.args[1], "x");
    EXPECT_EQ(lines[2].statement.args[2].data(), held);

    // Copies keep the value alive after the defines are gone, and a slot
    // written later leaves the shared ones shared.
    cStatement kept = lines[2].statement;
    ResetCompilerState();
    kept.args.Set(1, "str[0]");
    EXPECT_EQ(kept.args[0], value);
    EXPECT_EQ(kept.args[1], "str[0]");
    EXPECT_EQ(kept.args[2].data(), kept.args[0].data());
}

// A macro definition may begin in an included file and go on in the file
// that included it; the included file is closed all the same, so including
// it again is no include of itself.
TEST(TextBudget, AnIncludeClosesWhereAMacroDefinitionRunsPastItsEnd)
{
    cTempDir dir;
    const std::string part = dir.Write("part.ovs", "!macro_def");
    GatherScript(dir, "!include('" + part + "')\nm1($a)\n!macro_begin\n!macro_end\n!include('" + part +
                          "')\nm2($a)\n!macro_begin\n!macro_end\n");
    ASSERT_EQ(gMacros.size(), 2);
    EXPECT_EQ(gMacros[1].signature.name, "m2");
}

} // namespace
