/*
 * Table-driven checks of the directive lines gathered by the compiler front. Each case writes its
 * script into a fresh temporary folder, gathers it, compares the info and warning counts, then
 * runs its own check against the global tables the directives fill: registers, friendly names,
 * kernels, linkmaps, validity rules and settings. A second table feeds malformed directives to a
 * death test, which requires exit code 255 and the exact error, location and summary.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// The expected counts of INFO and WARNING messages, and a check that reads the globals left by
// gathering, so it means something only after GatherScript in the same test.
struct DirectiveCase {
    std::string script;
    int infos;
    int warnings;
    std::function<void()> check;
};

// Lets the test runner name a failing case by its quoted script.
std::ostream& operator<<(std::ostream& out, const DirectiveCase& c)
{
    return out << '"' << c.script << '"';
}

class DirectivesTable : public testing::TestWithParam<DirectiveCase> {};

TEST_P(DirectivesTable, FillTheDeclarations)
{
    cTempDir dir;
    GatherScript(dir, GetParam().script);
    EXPECT_EQ(gInfoCount, GetParam().infos);
    EXPECT_EQ(gWarningCount, GetParam().warnings);
    GetParam().check();
}

// Registers must appear in the listed order, all with one width and height, and each must have a
// friendly name of the same text whose id is its position; for the group 'img' with a and b, that
// is img_a as 0 and img_b as 1.
void ExpectRegisters(const std::vector<std::string>& names, int32_t width, int32_t height)
{
    ASSERT_EQ(gRegisters.size(), names.size());
    ASSERT_EQ(gFriendlyNames.size(), static_cast<int>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(gRegisters[i].name, names[i]);
        EXPECT_EQ(gRegisters[i].width, width);
        EXPECT_EQ(gRegisters[i].height, height);
        EXPECT_EQ(gFriendlyNames[static_cast<int>(i)].name, names[i]);
        EXPECT_EQ(gFriendlyNames[static_cast<int>(i)].id, static_cast<int32_t>(i));
    }
}

// Walks the whole stored coefficient array, not just the listed values, so any slot past them must
// hold 0.0; with size 2 and five values, 1 to 4 are kept and the fifth is dropped.
void ExpectKernel(int32_t size, const std::vector<double>& values)
{
    ASSERT_EQ(gKernels.size(), 1u);
    EXPECT_EQ(gKernels[0].size, size);
    for (size_t i = 0; i < gKernels[0].values.size(); ++i)
        EXPECT_EQ(gKernels[0].values[i], i < values.size() ? values[i] : 0.0) << "coefficient " << i;
}

void ExpectPattern(const std::string& function, const std::string& pattern)
{
    ASSERT_EQ(gValidityRules.size(), 1);
    EXPECT_EQ(gValidityRules[0].function, function);
    EXPECT_EQ(std::string(gValidityRules[0].pattern, 8), pattern);
}

// Names may be quoted or bare. A quoted number such as '64' reads as 0, a trailing unit such as px
// is ignored, and values past the 32-bit range clamp to its ends. A repeated register name only
// warns, and both registers are kept.
INSTANTIATE_TEST_SUITE_P(Registers, DirectivesTable, testing::Values(
    DirectiveCase{"!create_reg('A', 64, 48)", 0, 0, [] { ExpectRegisters({"A"}, 64, 48); }},
    DirectiveCase{"!create_reg(A, 64, 48)\n!create_reg('A', 64, 48)", 0, 1, [] {
        // Both declarations of A get a friendly name, and a lookup of the last A finds the later
        // one, register 1.
        ASSERT_EQ(gFriendlyNames.size(), 2);
        EXPECT_EQ(gFriendlyNames.last("A"), 1);
    }},
    DirectiveCase{"!create_reg('A', '64', 48)", 0, 0, [] { EXPECT_EQ(gRegisters.at(0).width, 0); }},
    DirectiveCase{"!create_reg('A', 64px, -48)", 0, 0, [] { ExpectRegisters({"A"}, 64, -48); }},
    DirectiveCase{"!create_reg('A', 99999999999, -99999999999)", 0, 0,
                  [] { ExpectRegisters({"A"}, INT32_MAX, INT32_MIN); }},
    DirectiveCase{"!create_reg_group('img', 64, 48, 'a', 'b')", 0, 0,
                  [] { ExpectRegisters({"img_a", "img_b"}, 64, 48); }},
    DirectiveCase{"!create_reg_group(r, 8, 8, 0, 1, 2)", 0, 0, [] { ExpectRegisters({"r_0", "r_1", "r_2"}, 8, 8); }},
    DirectiveCase{"!create_reg_group('g', 8, 8, x)", 0, 0, [] { ExpectRegisters({"g_x"}, 8, 8); }},
    // Each generated name is tested: one clash with an earlier register,
    // one inside the group.
    DirectiveCase{"!create_reg(img_a, 1, 1)\n!create_reg_group('img', 1, 1, a, b, b)", 0, 2,
                  [] { ExpectRegisters({"img_a", "img_a", "img_b", "img_b"}, 1, 1); }},
    DirectiveCase{"!create_reg_group('img', 1, 1, a)\n!create_reg('img', 1, 1)", 0, 0,
                  [] { EXPECT_EQ(gRegisters.size(), 2u); }}));

// Coefficients are capped at size times size, so size -2 keeps four like size 2 and size 0 keeps
// none; 2.5x reads as 2.5, and a quoted '7' as 0.
INSTANTIATE_TEST_SUITE_P(KernelsAndLinkmaps, DirectivesTable, testing::Values(
    DirectiveCase{"!create_kernel('k', 3, 1, 2, 3)", 0, 0, [] { ExpectKernel(3, {1, 2, 3}); }},
    DirectiveCase{"!create_kernel('k', 2, 1, 2, 3, 4, 5)", 0, 0, [] { ExpectKernel(2, {1, 2, 3, 4}); }},
    DirectiveCase{"!create_kernel('k', 2, 0.5, -1e1, 2.5x, '7')", 0, 0, [] { ExpectKernel(2, {0.5, -10, 2.5, 0}); }},
    DirectiveCase{"!create_kernel('k', -2, 1, 2, 3, 4, 5)", 0, 0, [] { ExpectKernel(-2, {1, 2, 3, 4}); }},
    DirectiveCase{"!create_kernel('k', 0, 1)", 0, 0, [] { ExpectKernel(0, {}); }},
    DirectiveCase{"!create_kernel('k', 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, "
                  "22, 23, 24, 25)",
                  0, 0, [] { EXPECT_EQ(gKernels.at(0).values[24], 25.0); }},
    DirectiveCase{"!create_reg('A', 64, 48)\n!create_kernel('A', 1, 2)", 0, 1, [] {
        // The kernel named like the register adds a second friendly name with id 0, because ids
        // count within each kind and not across all names.
        ASSERT_EQ(gFriendlyNames.size(), 2);
        EXPECT_EQ(gFriendlyNames[1].name, "A");
        EXPECT_EQ(gFriendlyNames[1].id, 0);
    }},
    DirectiveCase{"!create_reg(r, 1, 1)\n!create_kernel(k, 1, 1)\n!create_linkmap('m')", 0, 0, [] {
        ASSERT_EQ(gLinkmaps.size(), 1u);
        EXPECT_EQ(gLinkmaps[0], "m");
        for (const cNameEntry& entry : gFriendlyNames) EXPECT_EQ(entry.id, 0) << entry.name;
    }},
    DirectiveCase{"!create_linkmap(m)\n!create_linkmap(m)", 0, 1, [] { EXPECT_EQ(gLinkmaps.size(), 2u); }}));

// A second !compile replaces the first, and each gives an info. !import appends and leaves the
// index on the last module. A quoted palette value resets the palette to 0.
INSTANTIATE_TEST_SUITE_P(Settings, DirectivesTable, testing::Values(
    DirectiveCase{"!compile('first')\n!compile(second)", 2, 0, [] { EXPECT_EQ(gCoreName, "second"); }},
    DirectiveCase{"!compile( )", 1, 0, [] { EXPECT_EQ(gCoreName, ""); }},
    DirectiveCase{"!import('a')\n!import(b)", 0, 0, [] {
        EXPECT_EQ(gModules, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(gModuleIndex, 1);
    }},
    DirectiveCase{"!palette(3)", 1, 0, [] { EXPECT_EQ(gPalette, 3); }},
    DirectiveCase{"!palette(3)\n!palette('4')", 2, 0, [] { EXPECT_EQ(gPalette, 0); }},
    DirectiveCase{"!debug", 1, 0, [] { EXPECT_EQ(bDebugInfo, 1); }},
    DirectiveCase{"!debug()", 0, 0, [] {
        // With parentheses, !debug is not taken as a directive at all.
        EXPECT_EQ(bDebugInfo, 0);
        EXPECT_FALSE(LastLine().directive || LastLine().handled);
    }},
    DirectiveCase{"!slider('gain', 100, 0, 500)", 0, 0, [] {
        // Slider values are stored in the order given, with no check that min lies below max.
        ASSERT_EQ(gSliders.size(), 1u);
        EXPECT_EQ(gSliders[0].name, "gain");
        EXPECT_EQ(gSliders[0].min, 100);
        EXPECT_EQ(gSliders[0].max, 0);
        EXPECT_EQ(gSliders[0].value, 500);
    }},
    DirectiveCase{"!Create_reg('A', 1, 1)\n!create_register('A', 1, 1)", 0, 0, [] {
        // Directive names must match exactly, in case too, or the line is not a directive.
        EXPECT_TRUE(gRegisters.empty());
        for (const cSourceLine& line : gSourceLines) EXPECT_FALSE(line.directive || line.handled);
    }}));

// The function is stored as written, quotes included, and each argument keeps only its first
// character, so 'r' gives a quote. Of eight arguments only seven fit, and the final slot stays
// '0'.
INSTANTIATE_TEST_SUITE_P(ValidityRules, DirectivesTable, testing::Values(
    DirectiveCase{"!validate(add, r, r, r)", 0, 0, [] { ExpectPattern("add", "rrr00000"); }},
    DirectiveCase{"!validate(add)", 0, 0, [] { ExpectPattern("add", "00000000"); }},
    DirectiveCase{"!validate('f', 'r')", 0, 0, [] { ExpectPattern("'f'", "'0000000"); }},
    DirectiveCase{"!validate(f, reg, any)", 0, 0, [] { ExpectPattern("f", "ra000000"); }},
    DirectiveCase{"!validate(f, a, b, c, d, e, f, g, h)", 0, 0, [] { ExpectPattern("f", "abcdefg0"); }}));

TEST(Directives, DirectiveLinesAreHandledAndListed)
{
    cTempDir dir;
    GatherScript(dir, "!compile(ref)\nadd(x, 1, 2)");
    const cSourceLine& directive = gSourceLines.front();
    EXPECT_TRUE(directive.handled && directive.directive && directive.listed);
    EXPECT_FALSE(LastLine().handled || LastLine().directive);
}

TEST(Directives, MessagesCarryTheDirectiveLine)
{
    cTempDir dir;
    testing::internal::CaptureStdout();
    // The argument 0 lets the info through as well as the warning. The %d in the core name is
    // printed as it stands, and each message names its line in the script.
    GatherScript(dir, "x = 1\n!compile('ref%d')\n!create_linkmap(m)\n!create_linkmap(m)", 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "INFO: Simulation core will be provided by: ref%d\n    ->Source Location: " + gSourceName +
                           " (line 2)\nWARNING: Friendly name has already been used. Use caution!\n"
                           "    ->Source Location: " + gSourceName + " (line 4)\n");
}

struct FailureCase {
    std::string script;
    std::string message;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c)
{
    return out << '"' << c.script << '"';
}

class DirectiveFailuresDeathTest : public testing::TestWithParam<FailureCase> {};

TEST_P(DirectiveFailuresDeathTest, EndTheCompilation)
{
    cTempDir dir;
    const std::string location = "    ->Source Location: " + (dir / "main.ovs") + " (line 2)\n";
    EXPECT_EXIT(
        {
            StdoutToStderr();
            GatherScript(dir, "!debug\n" + GetParam().script, 0);
        },
        testing::ExitedWithCode(255),
        Literal("ERROR: " + GetParam().message + "\n" + location +
                "Compile Result 1 INFOS, 0 WARNINGS, 1 ERRORS\nCOMPILATION FAILED"));
}

const char* const kRegisterCount = "Register creation has incorrect number of arguments";
const char* const kSlider = "Slider definition should be '!slider('name', 0, 100, 0)";
// Size 5 gives 25 coefficients. A size of 6 or -6, or one too large for 32 bits, is rejected
// rather than clamped as register sizes are.
const char* const kKernelSize = "Kernel is too large: a kernel line carries at most 30 coefficients (size 5 or less)";

INSTANTIATE_TEST_SUITE_P(Directives, DirectiveFailuresDeathTest, testing::Values(
    FailureCase{"!create_reg('A', 64)", kRegisterCount},
    FailureCase{"!create_reg('A', 64, 48, 1)", kRegisterCount},
    FailureCase{"!create_reg_group('g', 8, 8)", "Creating Group Registers has insufficient arguments"},
    FailureCase{"!slider('gain', 0, 100, 50, 1)", kSlider},
    FailureCase{"!slider('gain', 0, 100)", kSlider},
    FailureCase{"!create_kernel('k', 6, 1)", kKernelSize},
    FailureCase{"!create_kernel('k', -6)", kKernelSize},
    FailureCase{"!create_kernel('k', 99999999999)", kKernelSize}));

} // namespace
