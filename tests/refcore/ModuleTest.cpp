// Modules: loading and binding in LinkModules, the run brackets, and the
// `module` instruction's arguments and result, against the probe plug-in.
#include "CoreFixture.h"
#include "ProbeModule.h"

#include <dlfcn.h>

#include <cstring>

namespace refcore_test {
namespace {

// Holds the probe loaded for the test's whole life, so that its record
// survives the core closing and reopening it.
class RefcoreModules : public CoreFixture {
protected:
    // The test opens the probe itself, so the library stays loaded while the core closes and
    // reopens it. The record pointer therefore stays valid. Zeroing the record starts every
    // counter at 0 whatever earlier tests left in it.
    void SetUp() override
    {
        CoreFixture::SetUp();
        probeHandle_ = dlopen(PROBE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(probeHandle_, nullptr) << dlerror();
        auto recordProc = reinterpret_cast<ProbeRecordProc>(dlsym(probeHandle_, "Probe_Record"));
        ASSERT_NE(recordProc, nullptr);
        probe = recordProc();
        std::memset(probe, 0, sizeof *probe);
    }
    void TearDown() override
    {
        // The core's handles must be released before ours, so that the library is still loaded
        // while the core closes it.
        CoreFixture::TearDown(); // closes the core's modules first
        if (probeHandle_ != nullptr)
            dlclose(probeHandle_);
    }

    void link(std::vector<const char*> paths)
    {
        // The path strings are handed over as an array of void pointers together with their count.
        // An empty list passes a count of 0.
        LinkModules(reinterpret_cast<void**>(const_cast<char**>(paths.data())), static_cast<int32_t>(paths.size()));
    }

    ProbeRecord* probe = nullptr;

private:
    void* probeHandle_ = nullptr;
};

// Each link closes every module of the previous link once. After two links of the probe there are
// 2 opens and 1 close, and the empty link brings closes to 2.
TEST_F(RefcoreModules, LinkOpensEachModuleAndRelinkClosesThePreviousOnes)
{
    link({PROBE_MODULE_PATH});
    EXPECT_EQ(probe->opens, 1);
    EXPECT_EQ(probe->closes, 0);
    link({PROBE_MODULE_PATH});
    EXPECT_EQ(probe->closes, 1);
    EXPECT_EQ(probe->opens, 2);
    link({});
    EXPECT_EQ(probe->closes, 2);
}

TEST_F(RefcoreModules, NameWithoutExtensionGetsTheLibraryExtension)
{
    link({PROBE_MODULE_STEM});
    EXPECT_EQ(probe->opens, 1);
}

TEST_F(RefcoreModules, RunBracketsReachEveryBoundModule)
{
    // The missing path takes an entry of its own, but no module is bound to it.
    link({PROBE_MODULE_PATH, "/nonexistent/module.so", PROBE_MODULE_PATH});
    StartModulesSimRun(0);
    StartModulesThreadRun(0);
    StopModulesThreadRun(0);
    StopModulesSimRun(0);
    // The probe is bound twice (one library, two entries); the missing one is skipped.
    EXPECT_EQ(probe->startSimRuns, 2);
    EXPECT_EQ(probe->startThreadRuns, 2);
    EXPECT_EQ(probe->stopThreadRuns, 2);
    EXPECT_EQ(probe->stopSimRuns, 2);
}

// Module indices count linked entries, missing ones included, so index 1 is the probe. The call's
// answer for operation 1 is 1 x 10 + 1 = 11, stored in result. A register passes its data, a
// variable or number passes a pointer to its float, a string passes its text, and the unused
// fourth argument is null.
TEST_F(RefcoreModules, ArgumentsArePassedAsPointersAndTheAnswerIsStored)
{
    const int32_t result = addVariable();
    const int32_t moduleIndex = addVariable(1.0f);
    const int32_t image = addRegister(4, 4, 3.0f);
    const int32_t input = addVariable(-2.0f);
    link({"/nonexistent/first.so", PROBE_MODULE_PATH});

    run("module", {variable(result), variable(moduleIndex), number(kProbeReadFloats), reg(image), variable(input),
                   number(6.5f)});
    EXPECT_FALSE(bResourceError());
    EXPECT_EQ(value(result), kProbeReadFloats * 10 + 1);
    EXPECT_EQ(probe->lastOperation, kProbeReadFloats);
    EXPECT_EQ(probe->lastArguments[0], data(image));
    EXPECT_EQ(probe->lastArguments[1], &value(input));
    EXPECT_EQ(probe->floatsRead[0], 3.0f);
    EXPECT_EQ(probe->floatsRead[1], -2.0f);
    EXPECT_EQ(probe->floatsRead[2], 6.5f);
    EXPECT_EQ(probe->lastArguments[3], nullptr) << "an absent operand is null";
    EXPECT_TRUE(registerRecord(image).dirty);

    // Write-floats stores 7 through argument 0 and 8 through argument 1, that is the first cell of
    // image and the input variable.
    run("module", {variable(result), number(1), number(kProbeWriteFloats), reg(image), variable(input)});
    EXPECT_EQ(data(image)[0], 7.0f);
    EXPECT_EQ(value(input), 8.0f);

    const int32_t text = addString("camera one");
    run("module", {variable(result), number(1), number(kProbeReadText), string(text)});
    EXPECT_STREQ(probe->textRead, "camera one");
    // The three runs above made three calls. Every earlier probe call counted here as well.
    EXPECT_EQ(probe->calls, 3);
}

// Entry 0 is missing, entry 1 lacks an entry point and entry 2 is the probe. Every case must fail
// before any call, leaving result at -1, even the cases that name the probe at index 2 but give it
// a bad operand.
TEST_F(RefcoreModules, ModulesThatCannotBeCalledAreMissingResources)
{
    const int32_t result = addVariable(-1.0f);
    link({"/nonexistent/module.so", PROBE_INCOMPLETE_PATH, PROBE_MODULE_PATH});
    const int32_t kernelIndex = addKernel(1, {1.0f});
    struct Case {
        const char* what;
        std::vector<CoreOperand> operands;
    };
    const Case cases[] = {
        {"not loaded", {variable(result), number(0), number(0)}},
        {"lacks an entry point", {variable(result), number(1), number(0)}},
        {"index beyond the modules", {variable(result), number(3), number(0)}},
        {"negative index", {variable(result), number(-1), number(0)}},
        {"kernel as an argument", {variable(result), number(2), number(0), kernel(kernelIndex)}},
        {"label as an argument", {variable(result), number(2), number(0), number(1), label(0)}},
        {"register index", {variable(result), number(2), number(0), reg(9)}},
        {"number as the result", {number(0), number(2), number(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run("module", c.operands);
        EXPECT_TRUE(bResourceError());
        EXPECT_EQ(value(result), -1.0f);
    }
    EXPECT_EQ(probe->calls, 0);
}

// The incomplete variant is opened here only to reach its record. Since the core refuses to bind
// it, linking, starting a run and relinking never call its Open, StartSimRun or Close.
TEST_F(RefcoreModules, IncompleteModuleIsNeverOpened)
{
    void* incomplete = dlopen(PROBE_INCOMPLETE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(incomplete, nullptr);
    auto record = reinterpret_cast<ProbeRecordProc>(dlsym(incomplete, "Probe_Record"))();
    std::memset(record, 0, sizeof *record);
    link({PROBE_INCOMPLETE_PATH});
    StartModulesSimRun(0);
    link({});
    EXPECT_EQ(record->opens, 0);
    EXPECT_EQ(record->startSimRuns, 0);
    EXPECT_EQ(record->closes, 0);
    dlclose(incomplete);
}

} // namespace
} // namespace refcore_test
