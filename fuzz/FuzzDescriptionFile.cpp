// The simulator's loader on any description file, bound to the reference
// core from the build's runnable tree. A load either takes the whole file or
// nothing of it; either way the next load starts from a clean state.
#include "FuzzTempDir.h"
#include "Simulation.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

// The libraries a load may open and close again stay mapped for the whole
// run: libFuzzer keeps reading the coverage counters of every library it
// has seen, and an unmapped one would crash it.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* library : {"cores/refcore.so", "plugins/olven2qnet.so", "plugins/olven2webcam.so"})
        dlopen((std::string(OLVEN_BIN_DIR "/") + library).c_str(), RTLD_NOW | RTLD_NODELETE);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One simulation for the whole run, as the simulator reloads into one:
    // the core stays bound between loads.
    static cSimulation* simulation = new cSimulation(OLVEN_BIN_DIR "/");
    const cLoadResult result = simulation->Load(WriteFuzzFile("input.olven", data, size));
    if (result.bLoaded != simulation->IsLoaded() || result.bLoaded != result.sMessage.empty()) std::abort();
    simulation->Unload(true);
    return 0;
}
