#include "ObjectCode.h"

#include <algorithm>
#include <charconv>

#include "OperandResolution.h"
#include "Parser.h"
#include "Reporter.h"
#include "SourceGathering.h"
#include "Tokenizer.h"
#include "ValidityRules.h"

namespace {

bool BeginsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Nothing but white space before the first "//", or no text at all.
bool IsBlankBeforeComment(std::string_view text)
{
    return TrimmedView(text.substr(0, text.find("//"))).empty();
}

// Macro expansion makes lines that phase 1 never classified; this catches
// them up. Flags are only ever set here, never cleared.
void Reclassify(cSourceLine& line)
{
    if (BeginsWith(TrimmedView(line.text), "//")) line.comment = line.handled = true;
    if (IsBlankBeforeComment(line.text)) line.blank = line.handled = true;
    if (BeginsWith(line.statement.name, "#")) line.label = line.handled = true;
}

// A collected label and the line that defines it.
struct cLabelLine {
    int label;  // position in gLabels
    SourceLinePosition line;
};

// Records the label of the line at gCurrentLine. Its address is filled in
// once the final numbering is known.
void CollectLabel(cSourceLine& line, std::vector<cLabelLine>& labelLines)
{
    const std::string& name = line.statement.name;
    if (gLabels.contains(name)) ReportMessage(ERROR, "This Label has already been defined: " + name, line);
    ReportMessage(INFO, "Found a label: ", line, name);
    line.label = line.handled = true;
    labelLines.push_back({gLabels.size(), gCurrentLine});
    gLabels.push_back({name, 0});
}

// Every 'quoted' argument, of any line, goes to the string table and is
// replaced by its reference str[index]. The statement is rebuilt once, with
// all its references, however many strings it holds.
void CollectStrings(cSourceLine& line)
{
    cStatement& statement = line.statement;
    const size_t count = static_cast<size_t>(std::clamp(statement.count, 0, kMaxStatementArgs));
    auto isString = [](std::string_view argument) {
        return !argument.empty() && argument.front() == '\'' && argument.back() == '\'';
    };
    // Most lines hold no string: they are only looked at.
    size_t first = 0;
    while (first < count && !isString(statement.args[first])) ++first;
    if (first == count) return;

    std::string_view arguments[kMaxStatementArgs];
    statement.args.Read(arguments, count);

    size_t slots[kMaxStatementArgs];
    size_t found = 0;
    for (size_t i = first; i < count; ++i)
        if (isString(arguments[i])) slots[found++] = i;

    // "str[" and the digits of an index and "]".
    char references[kMaxStatementArgs][32];
    std::string_view referenceViews[kMaxStatementArgs];
    for (size_t k = 0; k < found; ++k) {
        const std::string_view argument = arguments[slots[k]];
        ReportMessage(INFO, "Found a string: ", line, argument);
        char* at = std::copy_n("str[", 4, references[k]);
        at = std::to_chars(at, references[k] + sizeof references[k], gStrings.size()).ptr;
        *at++ = ']';
        referenceViews[k] = std::string_view(references[k], static_cast<size_t>(at - references[k]));
        gStrings.push_back(WithoutQuotes(std::string(argument)));
    }
    statement.args.Set(slots, referenceViews, found);
}

// A line compiles unless it is blank, a comment, a label, a directive or a
// macro call. A line whose statement has an empty name was marked handled
// when it was parsed; as a code line it must take an address of its own, or
// the instruction indices, the line addresses and the listing's numbering
// would part after it.
void DecideCode(cSourceLine& line)
{
    line.code = !(line.blank || line.comment || line.label || line.directive || line.macroCall);
    if (line.code) line.handled = false;
}

// Labels, strings and the code flag. Returns the label lines.
std::vector<cLabelLine> FirstPass()
{
    std::vector<cLabelLine> labelLines;
    for (gCurrentLine = gSourceLines.begin(); gCurrentLine != gSourceLines.end(); ++gCurrentLine) {
        cSourceLine& line = *gCurrentLine;
        // Label lines kept inside macro definitions carry the directive flag.
        if (line.label && !line.directive) CollectLabel(line, labelLines);
        CollectStrings(line);
        DecideCode(line);
    }
    return labelLines;
}

// A label line is handled, so its address is that of the next instruction;
// a label after the last instruction stands for the end of the program.
void SetLabelAddresses(const std::vector<cLabelLine>& labelLines)
{
    for (const cLabelLine& labelLine : labelLines) gLabels[labelLine.label].address = labelLine.line->address;
}

cInstruction MakeInstruction(const cSourceLine& line, cObjectCode& objectCode)
{
    const cStatement& statement = line.statement;
    cInstruction instruction;
    instruction.address = line.address;
    instruction.line = line.line;
    instruction.file = objectCode.KeepText(line.file);
    instruction.name = objectCode.KeepText(statement.name);
    if (statement.name == "if") ++gIfCount;
    if (statement.name == "endif") ++gEndifCount;

    // Arguments beyond the eighth are dropped without a message.
    const int operands = std::min(statement.count, static_cast<int32_t>(CORE_OPERAND_COUNT));
    std::string_view arguments[CORE_OPERAND_COUNT];
    statement.args.Read(arguments, static_cast<size_t>(std::max(operands, 0)));
    for (int i = 0; i < operands; ++i) instruction.operands[i] = ResolveOperand(std::string(arguments[i]), i);

    if (!PassesValidityRules(statement.name, instruction))
        ReportMessage(WARNING, "This function failed a validity check. See Documentation for: ", line,
                      statement.name);
    return instruction;
}

void SecondPass(cObjectCode& objectCode)
{
    size_t codeLines = 0;
    size_t operands = 0;
    for (const cSourceLine& line : gSourceLines) {
        if (!line.code) continue;
        ++codeLines;
        operands += static_cast<size_t>(std::clamp(line.statement.count, 0, int32_t{CORE_OPERAND_COUNT}));
    }
    objectCode.instructions.reserve(codeLines, operands);
    objectCode.listedLines = 0;
    for (gCurrentLine = gSourceLines.begin(); gCurrentLine != gSourceLines.end(); ++gCurrentLine) {
        const cSourceLine& line = *gCurrentLine;
        if (line.listed) ++objectCode.listedLines;
        if (line.code) objectCode.instructions.push_back(MakeInstruction(line, objectCode));
    }
}

// Reported against the first line of the program.
void WholeProgramChecks(const cObjectCode& objectCode)
{
    gCurrentLine = gSourceLines.begin();
    const cSourceLine location = gSourceLines.empty() ? cSourceLine() : gSourceLines.front();
    if (gIfCount != gEndifCount)
        ReportMessage(ERROR, "Your program has unbalanced IF...ELSE...ENDIF blocks.", location);
    if (objectCode.instructions.empty())
        ReportMessage(ERROR, "Your program has no entry point. It has no functional code.", location);
}

} // namespace

void PrepareObjectCode()
{
    for (cSourceLine& line : gSourceLines) Reclassify(line);
    NumberLines();
}

void CompileObjectCode(cObjectCode& objectCode)
{
    const std::vector<cLabelLine> labelLines = FirstPass();
    NumberLines();
    SetLabelAddresses(labelLines);
    SecondPass(objectCode);
    WholeProgramChecks(objectCode);
}
