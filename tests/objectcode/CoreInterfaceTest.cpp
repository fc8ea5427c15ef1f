// cCoreInterface: when a binding is ready, which export each member holds,
// and how the library is loaded and unloaded.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>

#include <wx/dynlib.h>

#include "CoreInterface.h"

namespace {

// Folder of the built test cores, with a trailing slash so file names can be appended.
const std::string kCores = OBJCODE_TEST_CORES_DIR "/";

// loaded means the library handle is non-null; ok means every entry point was bound.
struct cReadinessCase {
    const char* path;  // below the test cores' folder
    bool loaded;
    bool ok;
};

std::ostream& operator<<(std::ostream& out, const cReadinessCase& c)
{
    return out << c.path;
}

class BindingReadiness : public testing::TestWithParam<cReadinessCase> {};

TEST_P(BindingReadiness, IsReadyOnlyWithEveryEntryPoint)
{
    // Each case builds its own binding from a path below the cores folder, so no library handle is
    // shared between cases.
    const cCoreInterface core(kCores + GetParam().path);
    EXPECT_EQ(core.pLibrary != nullptr, GetParam().loaded);
    EXPECT_EQ(core.bOk, GetParam().ok);
}

// The last two cases cover a file that does not exist and the bare folder path from an empty name.
INSTANTIATE_TEST_SUITE_P(Cores, BindingReadiness,
                         testing::Values(cReadinessCase{"recording_core.so", true, true},
                                         // No extension: ".so" is appended.
                                         cReadinessCase{"recording_core", true, true},
                                         cReadinessCase{"core_without_linkstrings.so", true, false},
                                         // One of the five that nothing calls.
                                         cReadinessCase{"core_without_setprojectpath", true, false},
                                         cReadinessCase{"no_such_core.so", false, false},
                                         cReadinessCase{"", false, false}));

// When no library loads, nothing is looked up, checked here on the first, a middle and the last
// member of the list in the test below.
TEST(Binding, PathNamingNothingLeavesEveryEntryPointNull)
{
    const cCoreInterface core(kCores + "no_such_core");
    EXPECT_EQ(core.pLibrary, nullptr);
    EXPECT_FALSE(core.bOk);
    EXPECT_EQ(core.CreateSoftwareICW, nullptr);
    EXPECT_EQ(core.GetSoftICWStride, nullptr);
    EXPECT_EQ(core.StopModulesThreadRun, nullptr);
}

TEST(Binding, IncompleteCoreKeepsTheEntryPointsItHasAndNullsTheMissingOne)
{
    // Lookup goes on past the missing export, so a binding that is not ready still holds every
    // entry point the library has.
    const cCoreInterface core(kCores + "core_without_linkstrings.so");
    EXPECT_EQ(core.LinkStrings, nullptr);
    EXPECT_NE(core.LinkModules, nullptr);
    EXPECT_NE(core.StartModulesSimRun, nullptr);  // looked up after the missing one
}

// Every member must hold the export of its own name: a mix-up between two
// entry points of one type would compile and call the wrong function.
TEST(Binding, EachMemberHoldsTheExportOfItsName)
{
    const std::string path = kCores + "recording_core.so";
    const cCoreInterface core(path);
    ASSERT_TRUE(core.bOk);
    // dlopen on a library that is already loaded returns the same loaded object, so dlsym here
    // gives the addresses the binding should hold.
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(handle, nullptr);

    // Every member is cast to one pointer type so all 33 can be compared in one table against
    // dlsym of their names.
    const std::pair<const char*, const void*> members[] = {
        {"CreateSoftwareICW", reinterpret_cast<const void*>(core.CreateSoftwareICW)},
        {"CreateHardwareICW", reinterpret_cast<const void*>(core.CreateHardwareICW)},
        {"Validate", reinterpret_cast<const void*>(core.Validate)},
        {"LinkRegisters", reinterpret_cast<const void*>(core.LinkRegisters)},
        {"LinkVariables", reinterpret_cast<const void*>(core.LinkVariables)},
        {"LinkKernels", reinterpret_cast<const void*>(core.LinkKernels)},
        {"LinkLinkmaps", reinterpret_cast<const void*>(core.LinkLinkmaps)},
        {"Simulate", reinterpret_cast<const void*>(core.Simulate)},
        {"ConfigCamera", reinterpret_cast<const void*>(core.ConfigCamera)},
        {"Reset", reinterpret_cast<const void*>(core.Reset)},
        {"GetSoftICWStride", reinterpret_cast<const void*>(core.GetSoftICWStride)},
        {"bHiddenBreakPoint", reinterpret_cast<const void*>(core.bHiddenBreakPoint)},
        {"bBreakPoint", reinterpret_cast<const void*>(core.bBreakPoint)},
        {"bEndProgram", reinterpret_cast<const void*>(core.bEndProgram)},
        {"bRedrawReg", reinterpret_cast<const void*>(core.bRedrawReg)},
        {"nRedrawReg", reinterpret_cast<const void*>(core.nRedrawReg)},
        {"SetInputSource", reinterpret_cast<const void*>(core.SetInputSource)},
        {"SetOutputSource", reinterpret_cast<const void*>(core.SetOutputSource)},
        {"bResourceError", reinterpret_cast<const void*>(core.bResourceError)},
        {"interrupt", reinterpret_cast<const void*>(core.interrupt)},
        {"interrupt_data", reinterpret_cast<const void*>(core.interrupt_data)},
        {"interrupt_id", reinterpret_cast<const void*>(core.interrupt_id)},
        {"ClearInterrupt", reinterpret_cast<const void*>(core.ClearInterrupt)},
        {"SetPCStopper", reinterpret_cast<const void*>(core.SetPCStopper)},
        {"Configure", reinterpret_cast<const void*>(core.Configure)},
        {"ConnectIO", reinterpret_cast<const void*>(core.ConnectIO)},
        {"SetProjectPath", reinterpret_cast<const void*>(core.SetProjectPath)},
        {"LinkModules", reinterpret_cast<const void*>(core.LinkModules)},
        {"LinkStrings", reinterpret_cast<const void*>(core.LinkStrings)},
        {"StartModulesSimRun", reinterpret_cast<const void*>(core.StartModulesSimRun)},
        {"StopModulesSimRun", reinterpret_cast<const void*>(core.StopModulesSimRun)},
        {"StartModulesThreadRun", reinterpret_cast<const void*>(core.StartModulesThreadRun)},
        {"StopModulesThreadRun", reinterpret_cast<const void*>(core.StopModulesThreadRun)},
    };
    // Streaming the name makes a failure report which member holds the wrong address.
    for (const auto& [name, address] : members) EXPECT_EQ(address, dlsym(handle, name)) << name;
    // Drops only the reference this test took; the binding's reference is released when core goes
    // out of scope.
    dlclose(handle);
}

bool IsLoaded(const std::string& path)
{
    // RTLD_NOLOAD never loads the library; it returns a handle only when it is already resident,
    // and that handle adds a reference.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    // Closing at once undoes the reference the check added, so checking does not keep the library
    // loaded.
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// The test holds its own reference: if the binding unloaded twice, it would
// drop the test's reference too and the library would be gone.
TEST(Binding, DeletingAReadyBindingUnloadsTheLibraryExactlyOnce)
{
    const std::string path = kCores + "recording_core.so";
    // This reference keeps the library resident after the binding lets go of its own.
    void* own = dlopen(path.c_str(), RTLD_NOW);
    ASSERT_NE(own, nullptr);

    auto core = std::make_unique<cCoreInterface>(path);
    ASSERT_TRUE(core->bOk);
    // Destroys the binding, which must release its one reference.
    core.reset();
    // Still loaded because the test's own reference remains.
    EXPECT_TRUE(IsLoaded(path));

    dlclose(own);
    // Once the test's reference is dropped the library is gone, so the binding held exactly one
    // reference and released it.
    EXPECT_FALSE(IsLoaded(path));
}

TEST(Binding, DeletingAnIncompleteBindingUnloadsItsLibrary)
{
    // This core loads but fails binding, so the library is open while bOk is false.
    const std::string path = kCores + "core_without_linkstrings.so";
    auto core = std::make_unique<cCoreInterface>(path);
    ASSERT_NE(core->pLibrary, nullptr);
    EXPECT_TRUE(IsLoaded(path));
    core.reset();
    // The binding must release the library even though it never became ready.
    EXPECT_FALSE(IsLoaded(path));
}

} // namespace
