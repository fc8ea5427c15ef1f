// Loading and unloading description files into the simulation model, with
// the fake core recording what it is given.
#include "Simulation.h"
#include "TestSupport.h"
#include "Array.h"
#include "Kernel.h"
#include "Linkmap.h"
#include "Palette.h"
#include "Register.h"
#include "Variable.h"

#include "CoreInterface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The calls every load makes, in order: the stride query, then each list with the counts of the
// fixture below (three variables, two of everything else), then ConnectIO.
const char kLoadOrder[] =
    "GetSoftICWStride;LinkVariables(3);LinkRegisters(2);LinkKernels(2);LinkLinkmaps(2);"
    "LinkModules(2);LinkStrings(2);ConnectIO;";

class LoaderTest : public ::testing::Test {
protected:
    // A small valid description: one module given as a path to an existing file and one as a bare
    // name, slider and register lines with one field too many, a kernel with fewer coefficients
    // than its size, and two instructions encoded for the fake core.
    cDescription Fixture() const
    {
        cDescription d;
        d.palette = "3";
        d.strings = {"fakecore", "hello world"};
        d.variables = {"a", "t_2^", "b"};
        d.modules = {existingModule, "olven2qnet"};
        d.sliders = {"gain,0,100,50", "offset,-10,10,-3,extra"};
        d.registers = {"in,4,3", "out,2,2,ignored"};
        d.kernels = {"blur,3,1.000000,2.000000,,", "one,1,0.500000,"};
        d.linkmaps = {"first", "second"};
        d.userScript = {"P|!compile('fakecore')", "x|a = 1", "CB|"};
        d.objectCode = ObjectLines(2);
        d.binaryCode = FakeCode({{0, kFakeNop, 0, 0}, {0, kFakeEnd, 0, 0}});
        return d;
    }

    cLoadResult Load(const cDescription& d, const char* name = "sim.olven")
    {
        // Writes the text under the given name in the temporary folder and loads that path.
        return sim.Load(dir.Write(name, d.Text()));
    }

    cTempDir dir;
    // Built after dir, since members are initialised in declaration order; the file only has to
    // exist.
    std::string existingModule = dir.Write("module.so", "not really");
    // Declared before sim, so the fake core is set up before the simulation and torn down after
    // it.
    cFakeCore core;
    cSimulation sim{TestProgramDir()};
};

} // namespace

TEST_F(LoaderTest, BuildsEveryRecordAtItsIndex)
{
    cLoadResult result = Load(Fixture());
    ASSERT_TRUE(result.bLoaded) << result.sMessage;
    EXPECT_TRUE(sim.IsLoaded());
    EXPECT_TRUE(sim.bDebugInfo);
    EXPECT_EQ(ThePalette().applied, 3);

    ASSERT_EQ(sim.nStrings, 2);
    EXPECT_EQ(sim.pStrings[1], "hello world");

    ASSERT_EQ(sim.nVariables, 3);
    // The variable table always has 4096 slots; those past nVariables stay null.
    EXPECT_EQ(sim.pVariables.size(), 4096u);
    // With debug information one trailing '^' is cut from a macro local's name, so t_2^ becomes
    // t_2.
    EXPECT_STREQ(sim.pVariables[1]->name, "t_2");
    EXPECT_EQ(sim.pVariables[2]->GetName(), "b");
    EXPECT_EQ(sim.pVariables[3], nullptr);

    ASSERT_EQ(sim.nModules, 2);
    EXPECT_EQ(sim.pModulePaths[0], existingModule);
    // A bare module name is looked up under plugins/ of the program folder, while a path to an
    // existing file is kept as written.
    EXPECT_EQ(sim.pModulePaths[1], TestProgramDir() + "plugins/olven2qnet");

    ASSERT_EQ(sim.nSliders, 2);
    EXPECT_EQ(sim.pSliderSettings[1].minimum, -10);
    EXPECT_EQ(sim.pSliderSettings[1].maximum, 10);
    // The fourth slider field is the start value and the label gains a colon; the fifth field of
    // the second slider is ignored.
    EXPECT_EQ(sim.io.value[0], 50.0f);
    EXPECT_EQ(sim.io.value[1], -3.0f);
    EXPECT_STREQ(sim.io.label[0], "gain:");
    EXPECT_STREQ(sim.io.label[1], "offset:");

    ASSERT_EQ(sim.nRegisters, 2);
    EXPECT_EQ(sim.pRegisters[0]->GetName(), "in");
    EXPECT_EQ(sim.pRegisters[0]->data->GetWidth(), 4u);
    EXPECT_EQ(sim.pRegisters[0]->data->GetHeight(), 3u);
    // The second register is 2 × 2, so it holds 4 values; its extra field is ignored.
    EXPECT_EQ(sim.pRegisters[1]->data->GetSize(), 4u);
    EXPECT_FALSE(sim.pRegisters[0]->dirty); // rendered once for its thumbnail

    ASSERT_EQ(sim.nKernels, 2);
    // A size-3 kernel holds 3 × 3 = 9 coefficients; the two given fill k[0] and k[1] and the other
    // seven stay 0.
    EXPECT_EQ(sim.pKernels[0]->size, 3);
    const float* k = sim.pKernels[0]->coefficients->GetData();
    EXPECT_EQ(k[0], 1.0f);
    EXPECT_EQ(k[1], 2.0f);
    for (int i = 2; i < 9; ++i) {
        EXPECT_EQ(k[i], 0.0f) << i;
    }
    EXPECT_EQ(sim.pKernels[1]->coefficients->GetData()[0], 0.5f);

    ASSERT_EQ(sim.nLinkmaps, 2);
    // A linkmap's index is its position in the list, stored as a float.
    EXPECT_EQ(sim.pLinkmaps[1]->index, 1.0f);

    // Script lines are joined with a newline after each one, the last included.
    EXPECT_EQ(sim.sListing, "P|!compile('fakecore')\nx|a = 1\nCB|\n");
    EXPECT_EQ(sim.InstructionCount(), 2);
    // Two instructions of 16 bytes each give 32 bytes, compared byte for byte with the fixture's
    // code.
    EXPECT_EQ(sim.pBinaryCode.size(), 2u * kFakeStride);
    EXPECT_EQ(std::memcmp(sim.pBinaryCode.data(), Fixture().binaryCode.data(), 32), 0);
    EXPECT_EQ(sim.nPC, 0);
}

