// Phase 3 in-process: operands, labels, strings, variables, the code flag
// and addresses, validity rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "DescriptionText.h"
#include "Macros.h"
#include "ObjectCode.h"
#include "TestSupport.h"

namespace {

// Phases 1 to 3 over `script`, as the driver runs them.
cObjectCode Compile(const cTempDir& dir, const std::string& script)
{
    GatherScript(dir, script);
    ExpandMacros();
    PrepareObjectCode();
    cObjectCode code;
    CompileObjectCode(code);
    return code;
}

const char* const kTypeNames[] = {"NONE",    "NUMBER", "REGISTER", "KERNEL", "VARIABLE",
                                  "LINKMAP", "LABEL",  "EQUALITY", "STRING"};

// "TYPE:value" for each operand up to the last one given.
std::string OperandsText(const cInstruction& instruction)
{
    int given = CORE_OPERAND_COUNT;
    while (given > 0 && instruction.operands[given - 1].type == NONE) --given;
    std::string text;
    for (int i = 0; i < given; ++i) {
        const cOperand& operand = instruction.operands[i];
        char value[64];
        if (operand.type == NUMBER)
            std::snprintf(value, sizeof value, "%g", operand.value.number);
        else
            std::snprintf(value, sizeof value, "%d", operand.value.index);
        text += (i ? " " : "") + std::string(kTypeNames[operand.type]) + ":" + value;
    }
    return text;
}

struct cOperandCase {
    const char* prelude;  // declarations and earlier lines
    const char* line;     // the code line whose instruction is checked
    const char* operands;
};

std::ostream& operator<<(std::ostream& out, const cOperandCase& c)
{
    return out << c.line;
}

class OperandForms : public testing::TestWithParam<cOperandCase> {};

TEST_P(OperandForms, ResolveToTypeAndValue)
{
    cTempDir dir;
    const cObjectCode code = Compile(dir, std::string(GetParam().prelude) + "\n" + GetParam().line);
    ASSERT_FALSE(code.instructions.empty());
    EXPECT_EQ(OperandsText(code.instructions.back()), GetParam().operands);
}

const char* const kDeclarations =
    "!create_reg('img', 8, 8)\n!create_reg('out', 8, 8)\n!create_kernel('blur', 1, 1)\n!create_linkmap('map')";

INSTANTIATE_TEST_SUITE_P(
    Table, OperandForms,
    testing::Values(
        // Typed references: numeric ids are not checked against declarations.
        cOperandCase{"", "f(r[3], reg[0], k[2], kernel[1], l[4], linkmap[5], s[6], str[7])",
                     "REGISTER:3 REGISTER:0 KERNEL:2 KERNEL:1 LINKMAP:4 LINKMAP:5 STRING:6 STRING:7"},
        cOperandCase{"", "f(r[+7], r[-0], r[007])", "REGISTER:7 REGISTER:0 REGISTER:7"},
        // Friendly names take their object's index in its own list; the type
        // word plays no part in the lookup.
        cOperandCase{kDeclarations, "f(reg[out], k[blur], l[map], k[out])", "REGISTER:1 KERNEL:0 LINKMAP:0 KERNEL:1"},
        // A name declared twice means its later declaration.
        cOperandCase{"!create_reg('a', 1, 1)\n!create_reg('b', 1, 1)\n!create_kernel('b', 1, 1)", "f(r[b])",
                     "REGISTER:0"},
        // Only the first two pieces of the "[]" split count.
        cOperandCase{"", "f(r[2][9])", "REGISTER:2"},
        // Numbers, as strtod reads the whole text.
        cOperandCase{"", "f(3.5, -2, 1e3, .5, 0x10)", "NUMBER:3.5 NUMBER:-2 NUMBER:1000 NUMBER:0.5 NUMBER:16"},
        cOperandCase{"", "f(-0, 007, -123456, inf, NaN, Infinity)",
                     "NUMBER:-0 NUMBER:7 NUMBER:-123456 NUMBER:inf NUMBER:nan NUMBER:inf"},
        // Texts that do not convert completely, or out of range, are names.
        cOperandCase{"", "f(3x)", "VARIABLE:0"},
        cOperandCase{"", "f(1e400)", "VARIABLE:0"},
        cOperandCase{"", "f(r[])", "VARIABLE:0"},
        // Comparisons, in code order.
        cOperandCase{"x = 1", "f(x, ==, !=, >=, <=, >, <)",
                     "VARIABLE:0 EQUALITY:0 EQUALITY:1 EQUALITY:2 EQUALITY:3 EQUALITY:4 EQUALITY:5"},
        cOperandCase{"x = 5", "y = x + 1", "VARIABLE:1 VARIABLE:0 NUMBER:1"},
        cOperandCase{"x = 5\ny = 2", "x = y", "VARIABLE:0 VARIABLE:1"},
        // The first operand of a call creates its variable too.
        cOperandCase{"", "foo(q)", "VARIABLE:0"},
        // Labels, also one that stands after its use.
        cOperandCase{"a = 1\n#top\nb = 2", "jump(#top)", "LABEL:1"},
        // Eight operands are kept, the ninth argument is dropped.
        cOperandCase{"", "f(1, 2, 3, 4, 5, 6, 7, 8, 9)",
                     "NUMBER:1 NUMBER:2 NUMBER:3 NUMBER:4 NUMBER:5 NUMBER:6 NUMBER:7 NUMBER:8"},
        // A string literal becomes a reference to its table entry.
        cOperandCase{"!compile('core')", "print('hello')", "STRING:1"},
        // A bare word carries the parser's "0".
        cOperandCase{"", "end", "NUMBER:0"}));

std::vector<std::string> Names(const cObjectCode& code)
{
    std::vector<std::string> names;
    for (const cInstruction& instruction : code.instructions) names.push_back(instruction.name);
    return names;
}

TEST(ObjectCode, InstructionIndexIsTheAddressOfItsLine)
{
    cTempDir dir;
    const cObjectCode code = Compile(dir,
                                     "// heading\n"
                                     "!create_reg('img', 8, 8)\n"
                                     "\n"
                                     "a = 1\n"
                                     "#loop   // the loop\n"
                                     "   // indented comment\n"
                                     "b = a + 1\n"
                                     "jump(#loop)\n"
                                     "jump(#done)\n"
                                     "#done");
    ASSERT_EQ(Names(code), (std::vector<std::string>{"load", "add", "jump", "jump"}));
    for (size_t i = 0; i < code.instructions.size(); ++i) EXPECT_EQ(code.instructions[i].address, int32_t(i));
    EXPECT_EQ(code.instructions[1].line, 6);
    // #loop stands for the next instruction; #done, with no code after it,
    // for the end of the program.
    EXPECT_EQ(OperandsText(code.instructions[2]), "LABEL:1");
    EXPECT_EQ(OperandsText(code.instructions[3]), "LABEL:4");
}

// The parser makes nothing of "x = a+b+c+d": its empty-named instruction
// must take an address of its own so that the addresses after it stay true.
TEST(ObjectCode, LineWithEmptyNameCompilesAtAnAddressOfItsOwn)
{
    cTempDir dir;
    const cObjectCode code = Compile(dir, "a = 1\nx = a+a+a+a\n#after\njump(#after)");
    ASSERT_EQ(Names(code), (std::vector<std::string>{"load", "", "jump"}));
    EXPECT_EQ(code.instructions[1].address, 1);
    EXPECT_EQ(OperandsText(code.instructions[1]), "");
    EXPECT_EQ(OperandsText(code.instructions[2]), "LABEL:2");
    const cSourceLine& line = *std::next(gSourceLines.begin());
    EXPECT_TRUE(line.code);
    EXPECT_FALSE(line.handled);
    EXPECT_EQ(gWarningCount, 3);  // no rules at all
}

struct cFlagCase {
    const char* text;
    const char* flags;  // the listing letters, then "h" when handled
};

std::ostream& operator<<(std::ostream& out, const cFlagCase& c)
{
    return out << c.text;
}

// The listing's letters (and depth marks), then "h" when handled.
std::string Flags(const cSourceLine& line)
{
    const std::string listed = UserScriptLine(line);
    return listed.substr(0, listed.find('|')) + (line.handled ? "h" : "");
}

class LineFlags : public testing::TestWithParam<cFlagCase> {};

// The first line of each script is the one checked; "end" after it keeps
// the program from being empty.
TEST_P(LineFlags, ClassifyTheLine)
{
    cTempDir dir;
    Compile(dir, std::string(GetParam().text) + "\nend");
    EXPECT_EQ(Flags(gSourceLines.front()), GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(Table, LineFlags,
                         testing::Values(cFlagCase{"// note", "CBh"}, cFlagCase{"  \t", "Bh"},
                                         cFlagCase{"x = 1 // note", "x"}, cFlagCase{"#top", "Lh"},
                                         cFlagCase{"   #top // note", "Lh"}, cFlagCase{"!debug", "Ph"},
                                         cFlagCase{"x = a+a+a+a", "x"}, cFlagCase{"end", "x"}));

TEST(ObjectCode, StringTableHoldsEveryQuotedArgumentInLineOrder)
{
    cTempDir dir;
    const cObjectCode code = Compile(dir,
                                     "!compile('core')\n"
                                     "!create_reg('img', 8, 8)\n"
                                     "show('a', 2, 'b')\n"
                                     "show('', ')");
    std::vector<std::string> strings;
    for (size_t i = 0; i < gStrings.size(); ++i) strings.emplace_back(gStrings[i]);
    EXPECT_EQ(strings, (std::vector<std::string>{"core", "img", "a", "b", "", ""}));
    EXPECT_EQ(OperandsText(code.instructions[0]), "STRING:2 NUMBER:2 STRING:3");
    EXPECT_EQ(OperandsText(code.instructions[1]), "STRING:4 STRING:5");
    EXPECT_EQ(gInfoCount, 1 + 6);  // the !compile notice and one per string
}

TEST(ObjectCode, VariablesAreNumberedInOrderOfFirstAssignment)
{
    cTempDir dir;
    Compile(dir, "b = 1\na = b\nb = a\nc = a * b");
    ASSERT_EQ(gVariables.size(), 3);
    EXPECT_EQ(gVariables[0].name, "b");
    EXPECT_EQ(gVariables[1].name, "a");
    EXPECT_EQ(gVariables[2].name, "c");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gVariables[i].id, i);
}

TEST(ObjectCode, CountsListedLinesAndIfEndifInstructions)
{
    cTempDir dir;
    dir.Write("inc.ovs", "a = 1\nb = 2");
    // Only the exact names count: If and ENDIF are other instructions.
    const cObjectCode code =
        Compile(dir, "!include('" + (dir / "inc.ovs") + "')\nif(a, <, b)\nIf(a, <, b)\nENDIF\nendif");
    EXPECT_EQ(code.listedLines, 5);  // the included lines are not listed
    EXPECT_EQ(code.instructions.size(), 6u);
    EXPECT_EQ(gIfCount, 1);
    EXPECT_EQ(gEndifCount, 1);
}

struct cValidityCase {
    const char* rules;
    const char* line;
    bool valid;
};

std::ostream& operator<<(std::ostream& out, const cValidityCase& c)
{
    return out << c.rules << " | " << c.line;
}

class ValidityRules : public testing::TestWithParam<cValidityCase> {};

TEST_P(ValidityRules, ScoreTheInstruction)
{
    cTempDir dir;
    Compile(dir, std::string(GetParam().rules) + "\n" + GetParam().line);
    EXPECT_EQ(gWarningCount, GetParam().valid ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValidityRules,
    testing::Values(cValidityCase{"", "f(r[0])", false}, cValidityCase{"!validate(f, a)", "f(1, 2, 3)", true},
                    cValidityCase{"!validate(f, r, r)", "f(r[0], r[1])", true},
                    cValidityCase{"!validate(f, r, r)", "f(r[0])", false},
                    cValidityCase{"!validate(f, r)\n!validate(f, n)", "f(r[0])", true},
                    cValidityCase{"!validate(f, r)\n!validate(f, n)", "f(2)", true},
                    cValidityCase{"!validate(g, r)", "f(r[0])", false},
                    // A rule with a letter that matches nothing leaves the others of its name.
                    cValidityCase{"!validate(f, q)\n!validate(f, r)", "f(r[0])", true},
                    cValidityCase{"!validate(f, r)\n!validate(f, r)", "f(2)", false},
                    // Every letter in its turn.
                    cValidityCase{"!validate(load, a)\nx = 1\n#l\n!validate(f, v, n, r, k, l, #, e)",
                                  "f(x, 1, r[0], k[0], l[0], #l, ==)", true},
                    cValidityCase{"!validate(f, s)", "f('text')", true},
                    // "a" anywhere passes whatever else fails.
                    cValidityCase{"!validate(f, n, n, a)", "f(r[0])", true},
                    // Seven letters at most: eight operands need an "a".
                    cValidityCase{"!validate(f, n, n, n, n, n, n, n)", "f(1, 2, 3, 4, 5, 6, 7, 8)", false},
                    // Letters are case-sensitive and only known letters score.
                    cValidityCase{"!validate(f, R)", "f(r[0])", false},
                    cValidityCase{"!validate(f, 'r')", "f(r[0])", false},
                    cValidityCase{"!validate(f, A)", "f(r[0])", false},
                    cValidityCase{"!validate(F, a)", "f(r[0])", false}));

} // namespace
