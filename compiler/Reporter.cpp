#include "Reporter.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

struct cLevelVoice {
    const char* prefix;
    int32_t* counter;
};

// Writes the bytes as they are: a message is plain text, never a format, and
// a NUL byte inside a script line must not cut it short.
void WritePlain(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void FlushAllOutput()
{
    std::cout.flush();
    std::fflush(nullptr);
}

} // namespace

void ReportMessage(int32_t level, std::string_view text, const cSourceLine& line, std::string_view detail)
{
    static const cLevelVoice voices[] = {
        {"INFO: ", &gInfoCount},
        {"WARNING: ", &gWarningCount},
        {"ERROR: ", &gErrorCount},
    };

    const char* prefix = "";
    if (level >= INFO && level <= ERROR) {
        const cLevelVoice& voice = voices[level];
        prefix = voice.prefix;
        ++*voice.counter;
    }
    if (level >= gErrorLevel) {
        std::string message = prefix;
        message += text;
        message += detail;
        message += "\n    ->Source Location: ";
        message += line.file;
        message += " (line ";
        message += std::to_string(static_cast<long long>(line.line) + 1);
        message += ")\n";
        WritePlain(message);
        // Only what was printed needs flushing: a message the level keeps
        // quiet costs its count alone, however many there are.
        if (level != ERROR) FlushAllOutput();
    }

    if (level == ERROR) {
        if (!gErrorEndsProcess) {
            FlushAllOutput();
            throw cCompilationEnded();
        }
        std::printf("Compile Result %d INFOS, %d WARNINGS, %d ERRORS\n", gInfoCount, gWarningCount,
                    gErrorCount);
        std::printf("COMPILATION FAILED");
        FlushAllOutput();
        std::exit(-1);
    }
}

void ReportOutOfMemory()
{
    // The lines are most of what a compilation holds; the report needs a
    // little memory of its own.
    gSourceLines = SourceLineList();
    gCurrentLine = gSourceLines.end();
    cSourceLine mainFile;
    mainFile.file = gSourceName;
    mainFile.line = -1;
    ReportMessage(ERROR, "Out of memory: the compilation needs more memory than the system gives it.", mainFile);
}

double ElapsedSeconds()
{
    return static_cast<double>(gStopwatch.Time()) / 1000.0;
}
