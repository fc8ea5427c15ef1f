// OlvenComp run as a program with a test core: the description file it
// writes, the binary code, and every message of object-code compilation and
// of the core binding.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "CompilerRun.h"
#include "TestSupport.h"
#include "cores/TestCoreEncoding.h"

namespace {

namespace fs = std::filesystem;

// Folder of the built test cores, with a trailing slash so file names can be appended; some tests
// also name a core by this path inside a !compile line.
const std::string kCores = OBJCODE_TEST_CORES_DIR "/";
const std::string kFixtures = OBJCODE_FIXTURES_DIR "/";
const char* const kCompileLine = "!compile('recording_core.so')\n";

// The program directory as OlvenComp resolves it.
std::string ProgramDirectory()
{
    // canonical follows symlinks and normalises the path, so expected "LOADING:" lines match
    // however the binary is reached; it throws if the compiler path does not exist, and the
    // trailing slash lets "cores/..." be appended directly.
    return fs::canonical(OLVEN_COMPILER_PATH).parent_path().string() + "/";
}

// A temp folder holding the test cores, where OlvenComp runs.
class cWorkFolder : public cTempDir {
public:
    // copy_file with default options throws if the source is missing or the destination exists, so
    // each folder starts with exactly these three cores beside the script.
    cWorkFolder()
    {
        // The two incomplete cores are named without a path by the CoreErrors cases, so they must
        // sit in the folder the compiler runs in.
        for (const char* core : {"recording_core.so", "core_without_linkstrings.so", "core_without_setprojectpath.so"})
            fs::copy_file(kCores + core, (*this) / core);
    }

