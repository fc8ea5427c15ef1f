// The compiler on any script, as OlvenComp runs it: the input is written to
// a file in a private folder and compiled through all four phases with the
// reference core and the include files of the build's runnable tree, and its
// description file is written.
//
// An ERROR ends the compilation as it ends OlvenComp, but through the
// exception that ends a compilation inside a longer-lived process rather
// than through the process's exit: a sanitized process forked for each input
// costs tens of milliseconds before the compiler reads a byte, which would
// leave the fuzzer a dozen runs a second. A compilation that runs too long
// is libFuzzer's to catch (its -timeout).
#include "DescriptionWriter.h"
#include "FuzzTempDir.h"
#include "Macros.h"
#include "ObjectCode.h"
#include "Records.h"
#include "Reporter.h"
#include "SourceGathering.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The compiler prints its progress and summary as OlvenComp does; the
// fuzzer's own reports go to the standard error.
void SilenceStandardOutput()
{
    static const bool silenced = [] {
        const int null = open("/dev/null", O_WRONLY);
        return null >= 0 && dup2(null, STDOUT_FILENO) >= 0;
    }();
    (void)silenced;
}

// Each compilation binds its core anew and lets the previous one go; with
// the reference core held here it stays loaded, and binding it costs a
// count instead of loading and relocating the library every time.
void HoldReferenceCore()
{
    static void* const held = dlopen(OLVEN_BIN_DIR "/cores/refcore.so", RTLD_NOW);
    (void)held;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceStandardOutput();
    HoldReferenceCore();
    const std::string script = WriteFuzzFile("script.ovs", data, size);
    ResetCompilerState();
    gErrorEndsProcess = false;
    gErrorLevel = 5;
    gProgramDirectory = OLVEN_BIN_DIR "/";
    gSourceName = script;
    try {
        RunReportingOutOfMemory([] {
            GatherSources();
            ExpandMacros();
            cObjectCode objectCode;
            PrepareObjectCode();
            CompileObjectCode(objectCode);
            WriteSimulationDescription(OutputFileName(gSourceName), objectCode);
        });
    } catch (const cCompilationEnded&) {
        // The ERROR ended this compilation, as it would end OlvenComp.
    }
    ResetCompilerState();
    return 0;
}
