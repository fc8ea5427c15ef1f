// Compiling small scripts through gathering and macro expansion in-process,
// and describing the resulting lines compactly for comparison.
#ifndef OLVEN_TESTS_MACROS_SUPPORT_H
#define OLVEN_TESTS_MACROS_SUPPORT_H

#include <string>
#include <utility>
#include <vector>

#include "Records.h"

// A private folder for the scripts of one test, removed with everything in it.
class cScriptFolder {
public:
    cScriptFolder();
    ~cScriptFolder();
    cScriptFolder(const cScriptFolder&) = delete;
    cScriptFolder& operator=(const cScriptFolder&) = delete;

    // Writes `text` to `name` inside the folder; "{dir}" in the text stands
    // for the folder's path. Returns the file's path.
    std::string Write(const std::string& name, const std::string& text) const;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Fresh compiler state, then phases 1 and 2 on `mainFile`. `programDirectory`
// (with its trailing "/") is where includes are looked up after the path as
// written.
void GatherAndExpand(const std::string& mainFile, int errorLevel = 5,
                     const std::string& programDirectory = std::string());

// Writes `script` as the main file of a new folder and runs phases 1 and 2.
void CompileScript(const std::string& script, int errorLevel = 5);

// For death tests: the compiler's messages go to standard output, while the
// death-test machinery checks standard error. The folder belongs to the
// caller, because a compilation that fails ends the process at once.
void CompileScriptReportingToStderr(const cScriptFolder& folder, const std::string& script);

// "name a,b,c" for a statement (only the arguments in use).
std::string StatementText(const cStatement& statement);

// One line as "<handled><listed><macroCall> d<depth> l<line> <text> => <statement>",
// the flags written as H, L, M or "-".
std::string LineSummary(const cSourceLine& line);

std::vector<std::string> AllLineSummaries();

// The summaries of the lines from the first whose text is `firstText` on.
std::vector<std::string> LineSummariesFrom(const std::string& firstText);

const cSourceLine& LineWithText(const std::string& text);

// The script lines of a test, joined with line feeds.
std::string Script(const std::vector<std::string>& lines);

#endif