    // The environment is taken by value so the log variable can be added without changing the
    // caller's list; errorLevel is passed as the second argument after the script name.
    cCompilerRun Compile(const std::string& script, cEnvironment environment = {},
                         const std::string& errorLevel = "0") const
    {
        // Added last, and RunCompiler calls setenv with overwrite in list order, so this log
        // setting wins over any same-named entry a caller passed.
        environment.push_back({TEST_CORE_LOG, Log()});
        // RunCompiler changes into this folder before exec, so relative script names and the
        // written .olven file resolve inside it.
        return RunCompiler(WithSlash(), {script, errorLevel}, environment);
    }
    // File the recording core writes its calls to, read back by the full-script test.
    std::string Log() const { return (*this) / "core.log"; }
};

std::string Expected(const std::string& level, const std::string& text, const std::string& location)
{
    return level + ": " + text + "\n    ->Source Location: " + location + "\n";
}

// Instruction i's bytes as the test core encodes it: the first `length`
// bytes (at most the stride) from the core, zeros after.
std::string ExpectedBinary(int32_t count, int32_t stride, int32_t length)
{
    // The result is count * stride bytes; slot `address` begins at address * stride, e.g. count 3,
    // stride 16, length 3 gives 48 bytes with bytes 0-2, 16-18 and 32-34 from the core and zeros
    // elsewhere.
    std::string binary;
    for (int32_t address = 0; address < count; ++address)
        for (int32_t k = 0; k < stride; ++k) binary += k < length ? char(TestCoreByte(address, k)) : '\0';
    return binary;
}

TEST(CompileEndToEnd, FullScriptGivesTheExpectedDescriptionFile)
{
    cWorkFolder work;
    // Both fixture files are copied into the work folder so the compiler, run there, finds them by
    // their plain names.
    for (const char* file : {"main.ovs", "defs.ovs"}) fs::copy_file(kFixtures + "full/" + file, work / file);

    const cCompilerRun run = work.Compile("main.ovs");
    ASSERT_EQ(run.status, 0) << run.out;
    // The leading line feed requires "CREATING COMPILED CODE:" to start a line and the loading
    // line to follow it directly; the match stops before the elapsed time because that differs
    // between runs.
    EXPECT_NE(run.out.find("\nCREATING COMPILED CODE:\nLOADING: recording_core.so\nCOMPILED CODE COMPLETE (Elapsed "),
              std::string::npos)
        << run.out;

    // The text part keeps the "BINARY-CODE" line itself, so expected.txt must end with it.
    const auto [text, binary] = SplitDescription(ReadBytes(work / "main.olven"));
    EXPECT_EQ(text, ReadBytes(kFixtures + "full/expected.txt"));
    // Number of instructions the fixture compiles to; it must change together with the fixture and
    // expected.txt.
    constexpr int32_t kInstructions = 11;
    // With no stride or length set in the environment, the test core is expected to use its
    // default stride and report half of it as the length, so the second half of every slot is
    // zeros.
    EXPECT_EQ(binary, ExpectedBinary(kInstructions, TEST_CORE_DEFAULT_STRIDE, TEST_CORE_DEFAULT_STRIDE / 2));

    // The core is asked the stride, then encodes every instruction in
    // address order with its fields intact, then is asked the stride again.
    EXPECT_EQ(ReadBytes(work.Log()), ReadBytes(kFixtures + "full/expected-core-calls.txt"));
}

// copied is length clamped to 0..stride: {8, 100} copies 8 bytes per slot and {8, -5} copies none.
struct cEncodingCase {
    int32_t stride;
    int32_t length;  // what the core reports
    int32_t copied;  // what reaches the binary code
};

// Lets gtest print a failing parameter readably; copied is left out because it follows from the
// other two.
std::ostream& operator<<(std::ostream& out, const cEncodingCase& c)
{
    return out << "stride " << c.stride << " length " << c.length;
}

class Encoding : public testing::TestWithParam<cEncodingCase> {};

TEST_P(Encoding, EachInstructionStartsAtItsMultipleOfTheStride)
{
    cWorkFolder work;
    // Three assignments, which this test takes to give three instructions, hence ExpectedBinary(3,
    // ...).
    work.Write("main.ovs", std::string(kCompileLine) + "a = 1\nb = a\nc = b + a\n");
    // Stride and length reach the test core only through the environment, as decimal strings.
    const cCompilerRun run = work.Compile("main.ovs", {{TEST_CORE_STRIDE, std::to_string(GetParam().stride)},
                                                       {TEST_CORE_LENGTH, std::to_string(GetParam().length)}});
    ASSERT_EQ(run.status, 0) << run.out;
    // Only the binary part is compared; the text part is covered by the full-script test.
    EXPECT_EQ(SplitDescription(ReadBytes(work / "main.olven")).second,
              ExpectedBinary(3, GetParam().stride, GetParam().copied));
}

// 1 and 4096 are the smallest and largest strides the compiler accepts (see the ZeroStride and
// StrideBeyondTheBuffer errors below).
INSTANTIATE_TEST_SUITE_P(Table, Encoding,
                         testing::Values(cEncodingCase{16, 3, 3}, cEncodingCase{8, 8, 8}, cEncodingCase{1, 1, 1},
                                         cEncodingCase{4096, 4096, 4096},
                                         // A core that claims more than the stride, or less than nothing.
                                         cEncodingCase{8, 100, 8}, cEncodingCase{8, 100000, 8},
                                         cEncodingCase{8, -5, 0}, cEncodingCase{8, 0, 0}));

// status is the expected exit status: 0 when the message is an info or warning, 255 when it ends
// the compilation.
struct cMessageCase {
    const char* name;
    const char* script;    // after the !compile line
    const char* expected;  // the message and its location line
    int status;
};

std::ostream& operator<<(std::ostream& out, const cMessageCase& c)
{
    return out << c.name;
}

class Messages : public testing::TestWithParam<cMessageCase> {};

// Each case is compiled in a fresh folder, so no output from a previous case can satisfy the
// checks.
TEST_P(Messages, AreReportedAtTheirLine)
{
    cWorkFolder work;
    // The case's script is appended after the compile line, which shifts all of its lines down by
    // one.
    work.Write("main.ovs", kCompileLine + std::string(GetParam().script));
    const cCompilerRun run = work.Compile("main.ovs");
    // A substring search, because the message sits among the compiler's other output.
    EXPECT_NE(run.out.find(GetParam().expected), std::string::npos) << run.out;
    EXPECT_EQ(run.status, GetParam().status) << run.out;
    // A failed compilation must announce itself and leave no description file behind.
    if (GetParam().status != 0) {
        EXPECT_NE(run.out.find("COMPILATION FAILED"), std::string::npos);
        EXPECT_FALSE(fs::exists(work / "main.olven"));
    }
}

const std::string kMain2 = "main.ovs (line 2)";

INSTANTIATE_TEST_SUITE_P(
    Table, Messages,
    testing::Values(
        cMessageCase{"FoundLabel", "#top\nend", "INFO: Found a label: #top\n    ->Source Location: main.ovs (line 2)\n",
                     0},
        cMessageCase{"LabelTwice", "#end\nend\n#end",
                     "ERROR: This Label has already been defined: #end\n    ->Source Location: main.ovs (line 4)\n",
                     255},
        cMessageCase{"FoundString", "print('hello')",
                     "INFO: Found a string: 'hello'\n    ->Source Location: main.ovs (line 2)\n", 0},
        cMessageCase{"NegativeId", "f(r[-1])",
                     "ERROR: Invalid ID specified. Must be >= 0\n    ->Source Location: main.ovs (line 2)\n", 255},
        cMessageCase{"UnknownFriendlyName", "f(r[nosuch])",
                     "ERROR: Friendly Name not recognised for this object: nosuch\n"
                     "    ->Source Location: main.ovs (line 2)\n",
                     255},
        // A quoted friendly name is a string reference, not the name.
        cMessageCase{"QuotedFriendlyName", "!create_reg('A', 1, 1)\nf(r['A'])",
                     "ERROR: Friendly Name not recognised for this object: 'A'\n", 255},
        cMessageCase{"UnknownType", "f(q[1])", "ERROR: Type not recognised\n    ->Source Location: main.ovs (line 2)\n",
                     255},
        cMessageCase{"MissingLabel", "end\njump(#nowhere)",
                     "ERROR: Ahe labelled location does not exist: #nowhere\n"
                     "    ->Source Location: main.ovs (line 3)\n",
                     255},
        cMessageCase{"BadComparison", "x = 1\nif(x, =>, 3)\nendif",
                     "ERROR: This compiler does not understand the equality. Only ==, !=, >=, <=, > and < are "
                     "valid. \n    ->Source Location: main.ovs (line 3)\n",
                     255},
        cMessageCase{"LoneExclamation", "x = 1\nf(x, !)", "ERROR: This compiler does not understand the equality.",
                     255},
        cMessageCase{"UndefinedVariable", "z = q + 1",
                     "ERROR: This variable has not been defined: q\n    ->Source Location: main.ovs (line 2)\n", 255},
        cMessageCase{"PartialNumberIsAName", "z = 3x",
                     "ERROR: This variable has not been defined: 3x\n", 255},
        cMessageCase{"FailedValidity", "!validate(f, r)\nf(2)",
                     "WARNING: This function failed a validity check. See Documentation for: f\n"
                     "    ->Source Location: main.ovs (line 3)\n",
                     0},
        // The two whole-program checks name the program's first line.
        cMessageCase{"UnbalancedIf", "x = 1\nif(x, <, 2)",
                     "ERROR: Your program has unbalanced IF...ELSE...ENDIF blocks.\n"
                     "    ->Source Location: main.ovs (line 1)\n",
                     255},
        cMessageCase{"NoCode", "// nothing\n#label\n!debug\n",
                     "ERROR: Your program has no entry point. It has no functional code.\n"
                     "    ->Source Location: main.ovs (line 1)\n",
                     255},
        // Lines made by a macro report the call trail and their line in it.
        cMessageCase{"UndefinedInMacro",
                     "!macro_def\nuse($a)\n!macro_begin\nx = 1\ny = $a\n!macro_end\nuse(q)",
                     "ERROR: This variable has not been defined: q\n"
                     "    ->Source Location:     ->main.ovs\n    -> Called Macro 'use'\n (line 2)\n",
                     255}),
    [](const testing::TestParamInfo<cMessageCase>& info) { return info.param.name; });

// Unlike cMessageCase, the script gets no compile line prepended, so its lines count from 1, and
// expected is a std::string because some cases build it from ProgramDirectory() at run time.
struct cCoreErrorCase {
    const char* name;
    const char* script;
    cEnvironment environment;
    std::string expected;  // the message and its location line
};

std::ostream& operator<<(std::ostream& out, const cCoreErrorCase& c)
{
    return out << c.name;
}

class CoreErrors : public testing::TestWithParam<cCoreErrorCase> {};

// The file stays written up to the "BINARY-CODE" line.
TEST_P(CoreErrors, EndTheCompilationAfterTheTextPart)
{
    cWorkFolder work;
    // Each script is written as it stands, so a case controls whether, where and how often
    // !compile appears.
    work.Write("main.ovs", GetParam().script);
    const cCompilerRun run = work.Compile("main.ovs", GetParam().environment);
    // All core failures here end the compilation with status 255.
    EXPECT_EQ(run.status, 255) << run.out;
    EXPECT_NE(run.out.find(GetParam().expected), std::string::npos) << run.out;
    const std::string file = ReadBytes(work / "main.olven");
    // Guards the substr below: with fewer than 12 bytes, size() - 12 would wrap around and substr
    // would throw.
    ASSERT_GE(file.size(), 12u);
    // The file must end exactly after the "BINARY-CODE" line feed, with no binary bytes written.
    EXPECT_EQ(file.substr(file.size() - 12), "BINARY-CODE\n");
    // rfind with position 0 only matches at the start, so this checks that the file begins with
    // the version header.
    EXPECT_EQ(file.rfind("OLVEN Simulation Description Version 3.0\n", 0), 0u);
}

// Each stride case appends the value the core reported, e.g. "-16 bytes".
const std::string kStride = "ERROR: Simulation core reports an unusable instruction size: ";

INSTANTIATE_TEST_SUITE_P(
    Table, CoreErrors,
    testing::Values(
        cCoreErrorCase{"NotInCores", "x = 1\n!compile('missing')\n", {},
                       "LOADING: " + ProgramDirectory() + "cores/missing\nERROR: Could not load/find simulation core: " +
                           ProgramDirectory() + "cores/missing\n    ->Source Location: main.ovs (line 2)\n"},
        cCoreErrorCase{"WithoutCompile", "x = 1\n", {},
                       "ERROR: Could not load/find simulation core: " + ProgramDirectory() +
                           "cores/\n    ->Source Location: main.ovs (line 0)\n"},
        cCoreErrorCase{"WithoutLinkStrings", "!compile('core_without_linkstrings.so')\nx = 1\n", {},
                       "ERROR: Could not load/find simulation core: core_without_linkstrings.so\n"
                       "    ->Source Location: main.ovs (line 1)\n"},
        cCoreErrorCase{"WithoutSetProjectPath", "!compile('core_without_setprojectpath.so')\nx = 1\n", {},
                       "ERROR: Could not load/find simulation core: core_without_setprojectpath.so\n"},
        // The last !compile names the core.
        cCoreErrorCase{"LastCompileCounts", "!compile('recording_core.so')\n!compile('nope.so')\nx = 1\n", {},
                       "ERROR: Could not load/find simulation core: " + ProgramDirectory() +
                           "cores/nope.so\n    ->Source Location: main.ovs (line 2)\n"},
        cCoreErrorCase{"ZeroStride", "!compile('recording_core.so')\nx = 1\n", {{TEST_CORE_STRIDE, "0"}},
                       kStride + "0 bytes (1 to 4096 can be encoded)\n    ->Source Location: main.ovs (line 1)\n"},
        cCoreErrorCase{"NegativeStride", "!compile('recording_core.so')\nx = 1\n", {{TEST_CORE_STRIDE, "-16"}},
                       kStride + "-16 bytes"},
        cCoreErrorCase{"StrideBeyondTheBuffer", "!compile('recording_core.so')\nx = 1\n",
                       {{TEST_CORE_STRIDE, "4097"}}, kStride + "4097 bytes"},
        cCoreErrorCase{"StrideChangedWhileEncoding", "!compile('recording_core.so')\nx = 1\n",
                       {{TEST_CORE_STRIDE, "16"}, {TEST_CORE_STRIDE_LATER, "32"}},
                       "ERROR: Simulation core changed its instruction size while encoding\n"
                       "    ->Source Location: main.ovs (line 1)\n"}),
    [](const testing::TestParamInfo<cCoreErrorCase>& info) { return info.param.name; });

TEST(CompileEndToEnd, CoreNamedByAbsolutePathIsLoadedAsWritten)
{
    cWorkFolder work;
    // kCores is a full path, and the LOADING line below must show it unchanged, not prefixed with
    // the program's cores/ folder.
    work.Write("main.ovs", "!compile('" + kCores + "recording_core.so')\nx = 1\n");
    const cCompilerRun run = work.Compile("main.ovs");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("LOADING: " + kCores + "recording_core.so\n"), std::string::npos) << run.out;
}

