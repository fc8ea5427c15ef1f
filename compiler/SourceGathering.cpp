// Phase 1: the walk over every gathered line.
#include "SourceGathering.h"

#include <algorithm>

#include "Directives.h"
#include "Includes.h"
#include "Macros.h"
#include "Parser.h"
#include "Reporter.h"
#include "TextBudget.h"
#include "Tokenizer.h"

namespace {

void ExecuteDefine(cSourceLine& line)
{
    if (line.statement.count != 2)
        ReportMessage(ERROR, "Define has incorrect arguments. Example: '!define(TOKEN, TOKEN)", line);
    line.handled = true;
    line.directive = true;
    gDefines.push_back({std::string(line.statement.args[0]), std::string(line.statement.args[1])});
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

// A definition's lines are not walked one by one; the includes learn of
// them all the same.
void ReadDefinition(cIncludes& includes)
{
    const SourceLinePosition start = gCurrentLine;
    DefineMacro();
    for (SourceLinePosition line = std::next(start); line != std::next(gCurrentLine); ++line) includes.Reach(line);
}

// The 0-based number of the first line of `bytes` that, counted with the
// lines before it, holds more than `room`.
int32_t FirstLineBeyond(std::string_view bytes, size_t room)
{
    int32_t number = 0;
    size_t held = 0;
    for (size_t start = 0; start < bytes.size(); ++number) {
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        held += end + 1 - start + kLineRecordBytes;
        if (held > room) break;
        start = end + 1;
    }
    return number;
}

// The main file's lines are held like those of an include: each counts with
// its text and a record's bookkeeping before it is kept, piece by piece as
// the file is read, so that a file larger than the budget is never held
// whole. When a piece does not fit, the ERROR stands at the first line that
// does not.
class cMainFileCharge {
public:
    // Charges the bytes of `piece` and the records of the lines it ends.
    void Piece(std::string_view piece)
    {
        const size_t ended = static_cast<size_t>(std::count(piece.begin(), piece.end(), '\n'));
        Charge(piece, piece.size() + ended * kLineRecordBytes);
        linesBefore_ += static_cast<int32_t>(ended);
    }

    // The record of the last line, which no line feed ends.
    void LastLine() { Charge(std::string_view(), kLineRecordBytes); }

private:
    void Charge(std::string_view piece, size_t cost)
    {
        cSourceLine where;
        where.file = gSourceName;
        where.line = linesBefore_;
        if (cost > TextBudgetLeft()) where.line += FirstLineBeyond(piece, TextBudgetLeft());
        ChargeText(cost, TextGrowth::MainFile, gSourceName, where);
    }

    int32_t linesBefore_ = 0;
};

// Every line now in the list is a line of the main file: the walk over
// them, and over every include they bring in.
void WalkGatheredLines()
{
    for (cSourceLine& line : gSourceLines) line.listed = true;

    cIncludes includes(gSourceName);
    for (gCurrentLine = gSourceLines.begin(); gCurrentLine != gSourceLines.end(); ++gCurrentLine) {
        includes.Reach(gCurrentLine);
        cSourceLine& line = *gCurrentLine;
        Classify(line);
        ParseLine(line);
        ApplySubstitutions(line.statement, line);

        const std::string& name = line.statement.name;
        // Every directive name begins with "!": most lines need no comparison.
        if (name.empty() || name[0] != '!') continue;
        if (name == "!define")
            ExecuteDefine(line);
        else if (name == "!include")
            includes.Execute(line);
        else if (!ExecuteDeclarationDirective(line) && name == "!macro_def")
            ReadDefinition(includes);
    }
}

} // namespace

void GatherSources()
{
    {
        std::string bytes;
        cMainFileCharge charge;
        if (!ReadFileBytes(gSourceName, bytes, [&charge](std::string_view piece) { charge.Piece(piece); })) {
            // No line exists yet: the location names the file, at line 0.
            cSourceLine mainFile;
            mainFile.file = gSourceName;
            mainFile.line = -1;
            ReportMessage(ERROR, "Could not open main source file. Check the file exists.", mainFile);
        }
        charge.LastLine();
        InsertSourceText(bytes, gSourceName, gSourceLines.begin());
    }
    WalkGatheredLines();
}

void GatherSourceText(std::string_view bytes)
{
    cMainFileCharge charge;
    charge.Piece(bytes);
    charge.LastLine();
    InsertSourceText(bytes, gSourceName, gSourceLines.begin());
    WalkGatheredLines();
}
