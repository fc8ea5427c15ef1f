// OlvenComp: compiles one simulation script into a simulation description
// file, in four phases, and prints a summary.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "DescriptionWriter.h"
#include "Macros.h"
#include "MemoryAccount.h"
#include "ObjectCode.h"
#include "Records.h"
#include "Reporter.h"
#include "SourceGathering.h"

namespace {

void FlushAllOutput()
{
    std::cout.flush();
    std::fflush(nullptr);
}

// The folder of the running executable itself, with a trailing "/": the base
// of "include/", "plugins/" and "cores/". Empty (the current directory) when
// the system cannot tell.
std::string ProgramDirectory()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::string();
    return self.parent_path().string() + "/";
}

// strtol base 10, as the error level has always been read: no leading number
// gives 0, so "abc" prints every message.
int32_t ErrorLevelArgument(const char* text)
{
    long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

void ProgressLine(const char* text)
{
    std::fputs(text, stdout);
    FlushAllOutput();
}

void CompletedLine(const char* what)
{
    std::printf("COMPLETED %s (Elapsed %fs)\n", what, ElapsedSeconds());
    FlushAllOutput();
}

void PrintSummary(const cObjectCode& objectCode)
{
    gStopwatch.Pause();
    std::printf("\nCompile Summary:\tResources:\n");
    std::printf("~~~~~~~~~~~~~~~~\t~~~~~~~~~~\n");
    std::printf("Modules Loaded: %d\tRegisters: %d\n", static_cast<int>(gModules.size()),
                static_cast<int>(gRegisters.size()));
    std::printf("Macros Defined: %d\tKernels:   %d\n", gMacros.size(), static_cast<int>(gKernels.size()));
    std::printf("Constants:      %d\tStrings:   %d\n", gDefines.size(), static_cast<int>(gStrings.size()));
    std::printf("Validity Rules: %d\tLinkmaps:  %d\n", gValidityRules.size(), static_cast<int>(gLinkmaps.size()));
    std::printf("Total Lines:    %d\tVariables: %d\n", static_cast<int>(gSourceLines.size()), gVariables.size());
    std::printf("Final Length:   %d\t\n", static_cast<int>(objectCode.instructions.size()));
    std::printf("\nCompile Result %d INFOS, %d WARNINGS, %d ERRORS\n", gInfoCount, gWarningCount, gErrorCount);
    std::printf("\nCOMPILATION SUCCESSFUL (Elapsed %fs)\n", ElapsedSeconds());
    FlushAllOutput();
}

} // namespace

int main(int argc, char* argv[])
{
    OpenMemoryAccount();
    ProgressLine("OLVEN Flexible Compiler 3.0\n");
    if (argc < 2) {
        std::fputs("\nERROR: Not enough arguments!\n", stdout);
        std::fputs("\nUsage OlvenComp filename [error_level]\n", stdout);
        std::fputs("where [error_level] defines the verbosity of compiler output.\n", stdout);
        std::fputs("\n COMPILATION FAILED\n", stdout);
        FlushAllOutput();
        return -1;
    }

    gProgramDirectory = ProgramDirectory();
    gSourceName = argv[1];
    if (argc >= 3) gErrorLevel = ErrorLevelArgument(argv[2]);
    gStopwatch.Start();

    RunReportingOutOfMemory([] {
        ProgressLine("STARTED FILE GATHERING and PRE-PROCESSING\n");
        GatherSources();
        CompletedLine("FILE GATHERING and PRE-PROCESSING");

        ProgressLine("STARTED MACRO EXPANSION\n");
        ExpandMacros();
        CompletedLine("MACRO EXPANSION");

        cObjectCode objectCode;
        PrepareObjectCode();
        ProgressLine("STARTED OBJECT-CODE COMPILATION\n");
        CompileObjectCode(objectCode);
        CompletedLine("OBJECT-CODE COMPILATION");

        // The writer prints its own "CREATING COMPILED CODE" and "COMPILED
        // CODE COMPLETE" lines around its work.
        const std::string outputName = OutputFileName(gSourceName);
        WriteSimulationDescription(outputName, objectCode);

        PrintSummary(objectCode);
    });
    return 0;
}