TEST_F(LoaderTest, LinksTheOwnListsInOrderAndResetsLast)
{
    ASSERT_TRUE(Load(Fixture()).bLoaded);
    // On the first load the camera is configured after the links, and Reset comes last.
    EXPECT_EQ(core.Log(), std::string(kLoadOrder) + "ConfigCamera(0,0);Reset;");

    int32_t count = 0;
    void** variables = core.Linked(kFakeVariables, &count);
    EXPECT_EQ(count, 3);
    // The core receives the simulator's own record arrays, not copies: the variable list is the
    // very storage of pVariables.
    EXPECT_EQ(variables, reinterpret_cast<void**>(sim.pVariables.data()));
    EXPECT_EQ(static_cast<CoreVariable*>(variables[2])->name, sim.pVariables[2]->name);
    void** registers = core.Linked(kFakeRegisters, &count);
    EXPECT_EQ(static_cast<CoreRegister*>(registers[1])->data->width, 2u);
    void** kernels = core.Linked(kFakeKernels, &count);
    EXPECT_EQ(static_cast<CoreKernel*>(kernels[0])->coefficients->data[1], 2.0f);
    void** strings = core.Linked(kFakeStrings, &count);
    EXPECT_STREQ(static_cast<const char*>(strings[1]), "hello world");
    void** modules = core.Linked(kFakeModules, &count);
    EXPECT_EQ(static_cast<const char*>(modules[1]), TestProgramDir() + "plugins/olven2qnet");
    // The io block handed to the core is the simulator's own member, so labels written by the
    // loader are what the core reads.
    EXPECT_EQ(static_cast<void*>(core.IO()), static_cast<void*>(&sim.io));
    EXPECT_STREQ(core.IO()->label[0], "gain:");
}

TEST_F(LoaderTest, LaterLoadsKeepTheFirstCoreAndConfigureTheCameraOnce)
{
    ASSERT_TRUE(Load(Fixture()).bLoaded);
    cCoreInterface* first = sim.pCore;
    core.ClearLog();
    cDescription other = Fixture();
    // The second file names another core, yet the first binding is reused and ConfigCamera is not
    // called again.
    other.core = "some_other_core";
    cLoadResult result = Load(other, "other.olven");
    ASSERT_TRUE(result.bLoaded) << result.sMessage;
    EXPECT_EQ(sim.pCore, first);
    EXPECT_EQ(core.Log(), std::string(kLoadOrder) + "Reset;");
}

