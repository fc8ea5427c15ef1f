// Phase 1: the walk over every gathered line.
#include "SourceGathering.h"

#include <filesystem>
#include <unordered_map>

#include "Directives.h"
#include "Macros.h"
#include "Parser.h"
#include "Reporter.h"
#include "Tokenizer.h"

namespace {

// One file on the include chain: the main file is frame 0, every include
// opens a frame whose parent is the frame of its "!include" line. A file may
// be included any number of times side by side, but never inside itself.
struct cIncludeFrame {
    std::string identity;
    int parent;
};

class cIncludeChains {
public:
    explicit cIncludeChains(const std::string& mainFile) { frames_.push_back({Identity(mainFile), -1}); }

    int FrameOf(const cSourceLine& line) const
    {
        auto found = frameOfLine_.find(&line);
        return found == frameOfLine_.end() ? 0 : found->second;
    }

    bool IsOnChain(int frame, const std::string& identity) const
    {
        for (; frame >= 0; frame = frames_[frame].parent)
            if (frames_[frame].identity == identity) return true;
        return false;
    }

    // Lines of the list are never moved, so their addresses identify them.
    void Open(const std::string& identity, int parent, SourceLinePosition first, SourceLinePosition end)
    {
        const int frame = static_cast<int>(frames_.size());
        frames_.push_back({identity, parent});
        for (auto it = first; it != end; ++it) frameOfLine_[&*it] = frame;
    }

    // The same file reached by different spellings ("a.ovs", "./a.ovs", a
    // link) must count as the same file.
    static std::string Identity(const std::string& path)
    {
        std::error_code error;
        std::filesystem::path canonical = std::filesystem::canonical(path, error);
        return error ? path : canonical.string();
    }

private:
    std::vector<cIncludeFrame> frames_;
    std::unordered_map<const cSourceLine*, int> frameOfLine_;
};

// A NUL byte cannot stand in a file name; the system would read the path
// only up to it and so open a file other than the one named.
bool IsExistingFile(const std::string& path)
{
    if (path.find('\0') != std::string::npos) return false;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

void ExecuteDefine(cSourceLine& line)
{
    if (line.statement.count != 2)
        ReportMessage(ERROR, "Define has incorrect arguments. Example: '!define(TOKEN, TOKEN)", line);
    line.handled = true;
    line.directive = true;
    gDefines.push_back({std::string(line.statement.args[0]), std::string(line.statement.args[1])});
}

void ExecuteInclude(cSourceLine& line, cIncludeChains& chains)
{
    if (line.statement.count != 1)
        ReportMessage(ERROR, "Include specifies no file. Example: '!include('headerfile.ovs')", line);
    line.handled = true;
    line.directive = true;

    const SourceLinePosition insertAt = std::next(gCurrentLine);
    const std::string file = WithoutQuotes(std::string(line.statement.args[0]));
    const std::string candidates[] = {
        file,
        gProgramDirectory + "include/" + file,
        gProgramDirectory + "plugins/" + file,
    };
    const std::string* taken = nullptr;
    for (const std::string& candidate : candidates) {
        if (gReadIncludeFiles && IsExistingFile(candidate)) {
            taken = &candidate;
            break;
        }
    }
    if (!taken) ReportMessage(ERROR, "Could not find file to include: " + candidates[2], line);

    const int parent = chains.FrameOf(line);
    const std::string identity = cIncludeChains::Identity(*taken);
    if (chains.IsOnChain(parent, identity))
        ReportMessage(ERROR, "Include file includes itself (directly or through other files): " + *taken, line);

    if (ReadSourceFile(*taken, insertAt) == -1) ReportMessage(ERROR, "Include file cannot be opened.", line);
    chains.Open(identity, parent, std::next(gCurrentLine), insertAt);
}

void Classify(cSourceLine& line)
{
    const std::string_view trimmed = TrimmedView(line.text);
    if (trimmed.substr(0, 2) == "//") line.comment = true;
    if (!trimmed.empty() && trimmed[0] == '#') line.label = true;
    if (trimmed.empty()) line.blank = true;
}

void ParseLine(cSourceLine& line)
{
    bool tooManyArgs = false;
    line.statement = ParseStatement(line.text, &tooManyArgs);
    if (tooManyArgs)
        ReportMessage(ERROR,
                      "Too many arguments: a statement holds at most " + std::to_string(kMaxStatementArgs) +
                          " (the destination included).",
                      line);
    if (line.statement.name.empty()) line.handled = true;
}

// Every line now in the list is a line of the main file: the walk over
// them, and over every include they bring in.
void WalkGatheredLines()
{
    for (cSourceLine& line : gSourceLines) line.listed = true;

    cIncludeChains chains(gSourceName);
    for (gCurrentLine = gSourceLines.begin(); gCurrentLine != gSourceLines.end(); ++gCurrentLine) {
        cSourceLine& line = *gCurrentLine;
        Classify(line);
        ParseLine(line);
        ApplySubstitutions(line.statement);

        const std::string& name = line.statement.name;
        // Every directive name begins with "!": most lines need no comparison.
        if (name.empty() || name[0] != '!') continue;
        if (name == "!define")
            ExecuteDefine(line);
        else if (name == "!include")
            ExecuteInclude(line, chains);
        else if (!ExecuteDeclarationDirective(line) && name == "!macro_def")
            DefineMacro();
    }
}

} // namespace

void GatherSources()
{
    if (ReadSourceFile(gSourceName, gSourceLines.begin()) == -1) {
        // No line exists yet: the location names the file, at line 0.
        cSourceLine mainFile;
        mainFile.file = gSourceName;
        mainFile.line = -1;
        ReportMessage(ERROR, "Could not open main source file. Check the file exists.", mainFile);
    }
    WalkGatheredLines();
}

void GatherSourceText(std::string_view bytes)
{
    InsertSourceText(bytes, gSourceName, gSourceLines.begin());
    WalkGatheredLines();
}
