// Reading a "!macro_def" ... "!macro_end" definition into gMacros.
#include <string>
#include <vector>

#include "Macros.h"
#include "Parser.h"
#include "Reporter.h"
#include "Tokenizer.h"

namespace {

// Calls of a macro with this name would take the synthetic line that closes
// every expansion block for another call, and expand without end.
const char* const kReservedMacroName = "end_macro";

void MarkDirective(cSourceLine& line)
{
    line.handled = true;
    line.directive = true;
}

// Moves gCurrentLine to the next line of the definition; a definition cut
// short by the end of the source cannot be read any further.
void AdvanceWithinDefinition(const cSourceLine& definitionStart)
{
    ++gCurrentLine;
    if (gCurrentLine == gSourceLines.end())
        ReportMessage(ERROR, "The macro definition has no '!macro_end' before the end of the source.",
                      definitionStart);
}

void ReadSignature(cMacro& macro, const cSourceLine& signatureLine)
{
    std::string text = StripComment(signatureLine.text);
    ReplaceAllOccurrences(text, " ", "");

    cStatement& signature = macro.signature;
    std::vector<std::string_view> formals;
    ForEachPieceKeepingEmpty(text, "=(,)", [&](std::string_view piece, char) {
        if (!piece.empty() && piece[0] == '$') {
            if (formals.size() == kMaxStatementArgs)
                ReportMessage(ERROR, "The macro definition has more than 32 parameters.", signatureLine);
            formals.push_back(piece);
        } else if (signature.name != "NULL") {
            ReportMessage(ERROR, "The macro definition is malformed.", signatureLine);
        } else if (gMacros.contains(std::string(piece))) {
            ReportMessage(ERROR, "This macro has already been defined.", signatureLine);
        } else if (piece == kReservedMacroName) {
            ReportMessage(ERROR, "The macro name 'end_macro' is reserved.", signatureLine);
        } else {
            signature.name = piece;
        }
    });
    if (formals.empty()) formals.push_back("0");
    signature.args.Assign(formals.data(), formals.size());
    signature.count = static_cast<int32_t>(formals.size());
}

} // namespace

void DefineMacro()
{
    const cSourceLine definitionStart = *gCurrentLine;
    MarkDirective(*gCurrentLine);
    AdvanceWithinDefinition(definitionStart);

    cMacro macro;
    macro.signature.name = "NULL";
    cSourceLine& signatureLine = *gCurrentLine;
    ReadSignature(macro, signatureLine);
    macro.file = signatureLine.file;
    signatureLine.statement = ParseStatement(signatureLine.text);
    MarkDirective(signatureLine);
    AdvanceWithinDefinition(definitionStart);

    gCurrentLine->statement = ParseStatement(gCurrentLine->text);
    if (gCurrentLine->statement.name != "!macro_begin")
        ReportMessage(ERROR, "Macro definition is malformed", *gCurrentLine);
    MarkDirective(*gCurrentLine);
    AdvanceWithinDefinition(definitionStart);

    // The module index is fixed when the body is read: a later "!import"
    // does not renumber a macro already defined.
    const std::string moduleIndex = std::to_string(gModuleIndex);
    for (;;) {
        cSourceLine& line = *gCurrentLine;
        line.statement = ParseStatement(line.text);
        MarkDirective(line);
        if (line.statement.name == "!macro_end") break;
        macro.body.push_back(line.text);
        ReplaceAllOccurrences(macro.body.back(), "?", moduleIndex);
        AdvanceWithinDefinition(definitionStart);
    }

    gMacros.push_back(macro);
}