TEST_F(LoaderTest, CoreThatCannotBeBoundIsTriedAgainByTheNextLoad)
{
    // A name that leaves cores/ is refused like a missing core, even where
    // it leads to a loadable one.
    const std::string outside = "../cores/fakecore";
    // Each bad name leaves no binding and keeps bFirstLoad set, so the successful load after the
    // loop still configures the camera.
    for (const std::string& missing : {std::string("no_such_core"), std::string("brokencore"), outside}) {
        cDescription d = Fixture();
        d.core = missing;
        cLoadResult result = Load(d);
        EXPECT_FALSE(result.bLoaded);
        EXPECT_EQ(result.sMessage, "Could not load simulation core!");
        EXPECT_EQ(result.sCaption, "Error");
        EXPECT_EQ(sim.pCore, nullptr);
        EXPECT_TRUE(sim.bFirstLoad);
        EXPECT_FALSE(sim.IsLoaded());
    }
    ASSERT_TRUE(Load(Fixture()).bLoaded);
    EXPECT_FALSE(sim.bFirstLoad);
    EXPECT_NE(core.Log().find("ConfigCamera(0,0)"), std::string::npos);
}

TEST_F(LoaderTest, MissingFileUnloadsThePreviousSimulation)
{
    ASSERT_TRUE(Load(Fixture()).bLoaded);
    // A load that fails on the file removes the simulation loaded before it but keeps the core
    // binding.
    cLoadResult result = sim.Load(dir.Path() + "absent.olven");
    EXPECT_FALSE(result.bLoaded);
    EXPECT_EQ(result.sMessage, "Could not load the simulation file!");
    EXPECT_EQ(result.sCaption, "Error");
    EXPECT_FALSE(sim.Load(dir.Path()).bLoaded); // a folder
    EXPECT_FALSE(sim.IsLoaded());
    EXPECT_EQ(sim.nVariables, 0);
    EXPECT_TRUE(sim.pRegisters.empty());
    EXPECT_TRUE(sim.pBinaryCode.empty());
    EXPECT_NE(sim.pCore, nullptr); // the binding stays
}

// Debug flag text, the names expected after loading, and whether each variable is shown in the
// grid.
struct cDebugCase {
    const char* debugInfo;
    std::vector<const char*> names;
    std::vector<bool> shown;
};

std::ostream& operator<<(std::ostream& out, const cDebugCase& c)
{
    return out << "debug info " << Printable(c.debugInfo);
}

class LoaderDebugInfo : public LoaderTest, public ::testing::WithParamInterface<cDebugCase> {};

TEST_P(LoaderDebugInfo, MacroLocalNamesAndGridRows)
{
    cDescription d = Fixture();
    d.debugInfo = GetParam().debugInfo;
    // m^^ still ends in '^' after one is cut, so it stays out of the grid in every case.
    d.variables = {"a", "t_2^", "b", "m^^"};
    ASSERT_TRUE(Load(d).bLoaded);
    EXPECT_EQ(sim.bDebugInfo, std::string(GetParam().debugInfo) == "1");
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(sim.pVariables[i]->name, GetParam().names[i]);
        EXPECT_EQ(sim.pVariables[i]->IsShownInGrid(), GetParam().shown[i]) << i;
    }
}

// Only the exact text 1 turns debug information on; "0" and " 1" keep the names whole, and then
// every name ending in '^' is hidden.
INSTANTIATE_TEST_SUITE_P(Values, LoaderDebugInfo,
                         ::testing::Values(cDebugCase{"1", {"a", "t_2", "b", "m^"}, {true, true, true, false}},
                                           cDebugCase{"0", {"a", "t_2^", "b", "m^^"}, {true, false, true, false}},
                                           cDebugCase{" 1", {"a", "t_2^", "b", "m^^"}, {true, false, true, false}}));

TEST_F(LoaderTest, CarriageReturnFilesLoadAlike)
{
    std::string text = Fixture().Text();
    // Line ends are converted only before the binary section, whose bytes must reach the loader
    // unchanged; both CRLF and a lone CR are tried.
    size_t binary = text.find("BINARY-CODE\n") + std::strlen("BINARY-CODE\n");
    for (const char* end : {"\r\n", "\r"}) {
        std::string converted;
        for (size_t i = 0; i < binary; ++i) {
            converted += text[i] == '\n' ? std::string(end) : std::string(1, text[i]);
        }
        converted += text.substr(binary);
        cLoadResult result = sim.Load(dir.Write("cr.olven", converted));
        ASSERT_TRUE(result.bLoaded) << result.sMessage;
        EXPECT_EQ(sim.pStrings[1], "hello world");
        EXPECT_EQ(sim.pKernels[0]->coefficients->GetData()[1], 2.0f);
        EXPECT_EQ(sim.sListing, "P|!compile('fakecore')\nx|a = 1\nCB|\n");
        EXPECT_EQ(std::memcmp(sim.pBinaryCode.data(), Fixture().binaryCode.data(), 32), 0);
    }
}

