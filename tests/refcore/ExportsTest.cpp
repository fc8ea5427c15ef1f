// The built core as the programs see it: a loadable library exporting the 33
// entry points, and the include file declaring a rule for every instruction.
#include "CoreFixture.h"

#include <dlfcn.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace refcore_test {
namespace {

TEST(RefcoreLibrary, ExportsAllThirtyThreeEntryPoints)
{
    const char* names[] = {
        "CreateSoftwareICW", "CreateHardwareICW", "Validate", "LinkRegisters", "LinkVariables", "LinkKernels",
        "LinkLinkmaps", "Simulate", "ConfigCamera", "Reset", "GetSoftICWStride", "bEndProgram", "bBreakPoint",
        "bRedrawReg", "nRedrawReg", "bHiddenBreakPoint", "SetInputSource", "SetOutputSource", "bResourceError",
        "interrupt", "interrupt_id", "interrupt_data", "ClearInterrupt", "SetPCStopper", "Configure", "ConnectIO",
        "SetProjectPath", "LinkModules", "LinkStrings", "StartModulesSimRun", "StopModulesSimRun",
        "StartModulesThreadRun", "StopModulesThreadRun",
    };
    static_assert(sizeof(names) / sizeof(names[0]) == 33);
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency makes dlopen fail here.
    void* library = dlopen(REFCORE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name : names)
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    auto stride = reinterpret_cast<CoreIntProc>(dlsym(library, "GetSoftICWStride"));
    ASSERT_NE(stride, nullptr);
    // Compares the separately loaded library's stride with the one from the core linked into the
    // test.
    EXPECT_EQ(stride(), GetSoftICWStride()) << "the same stride in every process";
    dlclose(library);
}

TEST(RefcoreInclude, SelectsTheCoreAndHasARuleForEveryInstruction)
{
    std::ifstream file(REFCORE_INCLUDE_FILE);
    ASSERT_TRUE(file.is_open()) << REFCORE_INCLUDE_FILE;
    std::set<std::string> ruled;
    bool selectsCore = false;
    std::string line;
    // An exact line selects the core. Each line starting "!validate(" adds the text up to the
    // first comma or closing parenthesis, e.g. "add" from "!validate(add,". Without either, substr
    // takes the rest of the line.
    while (std::getline(file, line)) {
        if (line == "!compile('refcore')")
            selectsCore = true;
        const std::string prefix = "!validate(";
        if (line.rfind(prefix, 0) == 0) {
            const std::size_t end = line.find_first_of(",)", prefix.size());
            ruled.insert(line.substr(prefix.size(), end - prefix.size()));
        }
    }
    EXPECT_TRUE(selectsCore);
    // count on a set is 0 or 1, so this checks each name is present.
    for (const char* name : {"load", "add", "sub", "multiply", "divide", "convolve", "sum", "get", "set", "jump",
                             "if", "else", "endif", "end", "breakpoint", "start_macro", "end_macro", "refresh",
                             "show", "redraw", "tile", "numeric_x", "numeric_y", "numeric_view", "tick", "tock",
                             "slider", "set_slider", "version", "check", "message", "colour", "mono", "module"})
        EXPECT_EQ(ruled.count(name), 1U) << name;
}

} // namespace
} // namespace refcore_test