#ifdef OBJCODE_HAVE_REFCORE
// A core named without a path or extension comes from the program's cores/.
TEST(CompileEndToEnd, ShippedCoreIsFoundInTheProgramsCoresFolder)
{
    cWorkFolder work;
    work.Write("main.ovs", "!include('refcore.ovs')\nx = 1\ny = x + 2\nend\n");
    const cCompilerRun run = work.Compile("main.ovs");
    ASSERT_EQ(run.status, 0) << run.out;
    // A bare name without an extension resolves to the program directory's cores/ folder.
    EXPECT_NE(run.out.find("LOADING: " + ProgramDirectory() + "cores/refcore\n"), std::string::npos) << run.out;
    // No warning of any kind may appear, e.g. from a failed validity check.
    EXPECT_EQ(run.out.find("WARNING: "), std::string::npos) << run.out;
    const std::string binary = SplitDescription(ReadBytes(work / "main.olven")).second;
    EXPECT_FALSE(binary.empty());
    EXPECT_EQ(binary.size() % 3, 0u);
}
#endif

TEST(CompileEndToEnd, CarriageReturnsStayOnlyInUserScriptLines)
{
    cWorkFolder work;
    // Every line of this script ends in a carriage return and line feed.
    work.Write("main.ovs", "!compile('recording_core.so')\r\n// note\r\nx = 1\r\n");
    ASSERT_EQ(work.Compile("main.ovs").status, 0);
    const std::string text = SplitDescription(ReadBytes(work / "main.olven")).first;
    // The three script lines keep their carriage returns in the USER-SCRIPT section, the trailing
    // empty line does not, and the object code that follows has none.
    EXPECT_NE(text.find("USER-SCRIPT\n4\nP|!compile('recording_core.so')\r\nCB|// note\r\nx|x = 1\r\nB|\nOBJECT-CODE\n1\n"
                        "0 2 load VARIABLE 0 NUMBER 1.000000 "),
              std::string::npos)
        << text;
    // The core name is written without the carriage return that followed it in the !compile line.
    EXPECT_NE(text.find("CORE\nrecording_core.so\nDEBUG-INFO\n"), std::string::npos);
}

