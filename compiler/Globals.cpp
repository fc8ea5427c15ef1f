#include "Records.h"

SourceLineList gSourceLines;
SourceLinePosition gCurrentLine = gSourceLines.end();
cNamedList<cMacro, cKeyBySignatureName> gMacros;
cNamedList<cDefine> gDefines;
cNamedList<cNameEntry> gFriendlyNames;
std::vector<cRegisterDef> gRegisters;
std::vector<cKernelDef> gKernels;
std::vector<std::string> gLinkmaps;
std::vector<cSliderDef> gSliders;
cNamedList<cValidityRule, cKeyByFunction> gValidityRules;
std::vector<std::string> gStrings;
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

void ResetCompilerState()
{
    gSourceLines.clear();
    gCurrentLine = gSourceLines.end();
    gMacros.clear();
    gDefines.clear();
    gFriendlyNames.clear();
    gRegisters.clear();
    gKernels.clear();
    gLinkmaps.clear();
    gSliders.clear();
    gValidityRules.clear();
    gStrings.clear();
    gVariables.clear();
    gLabels.clear();
    gModules.clear();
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
    gProgramDirectory.clear();
    gSourceName.clear();
    gCoreName.clear();
    gStopwatch.Start();
}