TEST_F(LoaderTest, TextBehindACountBecomesTheFirstRecord)
{
    std::string text = Fixture().Text();
    std::string from = "STRINGS\n2\nfakecore\n";
    text.replace(text.find(from), from.size(), "STRINGS\n2 fakecore\n");
    // The first record stands on the count line, so the section ends one
    // line earlier and the rest of the file still lines up.
    ASSERT_TRUE(sim.Load(dir.Write("shift.olven", text)).bLoaded);
    EXPECT_EQ(sim.pStrings[0], "fakecore");
    EXPECT_EQ(sim.pStrings[1], "hello world");
    EXPECT_EQ(sim.nVariables, 3);
}

TEST_F(LoaderTest, SlidersBeyondTheMixerAreReadAndLeftOut)
{
    cDescription d = Fixture();
    d.sliders.clear();
    // 23 slider lines, three more than the 20 the io block takes.
    for (int i = 0; i < 23; ++i) {
        d.sliders.push_back("s" + std::to_string(i) + ",0,100," + std::to_string(i));
    }
    ASSERT_TRUE(Load(d).bLoaded);
    // Only the first 20 are kept; the last kept one, s19, has the start value 19.
    EXPECT_EQ(sim.nSliders, 20);
    EXPECT_EQ(sim.io.value[19], 19.0f);
    EXPECT_STREQ(sim.io.label[19], "s19:");
    EXPECT_EQ(sim.nRegisters, 2); // the sections after it still line up
    EXPECT_EQ(sim.pRegisters[1]->GetName(), "out");
}

TEST_F(LoaderTest, EmptySectionsAndTheLargestVariableTable)
{
    cDescription d;
    // 4096 variables fill the table exactly; every other section is empty, giving no instructions,
    // no listing and no sliders.
    for (int i = 0; i < 4096; ++i) {
        d.variables.push_back("v" + std::to_string(i));
    }
    ASSERT_TRUE(Load(d).bLoaded);
    EXPECT_EQ(sim.nVariables, 4096);
    EXPECT_STREQ(sim.pVariables[4095]->name, "v4095");
    EXPECT_EQ(sim.InstructionCount(), 0);
    EXPECT_TRUE(sim.sListing.empty());
    EXPECT_EQ(sim.nSliders, 0);
}

TEST_F(LoaderTest, UnloadFreesEverythingAndMayRepeat)
{
    ASSERT_TRUE(Load(Fixture()).bLoaded);
    // Unloading twice is allowed; Unload(true) keeps the core binding, Unload(false) drops it.
    sim.Unload(true);
    sim.Unload(true);
    EXPECT_FALSE(sim.IsLoaded());
    EXPECT_EQ(sim.nStrings + sim.nVariables + sim.nModules + sim.nSliders + sim.nRegisters + sim.nKernels +
                  sim.nLinkmaps,
              0);
    EXPECT_TRUE(sim.pVariables.empty());
    EXPECT_TRUE(sim.pBinaryCode.empty());
    EXPECT_NE(sim.pCore, nullptr);
    sim.Unload(false);
    EXPECT_EQ(sim.pCore, nullptr);
    core.ClearLog();
    sim.Unload(false);
    EXPECT_EQ(core.Log(), ""); // the unloader calls no core entry point
}

TEST_F(LoaderTest, RefusedFirstFileKeepsItsBindingForTheNextLoad)
{
    cDescription damaged = Fixture();
    // A kernel of size 0 makes the file refused after the core was already bound.
    damaged.kernels = {"k,0,"};
    EXPECT_FALSE(Load(damaged).bLoaded);
    cCoreInterface* binding = sim.pCore;
    ASSERT_NE(binding, nullptr);
    EXPECT_TRUE(sim.bFirstLoad);
    // The refused load never configured the camera, so bFirstLoad stays set.
    EXPECT_EQ(core.Log().find("ConfigCamera"), std::string::npos);
    cDescription next = Fixture();
    next.core = "no_such_core";
    // This file names a missing core yet loads, because the binding kept from the refused load is
    // reused, and it now makes the first-load camera call.
    ASSERT_TRUE(Load(next).bLoaded);
    EXPECT_EQ(sim.pCore, binding);
    EXPECT_NE(core.Log().find("ConfigCamera(0,0);Reset;"), std::string::npos);
}
