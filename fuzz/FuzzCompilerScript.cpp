// The compiler on any script, as OlvenComp runs it: the input is written to
// a file in a private folder and compiled through all four phases with the
// reference core and the include files of the build's runnable tree.
//
// The compiler ends its process on the first ERROR, so each input is
// compiled in a forked child. The child hands its coverage counters back
// before it exits, so that libFuzzer in the parent still sees which paths
// the input took. A child that dies any other way than by finishing or by
// an ERROR exit (a sanitizer report, a signal) or that runs too long is a
// finding.
#include "DescriptionWriter.h"
#include "FuzzChildCoverage.h"
#include "FuzzTempDir.h"
#include "Macros.h"
#include "ObjectCode.h"
#include "Records.h"
#include "Reporter.h"
#include "SourceGathering.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kErrorExitStatus = 255;
constexpr auto kCompileLimit = std::chrono::seconds(20);

// Shared with the children: where a child leaves its counters.
uint8_t* gSharedCounters = nullptr;

void HandCountersBack()
{
    if (gSharedCounters != nullptr) std::memcpy(gSharedCounters, CoverageCounters(), CoverageCounterCount());
}

// The compiler's only exit is an ERROR's, with status 255. Leaving from the
// first exit handler also keeps libFuzzer's own, inherited from the parent,
// from taking the child's exit for a crash of the parent.
void LeaveAfterError()
{
    HandCountersBack();
    _exit(kErrorExitStatus);
}

void CompileInChild(const std::string& script)
{
    std::atexit(LeaveAfterError);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    ResetCompilerState();
    gErrorLevel = 5;
    gProgramDirectory = OLVEN_BIN_DIR "/";
    gSourceName = script;
    RunReportingOutOfMemory([] {
        GatherSources();
        ExpandMacros();
        cObjectCode objectCode;
        PrepareObjectCode();
        CompileObjectCode(objectCode);
        WriteSimulationDescription(OutputFileName(gSourceName), objectCode);
    });
    std::fflush(nullptr);
    HandCountersBack();
    _exit(0);
}

// The child's wait status; kills it when it runs past kCompileLimit.
int AwaitChild(pid_t child)
{
    const auto deadline = std::chrono::steady_clock::now() + kCompileLimit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            std::fprintf(stderr, "the compiler ran for more than %lld s\n",
                         static_cast<long long>(kCompileLimit.count()));
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (gSharedCounters == nullptr && CoverageCounterCount() > 0) {
        void* shared = mmap(nullptr, CoverageCounterCount(), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (shared == MAP_FAILED) std::abort();
        gSharedCounters = static_cast<uint8_t*>(shared);
    }
    const std::string script = WriteFuzzFile("script.ovs", data, size);
    std::fflush(nullptr);
    if (gSharedCounters != nullptr) std::memset(gSharedCounters, 0, CoverageCounterCount());
    const pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) CompileInChild(script);
    const int status = AwaitChild(child);
    if (gSharedCounters != nullptr) std::memcpy(CoverageCounters(), gSharedCounters, CoverageCounterCount());
    const bool finished = WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == kErrorExitStatus);
    if (!finished) {
        std::fprintf(stderr, "the compiler ended with wait status %d\n", status);
        std::abort();
    }
    return 0;
}
