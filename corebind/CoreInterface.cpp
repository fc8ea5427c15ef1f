/*
 * Loads one core library by path and binds each of its 33 exports, looked up by name, to the
 * member of the same name. bOk becomes true only when the load succeeded and every lookup found
 * its symbol. A failed load leaves pLibrary null, bOk false and every member null. The destructor
 * unloads and frees the library only when pLibrary was set. The lookups run in their own order,
 * not the members' declaration order, and no lookup depends on another.
 */
#include "CoreInterface.h"

#include <wx/dynlib.h>
#include <wx/string.h>

namespace {

// Looks up one export; records in allFound whether it was there. A missing
// name leaves the member null and does not stop the lookups that follow.
template <typename Proc>
void Bind(wxDynamicLibrary& library, const char* name, Proc& member, bool& allFound)
{
    bool found = false;
    void* address = library.GetSymbol(name, &found);
    // Only a found symbol is cast into the member; a missing one stores null rather than whatever
    // address GetSymbol returned.
    member = found ? reinterpret_cast<Proc>(address) : nullptr;
    // Once false, allFound stays false, yet later lookups still run, so every export that exists
    // is bound even when bOk ends false.
    allFound = allFound && found;
}

} // namespace

cCoreInterface::cCoreInterface(const wxString& path)
{
    auto* library = new wxDynamicLibrary();
    // On a failed load the object is freed here and pLibrary stays null, so the destructor has
    // nothing to unload and bOk remains false.
    if (!library->Load(path, wxDL_DEFAULT)) {
        delete library;
        return;
    }
    // Set only after a successful load, since the destructor tests it to decide whether to unload.
    pLibrary = library;

    bool allFound = true;
    Bind(*library, "CreateSoftwareICW", CreateSoftwareICW, allFound);
    Bind(*library, "CreateHardwareICW", CreateHardwareICW, allFound);
    Bind(*library, "Validate", Validate, allFound);
    Bind(*library, "LinkRegisters", LinkRegisters, allFound);
    Bind(*library, "LinkVariables", LinkVariables, allFound);
    Bind(*library, "LinkKernels", LinkKernels, allFound);
    Bind(*library, "LinkLinkmaps", LinkLinkmaps, allFound);
    Bind(*library, "Simulate", Simulate, allFound);
    Bind(*library, "ConfigCamera", ConfigCamera, allFound);
    Bind(*library, "Reset", Reset, allFound);
    Bind(*library, "GetSoftICWStride", GetSoftICWStride, allFound);
    Bind(*library, "bEndProgram", bEndProgram, allFound);
    Bind(*library, "bBreakPoint", bBreakPoint, allFound);
    Bind(*library, "bRedrawReg", bRedrawReg, allFound);
    Bind(*library, "nRedrawReg", nRedrawReg, allFound);
    Bind(*library, "bHiddenBreakPoint", bHiddenBreakPoint, allFound);
    Bind(*library, "SetInputSource", SetInputSource, allFound);
    Bind(*library, "SetOutputSource", SetOutputSource, allFound);
    Bind(*library, "bResourceError", bResourceError, allFound);
    Bind(*library, "interrupt", interrupt, allFound);
    Bind(*library, "interrupt_id", interrupt_id, allFound);
    Bind(*library, "interrupt_data", interrupt_data, allFound);
    Bind(*library, "ClearInterrupt", ClearInterrupt, allFound);
    Bind(*library, "SetPCStopper", SetPCStopper, allFound);
    Bind(*library, "Configure", Configure, allFound);
    Bind(*library, "ConnectIO", ConnectIO, allFound);
    Bind(*library, "SetProjectPath", SetProjectPath, allFound);
    Bind(*library, "LinkModules", LinkModules, allFound);
    Bind(*library, "LinkStrings", LinkStrings, allFound);
    Bind(*library, "StartModulesSimRun", StartModulesSimRun, allFound);
    Bind(*library, "StopModulesSimRun", StopModulesSimRun, allFound);
    Bind(*library, "StartModulesThreadRun", StartModulesThreadRun, allFound);
    Bind(*library, "StopModulesThreadRun", StopModulesThreadRun, allFound);
    // For example, one missing export of the 33 leaves bOk false while the other 32 members stay
    // bound.
    bOk = allFound;
}

cCoreInterface::~cCoreInterface()
{
    // The library is unloaded before its object is deleted.
    if (pLibrary) {
        pLibrary->Unload();
        delete pLibrary;
    }
}
