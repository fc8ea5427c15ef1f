/*
 * Runs the compiler's gathering and macro-expansion phases in-process on scripts written to a
 * fresh temporary folder, then renders the resulting gSourceLines as short strings for comparison.
 * Every compilation goes through GatherAndExpand, which resets the global state and sets error
 * level, program directory and main file before gathering and then expanding. CompileScript
 * removes its folder on return, while the death-test variant leaves it to the caller.
 */
#include "MacroTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Macros.h"
#include "SourceGathering.h"

namespace {

void ReplaceEvery(std::string& text, const std::string& from, const std::string& to)
{
    // The search resumes just past the inserted text, so a replacement that itself contains `from`
    // is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

cScriptFolder::cScriptFolder()
{
    // mkdtemp swaps the trailing XXXXXX for a unique suffix in place and creates the directory;
    // the process aborts when it cannot.
    std::string pattern = (std::filesystem::temp_directory_path() / "olven-macros-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

cScriptFolder::~cScriptFolder()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string cScriptFolder::Write(const std::string& name, const std::string& text) const
{
    std::string content = text;
    ReplaceEvery(content, "{dir}", path_);
    const std::string file = path_ + "/" + name;
    // Binary mode writes the bytes unchanged, carriage returns included.
    std::ofstream(file, std::ios::binary) << content;
    return file;
}

void GatherAndExpand(const std::string& mainFile, int errorLevel, const std::string& programDirectory)
{
    ResetCompilerState();
    gErrorLevel = errorLevel;
    gProgramDirectory = programDirectory;
    gSourceName = mainFile;
    GatherSources();
    ExpandMacros();
}

void CompileScript(const std::string& script, int errorLevel)
{
    cScriptFolder folder;
    GatherAndExpand(folder.Write("main.ovs", script), errorLevel);
}

void CompileScriptReportingToStderr(const cScriptFolder& folder, const std::string& script)
{
    // From here on, this process's standard output writes to standard error.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    GatherAndExpand(folder.Write("main.ovs", script), /*errorLevel=*/0);
}

std::string StatementText(const cStatement& statement)
{
    std::string text = statement.name;
    for (int i = 0; i < statement.count; ++i) text += (i == 0 ? " " : ",") + std::string(statement.args[i]);
    return text;
}

std::string LineSummary(const cSourceLine& line)
{
    std::string flags;
    flags += line.handled ? 'H' : '-';
    flags += line.listed ? 'L' : '-';
    flags += line.macroCall ? 'M' : '-';
    return flags + " d" + std::to_string(line.depth) + " l" + std::to_string(line.line) + " " + line.text +
           " => " + StatementText(line.statement);
}

std::vector<std::string> AllLineSummaries()
{
    std::vector<std::string> summaries;
    for (const cSourceLine& line : gSourceLines) summaries.push_back(LineSummary(line));
    return summaries;
}

std::vector<std::string> LineSummariesFrom(const std::string& firstText)
{
    std::vector<std::string> summaries;
    bool found = false;
    for (const cSourceLine& line : gSourceLines) {
        // Once the first match is seen, every later line is kept, matching or not.
        found = found || line.text == firstText;
        if (found) summaries.push_back(LineSummary(line));
    }
    return summaries;
}

const cSourceLine& LineWithText(const std::string& text)
{
    for (const cSourceLine& line : gSourceLines)
        if (line.text == text) return line;
    // The test is marked failed but goes on, reading the fields of an empty static line.
    ADD_FAILURE() << "no line reads: " << text;
    static const cSourceLine none;
    return none;
}

std::string Script(const std::vector<std::string>& lines)
{
    std::string script;
    for (size_t i = 0; i < lines.size(); ++i) script += (i == 0 ? "" : "\n") + lines[i];
    return script;
}
