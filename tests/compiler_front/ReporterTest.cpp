/*
 * Tests ReportMessage. It prints a level prefix, the text, and a "Source Location" line showing
 * the stored zero-based line number plus one, and it bumps per-level counters in shared state.
 * Messages below gErrorLevel are counted but not printed. An ERROR prints a summary of the
 * counters and ends the process with code 255.
 */
#include <gtest/gtest.h>

#include <string>

#include "Reporter.h"
#include "TestSupport.h"

namespace {

cSourceLine Location(const std::string& file, int32_t line)
{
    cSourceLine location;
    location.file = file;
    location.line = line;
    return location;
}

// Returns everything one call writes to stdout.
std::string Report(int32_t level, const std::string& text, const cSourceLine& line)
{
    testing::internal::CaptureStdout();
    ReportMessage(level, text, line);
    return testing::internal::GetCapturedStdout();
}

TEST(ReportMessage, PrefixesCountersAndLocation)
{
    ResetCompilerState();
    gErrorLevel = 0;
    EXPECT_EQ(Report(INFO, "note", Location("a.ovs", 0)), "INFO: note\n    ->Source Location: a.ovs (line 1)\n");
    EXPECT_EQ(Report(WARNING, "careful", Location("SYSTEM", -1)),
              "WARNING: careful\n    ->Source Location: SYSTEM (line 0)\n");
    // A level outside the three has no prefix and counts nowhere.
    EXPECT_EQ(Report(7, "odd", Location("b", 4)), "odd\n    ->Source Location: b (line 5)\n");
    // Only the INFO and WARNING calls were counted; level 7 left all three counters unchanged.
    EXPECT_EQ(gInfoCount, 1);
    EXPECT_EQ(gWarningCount, 1);
    EXPECT_EQ(gErrorCount, 0);
}

TEST(ReportMessage, TextIsNeverAFormat)
{
    ResetCompilerState();
    gErrorLevel = 0;
    // Percent signs in both the text and the file name come out unchanged, and the NUL byte is
    // printed as well.
    EXPECT_EQ(Report(INFO, "100%d %s %n", Location("dir%s/x.ovs", 2)),
              "INFO: 100%d %s %n\n    ->Source Location: dir%s/x.ovs (line 3)\n");
    const std::string withNul("a\0b", 3);
    EXPECT_EQ(Report(INFO, withNul, Location("f", 0)), "INFO: " + withNul + "\n    ->Source Location: f (line 1)\n");
}

TEST(ReportMessage, LevelsBelowTheErrorLevelAreCountedButNotPrinted)
{
    ResetCompilerState();
    gErrorLevel = 1;
    // With gErrorLevel 1, INFO is held back and WARNING prints; at 5, WARNING is held back too.
    // Every call still counts, giving one info and two warnings.
    EXPECT_EQ(Report(INFO, "quiet", Location("f", 0)), "");
    EXPECT_NE(Report(WARNING, "loud", Location("f", 0)), "");
    gErrorLevel = 5;
    EXPECT_EQ(Report(WARNING, "quiet", Location("f", 0)), "");
    gErrorLevel = -3;
    EXPECT_NE(Report(-2, "negative levels print too", Location("f", 0)), "");
    EXPECT_EQ(gInfoCount, 1);
    EXPECT_EQ(gWarningCount, 2);
}

TEST(ReportMessageDeathTest, ErrorEndsTheProcessWhateverTheLevel)
{
    // After ResetCompilerState alone, the anchored pattern allows only the summary, so the error
    // line itself stays unprinted while the hand-set count of 2 infos appears.
    EXPECT_EXIT(
        {
            StdoutToStderr();
            ResetCompilerState();
            gInfoCount = 2;
            ReportMessage(ERROR, "silent", Location("f", 0));
        },
        testing::ExitedWithCode(255), "^Compile Result 2 INFOS, 0 WARNINGS, 1 ERRORS\nCOMPILATION FAILED$");

    // At error level 2 the error line prints before the summary. The parentheses are escaped
    // because the pattern is a regular expression.
    EXPECT_EXIT(
        {
            StdoutToStderr();
            ResetCompilerState();
            gErrorLevel = 2;
            ReportMessage(ERROR, "broken", Location("f.ovs", 9));
        },
        testing::ExitedWithCode(255),
        "^ERROR: broken\n    ->Source Location: f.ovs \\(line 10\\)\n"
        "Compile Result 0 INFOS, 0 WARNINGS, 1 ERRORS\nCOMPILATION FAILED$");
}

} // namespace
