/*
 * Defines the compiler's shared state: the source lines and the cursor over them, the declaration
 * lists the directives fill, the macros, defines, strings, variables and labels, and the counters
 * and settings every phase reads. ResetCompilerState puts each one back to the value its
 * definition gives here and resets the text budget, so a second compilation in the same process
 * starts from the same state as the first.
 */
#include "Records.h"

#include "TextBudget.h"

SourceLineList gSourceLines;
// Defined after gSourceLines, so in this file's initialisation order the list already exists when
// its end is taken.
SourceLinePosition gCurrentLine = gSourceLines.end();
cNamedList<cMacro, cKeyBySignatureName> gMacros;
cDefineList gDefines;
cNamedList<cNameEntry> gFriendlyNames;
std::vector<cRegisterDef> gRegisters;
std::vector<cKernelDef> gKernels;
std::vector<std::string> gLinkmaps;
std::vector<cSliderDef> gSliders;
cValidityRuleList gValidityRules;
cStringTable gStrings;
cNamedList<cVariableEntry> gVariables;
cNamedList<cLabelEntry> gLabels;
std::vector<std::string> gModules;

int32_t gModuleIndex = -1;
int32_t gErrorLevel = 5;
int32_t bDebugInfo = 0;
int32_t gPalette = 0;
int32_t gIfCount = 0;
int32_t gEndifCount = 0;
int32_t gInfoCount = 0;
int32_t gWarningCount = 0;
int32_t gErrorCount = 0;
int32_t gMacroLabelCounter = 0;
std::string gProgramDirectory;
std::string gSourceName;
std::string gCoreName;
cStopwatch gStopwatch;
bool gErrorEndsProcess = true;
bool gReadIncludeFiles = true;

namespace {

template <typename List>
void Empty(List& list)
{
    list = List();
}

} // namespace

void ResetCompilerState()
{
    Empty(gSourceLines);
    gCurrentLine = gSourceLines.end();
    Empty(gMacros);
    Empty(gDefines);
    Empty(gFriendlyNames);
    Empty(gRegisters);
    Empty(gKernels);
    Empty(gLinkmaps);
    Empty(gSliders);
    Empty(gValidityRules);
    Empty(gStrings);
    Empty(gVariables);
    Empty(gLabels);
    Empty(gModules);
    gModuleIndex = -1;
    gErrorLevel = 5;
    bDebugInfo = 0;
    gPalette = 0;
    gIfCount = 0;
    gEndifCount = 0;
    gInfoCount = 0;
    gWarningCount = 0;
    gErrorCount = 0;
    gMacroLabelCounter = 0;
    Empty(gProgramDirectory);
    Empty(gSourceName);
    Empty(gCoreName);
    gStopwatch.Start();
    gErrorEndsProcess = true;
    gReadIncludeFiles = true;
    ResetTextBudget();
}
