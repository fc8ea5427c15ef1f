/*
 * Compiles an in-memory script through source gathering, macro expansion and object-code
 * compilation, with every message silenced and an ERROR thrown instead of ending the process, and
 * returns the outcome as a result.
 */
#include "ScriptText.h"

#include "DescriptionText.h"
#include "Macros.h"
#include "ObjectCode.h"
#include "Records.h"
#include "Reporter.h"
#include "SourceGathering.h"

cScriptTextResult CompileScriptText(std::string_view script, bool readIncludeFiles)
{
    cScriptTextResult result;
    ResetCompilerState();
    gErrorEndsProcess = false;
    gReadIncludeFiles = readIncludeFiles;
    // This is above every report level, so messages are counted but never printed.
    gErrorLevel = ERROR + 1;  // no message is printed
    gSourceName = "script";
    try {
        RunReportingOutOfMemory([&result, script] {
            GatherSourceText(script);
            ExpandMacros();
            cObjectCode objectCode;
            PrepareObjectCode();
            CompileObjectCode(objectCode);
            result.description = DescriptionText(objectCode);
            result.compiled = true;
        });
    } catch (const cCompilationEnded&) {
        result.compiled = false;
    }
    // The state is reset again so the lists' memory returns to the heap, after an ERROR as well.
    ResetCompilerState();
    return result;
}
