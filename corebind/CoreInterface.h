// cCoreInterface - the binding of one simulation core library.
//
// Loads the library by path and looks up its 33 entry points by name. The
// binding is ready (bOk) only when the library loaded and every one of the 33
// names was found. It never calls the core; users call the public members.
#ifndef OLVEN_COREBIND_COREINTERFACE_H
#define OLVEN_COREBIND_COREINTERFACE_H

#include "OlvenCore.h"

class wxDynamicLibrary;
class wxString;

class cCoreInterface {
public:
    explicit cCoreInterface(const wxString& path);
    ~cCoreInterface();

    cCoreInterface(const cCoreInterface&) = delete;
    cCoreInterface& operator=(const cCoreInterface&) = delete;

    wxDynamicLibrary* pLibrary = nullptr;
    bool bOk = false;

    // Member order differs from the lookup order on purpose: it is the
    // binding's published layout.
    CoreEncodeProc CreateSoftwareICW = nullptr;
    CoreUntypedProc CreateHardwareICW = nullptr;
    CoreUntypedProc Validate = nullptr;
    CoreLinkProc LinkRegisters = nullptr;
    CoreLinkProc LinkVariables = nullptr;
    CoreLinkProc LinkKernels = nullptr;
    CoreLinkProc LinkLinkmaps = nullptr;
    CoreSimulateProc Simulate = nullptr;
    CoreTwoIntProc ConfigCamera = nullptr;
    CoreVoidProc Reset = nullptr;
    CoreIntProc GetSoftICWStride = nullptr;
    CoreBoolProc bHiddenBreakPoint = nullptr;
    CoreBoolProc bBreakPoint = nullptr;
    CoreBoolProc bEndProgram = nullptr;
    CoreBoolProc bRedrawReg = nullptr;
    CoreIntProc nRedrawReg = nullptr;
    CoreUntypedProc SetInputSource = nullptr;
    CoreUntypedProc SetOutputSource = nullptr;
    CoreBoolProc bResourceError = nullptr;
    CoreBoolProc interrupt = nullptr;
    CoreInt64Proc interrupt_data = nullptr;
    CoreIntProc interrupt_id = nullptr;
    CoreVoidProc ClearInterrupt = nullptr;
    CoreIntArgProc SetPCStopper = nullptr;
    CoreIntArgProc Configure = nullptr;
    CorePointerProc ConnectIO = nullptr;
    CoreUntypedProc SetProjectPath = nullptr;
    CoreLinkProc LinkModules = nullptr;
    CoreLinkProc LinkStrings = nullptr;
    CoreIntArgProc StartModulesSimRun = nullptr;
    CoreIntArgProc StopModulesSimRun = nullptr;
    CoreIntArgProc StartModulesThreadRun = nullptr;
    CoreIntArgProc StopModulesThreadRun = nullptr;
};

#endif
