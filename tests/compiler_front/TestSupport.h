// Helpers for the compiler front-end tests: temporary folders with small
// script files, phase 1 run in-process, and expected-message patterns.
#ifndef OLVEN_TESTS_COMPILER_FRONT_TESTSUPPORT_H
#define OLVEN_TESTS_COMPILER_FRONT_TESTSUPPORT_H

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Records.h"
#include "SourceGathering.h"
#include "TempDir.h"

// Phase 1 over a main file holding `script`, with `dir` as the program
// directory; every message printed when `errorLevel` allows it.
inline void GatherScript(const cTempDir& dir, const std::string& script, int32_t errorLevel = 5)
{
    ResetCompilerState();
    gErrorLevel = errorLevel;
    gProgramDirectory = dir.WithSlash();
    gSourceName = dir.Write("main.ovs", script);
    GatherSources();
}

inline std::vector<cSourceLine> SourceLines()
{
    return std::vector<cSourceLine>(gSourceLines.begin(), gSourceLines.end());
}

inline const cSourceLine& LastLine()
{
    return gSourceLines.back();
}

// The statement has this name and exactly these arguments in use; the slots
// after them are empty.
inline void ExpectStatement(const cStatement& statement, const std::string& name,
                            const std::vector<std::string>& args)
{
    EXPECT_EQ(statement.name, name);
    ASSERT_EQ(statement.count, static_cast<int>(args.size()));
    for (int i = 0; i < kMaxStatementArgs; ++i)
        EXPECT_EQ(statement.args[i], i < statement.count ? args[i] : std::string()) << "argument " << i;
}

// A regular expression that matches `text` literally (death-test patterns).
inline std::string Literal(const std::string& text)
{
    std::string pattern;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// Death tests compare what the dying code wrote to stderr; the compiler
// writes to stdout, so the child sends its stdout there.
inline void StdoutToStderr()
{
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

#endif
