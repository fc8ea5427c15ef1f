// The text of the description file: output name, object-code lines,
// user-script lines and the record formats of the sections.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "DescriptionText.h"
#include "DescriptionWriter.h"

namespace {

// Pairs a script path with the description-file name that OutputFileName must derive from it.
struct cNameCase {
    const char* source;
    const char* output;
};

// Lets gtest name a failing case by its source path.
std::ostream& operator<<(std::ostream& out, const cNameCase& c)
{
    return out << c.source;
}

class OutputName : public testing::TestWithParam<cNameCase> {};

TEST_P(OutputName, CutsAtTheFirstDotOfTheFileName)
{
    EXPECT_EQ(OutputFileName(GetParam().source), GetParam().output);
}

// The name is cut at the first dot of the last path part only, so "a.b.ovs" gives "a.olven" while
// "my.dir/script" keeps its dot and gains ".olven"; "a." loses its lone dot.
INSTANTIATE_TEST_SUITE_P(Table, OutputName,
                         testing::Values(cNameCase{"demo.ovs", "demo.olven"}, cNameCase{"a.b.ovs", "a.olven"},
                                         cNameCase{"./demo.ovs", "./demo.olven"},
                                         cNameCase{"../scripts/a.b.ovs", "../scripts/a.olven"},
                                         cNameCase{"dir/script", "dir/script.olven"},
                                         cNameCase{"my.dir/script", "my.dir/script.olven"},
                                         cNameCase{"/abs/x.y/z.ovs", "/abs/x.y/z.olven"},
                                         cNameCase{"script", "script.olven"}, cNameCase{"a.", "a.olven"}));

// The operands stay at their defaults, which the test with unused operands shows are written as
// "NONE 0".
cInstruction Instruction(int32_t address, int32_t line, const char* name)
{
    cInstruction instruction;
    instruction.address = address;
    instruction.line = line;
    instruction.file = "f.ovs";
    instruction.name = name;
    return instruction;
}

TEST(InstructionText, WritesEveryOperandTypeAndValue)
{
    cInstruction instruction = Instruction(12, -1, "op");
    instruction.operands[0].SetNumber(-2.5f);
    instruction.operands[1].SetIndex(REGISTER, 3);
    instruction.operands[2].SetIndex(KERNEL, 4);
    instruction.operands[3].SetIndex(VARIABLE, 5);
    instruction.operands[4].SetIndex(LINKMAP, 6);
    instruction.operands[5].SetIndex(LABEL, 7);
    // EQUALITY is written as its symbol rather than its code: code 2 prints ">=".
    instruction.operands[6].SetIndex(EQUALITY, 2);
    instruction.operands[7].SetIndex(STRING, 8);
    // Every operand is followed by a space, so the line ends in " \n" before the newline.
    EXPECT_EQ(InstructionToText(instruction),
              "12 -1 op NUMBER -2.500000 REGISTER 3 KERNEL 4 VARIABLE 5 LINKMAP 6 LABEL 7 EQUALITY >= STRING 8 \n");
}

TEST(InstructionText, UnusedOperandsAreNoneZero)
{
    cInstruction instruction = Instruction(0, 4, "end");
    // NUMBER values are written with six decimals, zero as "0.000000".
    instruction.operands[0].SetNumber(0.0f);
    EXPECT_EQ(InstructionToText(instruction),
              "0 4 end NUMBER 0.000000 NONE 0 NONE 0 NONE 0 NONE 0 NONE 0 NONE 0 NONE 0 \n");
}

TEST(InstructionText, WritesEachComparison)
{
    const char* const expected[] = {"==", "!=", ">=", "<=", ">", "<"};
    // Codes 0 to 5 follow the order of `expected`; the text is cut at the first " NONE", so only
    // the first operand is compared.
    for (int32_t code = 0; code < 6; ++code) {
        cInstruction instruction = Instruction(0, 0, "if");
        instruction.operands[0].SetIndex(EQUALITY, code);
        const std::string text = InstructionToText(instruction);
        EXPECT_EQ(text.substr(0, text.find(" NONE")), std::string("0 0 if EQUALITY ") + expected[code]);
    }
}

TEST(UserScript, LettersInTheirOrderThenDepthMarks)
{
    cSourceLine line;
    // The tab and the carriage return are kept as they are; only "\n" is added.
    line.text = "\tx = 1 // set\r";
    EXPECT_EQ(UserScriptLine(line), "|\tx = 1 // set\r\n");
    // The flags are written in the order P, M, C, L, x, B, then one ">" per level of depth, then
    // "|".
    line.directive = line.macroCall = line.comment = line.label = line.code = line.blank = true;
    line.depth = 3;
    EXPECT_EQ(UserScriptLine(line), "PMCLxB>>>|\tx = 1 // set\r\n");

    cSourceLine comment;
    comment.text = "// note";
    comment.comment = comment.blank = true;
    // Only the flags that are set appear, and depth 0 adds no marks.
    EXPECT_EQ(UserScriptLine(comment), "CB|// note\n");
}

class DescriptionSections : public testing::Test {
protected:
    // The section records come from globals such as gKernels and gStrings, so they are emptied on
    // both sides of each test, and none of them carries over.
    void SetUp() override { ResetCompilerState(); }
    void TearDown() override { ResetCompilerState(); }