struct cPathCase {
    const char* argument;
    const char* output;
};

std::ostream& operator<<(std::ostream& out, const cPathCase& c)
{
    return out << c.argument;
}

class OutputPath : public testing::TestWithParam<cPathCase> {};

TEST_P(OutputPath, FileGoesWhereTheNameLeads)
{
    cWorkFolder work;
    // All three scripts sit in a subfolder, while the compiler runs in the work folder's root.
    work.Write("sub/main.ovs", std::string("!compile('") + kCores + "recording_core.so')\nx = 1\n");
    work.Write("sub/a.b.ovs", std::string("!compile('") + kCores + "recording_core.so')\nx = 1\n");
    work.Write("sub/script", std::string("!compile('") + kCores + "recording_core.so')\nx = 1\n");
    // The argument is passed exactly as written, including "./" and ".." segments.
    ASSERT_EQ(work.Compile(GetParam().argument).status, 0);
    // The output path is checked relative to the work folder, where the compiler ran.
    EXPECT_TRUE(fs::is_regular_file(work / GetParam().output));
}

// The name is cut at its first dot, so "a.b.ovs" gives "a.olven"; a name without a dot gets
// ".olven" appended; "." and ".." segments still lead to the same folder.
INSTANTIATE_TEST_SUITE_P(Table, OutputPath,
                         testing::Values(cPathCase{"./sub/main.ovs", "sub/main.olven"},
                                         cPathCase{"sub/a.b.ovs", "sub/a.olven"},
                                         cPathCase{"sub/script", "sub/script.olven"},
                                         cPathCase{"sub/../sub/a.b.ovs", "sub/a.olven"}));

