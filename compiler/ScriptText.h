// Compiling a script held in memory, inside the calling process: the entry
// for fuzzing and for tools that must survive a script's ERROR.
#ifndef OLVEN_COMPILER_SCRIPTTEXT_H
#define OLVEN_COMPILER_SCRIPTTEXT_H

#include <string>
#include <string_view>

struct cScriptTextResult {
    // False when an ERROR ended the compilation.
    bool compiled = false;
    // The text part of the description file (up to and including the
    // "BINARY-CODE" line) when the script compiled.
    std::string description;
};

// Runs phases 1 to 3 on `script` as the main file, named "script", and makes
// the text part of its description; no core is bound and nothing is written
// or printed. With `readIncludeFiles` false every "!include" is an ERROR, as
// for a file that cannot be found. Every global list and value is reset
// before and after, so the calls may follow one another without limit.
cScriptTextResult CompileScriptText(std::string_view script, bool readIncludeFiles);

#endif