    // The lines from `keyword` up to (not including) the next keyword.
    static std::string Section(const std::string& text, const std::string& keyword, const std::string& next)
    {
        // Keyword and next must each stand alone on a line to be found.
        const size_t begin = text.find("\n" + keyword + "\n");
        const size_t end = text.find("\n" + next + "\n");
        if (begin == std::string::npos || end == std::string::npos) return "(missing)";
        // begin + 1 skips the newline before the keyword, and the length keeps the newline that
        // ends the last line: begin 10 and end 30 give the characters from 11 to 30.
        return text.substr(begin + 1, end - begin);
    }
};

TEST_F(DescriptionSections, EmptyProgramStillHasEverySectionInOrder)
{
    const cObjectCode code;
    // Each counted section writes a count of 0, CORE writes an empty name line, and BINARY-CODE
    // ends the text with no count.
    EXPECT_EQ(DescriptionText(code),
              "OLVEN Simulation Description Version 3.0\nDO NOT ALTER THIS FILE!!!\n\n"
              "CORE\n\nDEBUG-INFO\n0\nPALETTE\n0\nSTRINGS\n0\nVARIABLES\n0\nMODULES\n0\nSLIDERS\n0\n"
              "REGISTERS\n0\nKERNELS\n0\nLINKMAPS\n0\nUSER-SCRIPT\n0\nOBJECT-CODE\n0\nBINARY-CODE\n");
}

TEST_F(DescriptionSections, KernelLinesEndWithACommaAfterEveryValue)
{
    // A kernel of size n writes n times n values: one for size 1, nine for size 3.
    cKernelDef one{"one", 1, {}};
    one.values[0] = 0.25;
    cKernelDef three{"three", 3, {}};
    for (int i = 0; i < 9; ++i) three.values[i] = i - 4;
    gKernels = {one, three};
    EXPECT_EQ(Section(DescriptionText(cObjectCode()), "KERNELS", "LINKMAPS"),
              "KERNELS\n2\none,1,0.250000,\n"
              "three,3,-4.000000,-3.000000,-2.000000,-1.000000,0.000000,1.000000,2.000000,3.000000,4.000000,\n");
}

// A size whose square exceeds the record's 121 values must not read past them.
TEST_F(DescriptionSections, KernelValuesStopAtTheRecordsRoom)
{
    // Size 12 asks for 144 values; the commas count one after the name, one after the size and one
    // per value written, so 2 + kMaxKernelValues.
    gKernels = {cKernelDef{"big", 12, {}}};
    const std::string section = Section(DescriptionText(cObjectCode()), "KERNELS", "LINKMAPS");
    EXPECT_EQ(std::count(section.begin(), section.end(), ','), 2 + kMaxKernelValues);
}

TEST_F(DescriptionSections, RecordsOfTheDeclarationSections)
{
    gCoreName = "refcore";
    bDebugInfo = 1;
    gPalette = -3;
    gStrings.push_back("refcore");
    gStrings.push_back("hello world");
    gVariables.push_back({"x", 0});
    // Names are written as stored, caret included, and the ids are not written.
    gVariables.push_back({"tmp_0^", 1});
    gModules = {"olven2webcam"};
    gSliders = {{"gain", 0, 100, 50}, {"neg", -5, -1, -3}};
    gRegisters = {{"img", 640, 480}};
    gLinkmaps = {"map"};
    EXPECT_EQ(Section(DescriptionText(cObjectCode()), "CORE", "KERNELS"),
              "CORE\nrefcore\nDEBUG-INFO\n1\nPALETTE\n-3\nSTRINGS\n2\nrefcore\nhello world\n"
              "VARIABLES\n2\nx\ntmp_0^\nMODULES\n1\nolven2webcam\nSLIDERS\n2\ngain,0,100,50\nneg,-5,-1,-3\n"
              "REGISTERS\n1\nimg,640,480\n");
    // LINKMAPS is checked on its own because the KERNELS section lies between REGISTERS and it.
    EXPECT_EQ(Section(DescriptionText(cObjectCode()), "LINKMAPS", "USER-SCRIPT"), "LINKMAPS\n1\nmap\n");
}

} // namespace