// A compilation that could not write its file must not end as a success.
TEST(CompileEndToEnd, OutputThatCannotBeCreatedIsAnError)
{
    cWorkFolder work;
    work.Write("main.ovs", std::string(kCompileLine) + "x = 1\n");
    // A directory with the output's name makes opening the file for writing fail.
    fs::create_directory(work / "main.olven");
    const cCompilerRun run = work.Compile("main.ovs");
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find(Expected("ERROR", "Could not write the simulation description file: main.olven",
                                    "main.ovs (line 0)")),
              std::string::npos)
        << run.out;
    // The completion line must not appear after a failed write.
    EXPECT_EQ(run.out.find("COMPILED CODE COMPLETE"), std::string::npos);
}

TEST(CompileEndToEnd, OutputThatCannotBeWrittenIsAnError)
{
    cWorkFolder work;
    work.Write("main.ovs", std::string(kCompileLine) + "x = 1\n");
    // Writes to /dev/full fail for lack of space, so the file opens but the write fails, unlike
    // the previous test where opening already fails.
    fs::create_symlink("/dev/full", work / "main.olven");
    const cCompilerRun run = work.Compile("main.ovs");
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find("ERROR: Could not write the simulation description file: main.olven\n"), std::string::npos)
        << run.out;
}

TEST(CompileEndToEnd, ScriptCarryingTheOutputsNameIsNotOverwritten)
{
    cWorkFolder work;
    const std::string script = std::string(kCompileLine) + "x = 1\n";
    // Compiling prog.olven would produce prog.olven, the script itself.
    work.Write("prog.olven", script);
    const cCompilerRun run = work.Compile("prog.olven");
    EXPECT_EQ(run.status, 255);
    EXPECT_NE(run.out.find("ERROR: The output file would overwrite the source file: prog.olven\n"), std::string::npos)
        << run.out;
    // The script's bytes must be unchanged after the refused compilation.
    EXPECT_EQ(ReadBytes(work / "prog.olven"), script);
}

} // namespace
