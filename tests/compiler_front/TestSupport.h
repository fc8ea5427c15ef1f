// Helpers for the compiler front-end tests: temporary folders with small
// script files, phase 1 run in-process, and expected-message patterns.
#ifndef OLVEN_TESTS_COMPILER_FRONT_TESTSUPPORT_H
#define OLVEN_TESTS_COMPILER_FRONT_TESTSUPPORT_H

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Records.h"
#include "SourceGathering.h"

// A fresh folder below the system's temp folder, removed with everything in
// it when the object goes.
class cTempDir {
public:
    cTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "olven-front-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~cTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    cTempDir(const cTempDir&) = delete;
    cTempDir& operator=(const cTempDir&) = delete;

    // Absolute path of a file below the folder.
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }
    // The folder itself with a trailing "/", as the program directory is held.
    std::string WithSlash() const { return path_.string() + "/"; }

    // Writes the bytes exactly (binary), creating folders on the way.
    std::string Write(const std::string& relative, const std::string& bytes) const
    {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary);
        out << bytes;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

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
