// Damaged description files: each is loaded whole or refused whole, never
// read or written out of bounds (run these under the sanitizers).
#include "Simulation.h"
#include "TestSupport.h"

#include "CoreInterface.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A valid file with one of each kind of section: a 3 × 3 kernel with all nine values and two
// instructions for the fake core.
cDescription ValidFixture()
{
    cDescription d;
    d.strings = {"s0", "s1"};
    d.variables = {"a", "b"};
    d.modules = {"m"};
    d.sliders = {"gain,0,100,50"};
    d.registers = {"in,4,4", "out,4,4"};
    d.kernels = {"k,3,1.0,2.0,3.0,4.0,5.0,6.0,7.0,8.0,9.0,"};
    d.linkmaps = {"map"};
    d.userScript = {"x|a = 1", "x|end"};
    d.objectCode = ObjectLines(2);
    d.binaryCode = FakeCode({{0, kFakeNop, 0, 0}, {0, kFakeEnd, 0, 0}});
    return d;
}

// Replaces the first occurrence of `from` in the file's text.
std::function<std::string(std::string)> Replace(std::string from, std::string to)
{
    // When from is not found the text comes back unchanged, so such a case tests the undamaged
    // file.
    return [from, to](std::string text) {
        size_t at = text.find(from);
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
}

struct cMalformedCase {
    const char* name;
    std::function<std::string(std::string)> damage;
    // Whether the damaged file is expected to load.
    bool loads;
    const char* messagePart; // part of the refusal's message
};

std::ostream& operator<<(std::ostream& out, const cMalformedCase& c)
{
    return out << c.name;
}

class MalformedFile : public ::testing::TestWithParam<cMalformedCase> {
protected:
    cTempDir dir;
    cFakeCore core;
    cSimulation sim{TestProgramDir()};
};

// Checks that a refusal left no lists, counts or code behind.
void ExpectNothingLoaded(const cSimulation& sim)
{
    EXPECT_FALSE(sim.IsLoaded());
    EXPECT_TRUE(sim.pStrings.empty());
    EXPECT_TRUE(sim.pVariables.empty());
    EXPECT_TRUE(sim.pRegisters.empty());
    EXPECT_TRUE(sim.pKernels.empty());
    EXPECT_TRUE(sim.pLinkmaps.empty());
    EXPECT_TRUE(sim.pBinaryCode.empty());
    EXPECT_EQ(sim.nVariables + sim.nRegisters + sim.nKernels + sim.nStrings, 0);
}

} // namespace

TEST_P(MalformedFile, LoadsWholeOrIsRefusedWhole)
{
    const cMalformedCase& c = GetParam();
    std::string text = c.damage(ValidFixture().Text());
    cLoadResult result = sim.Load(dir.Write("damaged.olven", text));
    EXPECT_EQ(result.bLoaded, c.loads) << result.sMessage;
    if (c.loads) {
        EXPECT_TRUE(sim.IsLoaded());
        // A loaded file keeps exactly one stride of bytes per instruction, whether bytes trail the
        // code or fewer instructions are declared than the code holds.
        EXPECT_EQ(sim.pBinaryCode.size(), static_cast<size_t>(sim.InstructionCount()) * kFakeStride);
        return;
    }
    EXPECT_EQ(result.sCaption, "Error");
    EXPECT_NE(result.sMessage.find("Could not load the simulation file!"), std::string::npos);
    EXPECT_NE(result.sMessage.find(c.messagePart), std::string::npos) << result.sMessage;
    ExpectNothingLoaded(sim);
    EXPECT_NE(sim.pCore, nullptr); // the binding made by this load stays
    // A good file loads afterwards on the same binding.
    EXPECT_TRUE(sim.Load(dir.Write("good.olven", ValidFixture().Text())).bLoaded);
}

// Negative counts, even the lowest int32_t, are refused, and so are counts larger than the file
// holds; 99999999999999, which does not fit in 32 bits, is refused the same way. Kernel sizes 0,
// 256 and -3 are refused, and text read as a kernel size gives 0. Text where a count or register
// size should be still loads. Cutting one byte of the 32 code bytes leaves 31, cutting 32 leaves
// 0. Keeping 14 characters from VARIABLES ends the file after the line a, one of two variables. A
// file cut just before MODULES loads.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFile,
    ::testing::Values(
        cMalformedCase{"NegativeStrings", Replace("STRINGS\n2", "STRINGS\n-2"), false, "STRINGS count is negative"},
        cMalformedCase{"NegativeVariables", Replace("VARIABLES\n2", "VARIABLES\n-1"), false, "VARIABLES count is negative"},
        cMalformedCase{"NegativeSliders", Replace("SLIDERS\n1", "SLIDERS\n-5"), false, "SLIDERS count is negative"},
        cMalformedCase{"NegativeRegisters", Replace("REGISTERS\n2", "REGISTERS\n-2147483648"), false, "negative"},
        cMalformedCase{"NegativeKernels", Replace("KERNELS\n1", "KERNELS\n-1"), false, "KERNELS count is negative"},
        cMalformedCase{"NegativeLinkmaps", Replace("LINKMAPS\n1", "LINKMAPS\n-1"), false, "negative"},
        cMalformedCase{"NegativeListing", Replace("USER-SCRIPT\n2", "USER-SCRIPT\n-1"), false, "negative"},
        cMalformedCase{"NegativeInstructions", Replace("OBJECT-CODE\n2", "OBJECT-CODE\n-1"), false, "negative"},
        cMalformedCase{"TooManyVariables", Replace("VARIABLES\n2", "VARIABLES\n4097"), false, "room for 4096"},
        cMalformedCase{"HugeStringCount", Replace("STRINGS\n2", "STRINGS\n2147483647"), false, "file ends before"},
        cMalformedCase{"HugeCountOverflowing", Replace("MODULES\n1", "MODULES\n99999999999999"), false, "file ends before"},
        cMalformedCase{"HugeInstructionCount", Replace("OBJECT-CODE\n2", "OBJECT-CODE\n2000000000"), false, "file ends before"},
        cMalformedCase{"KernelSizeZero", Replace("k,3,", "k,0,"), false, "Kernel 0 has the size 0"},
        cMalformedCase{"KernelSizeTooLarge", Replace("k,3,", "k,256,"), false, "Kernel 0 has the size 256"},
        cMalformedCase{"KernelSizeNegative", Replace("k,3,", "k,-3,"), false, "size -3"},
        cMalformedCase{"KernelSizeText", Replace("k,3,", "k,three,"), false, "size 0"},
        cMalformedCase{"KernelFewValues", Replace("3.0,4.0,5.0,6.0,7.0,8.0,9.0,", ""), true, ""},
        cMalformedCase{"RegisterNegativeWidth", Replace("in,4,4", "in,-4,4"), false, "Register 0 has the size -4 x 4"},
        cMalformedCase{"RegisterTooLarge", Replace("in,4,4", "in,2147483647,2147483647"), false, "Register 0"},
        cMalformedCase{"RegisterSizeText", Replace("in,4,4", "in,wide,high"), true, ""},
        cMalformedCase{"CountIsText", Replace("LINKMAPS\n1", "LINKMAPS\none"), true, ""},
        cMalformedCase{"ShortBinaryCode", [](std::string t) { return t.substr(0, t.size() - 1); }, false,
                       "binary code holds 31 of its 32 bytes"},
        cMalformedCase{"NoBinaryCode", [](std::string t) { return t.substr(0, t.size() - 32); }, false,
                       "holds 0 of its 32"},
        cMalformedCase{"ExtraBinaryCode", [](std::string t) { return t + "trailing"; }, true, ""},
        cMalformedCase{"MoreInstructionsThanCode", Replace("OBJECT-CODE\n2", "OBJECT-CODE\n1"), true, ""},
        cMalformedCase{"TruncatedInVariables", [](std::string t) { return t.substr(0, t.find("VARIABLES\n2\na\n") + 14); },
                       false, "file ends before the 2 VARIABLES"},
        cMalformedCase{"TruncatedAtASection", [](std::string t) { return t.substr(0, t.find("MODULES")); }, true, ""}));

TEST(MalformedFileTest, EveryTruncationLoadsOrIsRefused)
{
    cTempDir dir;
    cFakeCore core;
    cSimulation sim(TestProgramDir());
    std::string text = ValidFixture().Text();
    // The core line must survive for the core to bind at all.
    size_t afterCore = text.find("fakecore\n") + 9;
    // Tries every prefix from there up to the whole file.
    for (size_t length = afterCore; length <= text.size(); ++length) {
        cLoadResult result = sim.Load(dir.Write("cut.olven", text.substr(0, length)));
        if (result.bLoaded) {
            // Loaded code can never be longer than the bytes kept.
            EXPECT_LE(sim.pBinaryCode.size(), length);
            EXPECT_EQ(sim.pBinaryCode.size(), static_cast<size_t>(sim.InstructionCount()) * kFakeStride);
        } else {
            ExpectNothingLoaded(sim);
        }
    }
    // The last prefix is the whole file, which must load.
    EXPECT_TRUE(sim.IsLoaded()); // the whole file
}

TEST(MalformedFileTest, CoreWithoutAStrideCannotRunInstructions)
{
    cTempDir dir;
    cFakeCore core;
    cSimulation sim(TestProgramDir());
    // The stride lives in the fake core's global state, so it is restored right after the load to
    // keep later tests at 16 bytes.
    core.SetStride(0);
    cLoadResult result = sim.Load(dir.Write("s.olven", ValidFixture().Text()));
    core.SetStride(kFakeStride);
    EXPECT_FALSE(result.bLoaded);
    EXPECT_NE(result.sMessage.find("instruction size of 0 bytes"), std::string::npos);
    ExpectNothingLoaded(sim);
}
