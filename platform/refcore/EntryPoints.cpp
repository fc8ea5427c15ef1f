// The exported entry points: thin wrappers over the core's own functions, so
// that nothing inside the core calls through an exported (interposable) name.
#include "RefCoreApi.h"

#include "CoreState.h"
#include "Encoding.h"
#include "Execute.h"
#include "Modules.h"

#include <type_traits>

using namespace refcore;

namespace {

// Replaces the whole list; a null array or a count of 0 or less leaves it empty. Only the pointers
// are stored, so each record must stay valid until the next link.
template <typename Record>
void linkRecords(std::vector<Record*>& linked, void** records, int32_t count)
{
    linked.clear();
    if (records == nullptr || count <= 0)
        return;
    linked.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        linked.push_back(static_cast<Record*>(records[i]));
}

} // namespace

// Returns -1 without touching `length` when either buffer is null. A null instruction encodes a
// zeroed one: its null name becomes opcode 0 at address 0.
int32_t CreateSoftwareICW(uint8_t* output, int32_t* length, const CoreInstruction* instruction)
{
    if (output == nullptr || length == nullptr)
        return -1;
    const CoreInstruction empty = {};
    // The reported length is always the fixed stride, whatever the instruction.
    encodeInstruction(instruction != nullptr ? *instruction : empty, output);
    *length = static_cast<int32_t>(kEncodedStride);
    return 0;
}

void LinkRegisters(void** records, int32_t count) { linkRecords(gCore.registers, records, count); }
void LinkVariables(void** records, int32_t count) { linkRecords(gCore.variables, records, count); }
void LinkKernels(void** records, int32_t count) { linkRecords(gCore.kernels, records, count); }
void LinkLinkmaps(void** records, int32_t count) { linkRecords(gCore.linkmaps, records, count); }
void LinkStrings(void** texts, int32_t count) { linkRecords(gCore.strings, texts, count); }

// Closes every module linked before, then loads the new list in order.
void LinkModules(void** paths, int32_t count)
{
    linkModules(reinterpret_cast<const char* const*>(paths), count);
}

void ConnectIO(CoreIOBlock* io) { gCore.io = io; }
void Configure(int32_t safeMode) { gCore.safeMode = safeMode != 0; }
// Any negative address becomes -1, which disables the check in simulate.
void SetPCStopper(int32_t address) { gCore.stopper = address < 0 ? -1 : address; }

int32_t GetSoftICWStride(void) { return static_cast<int32_t>(kEncodedStride); }
int32_t Simulate(const uint8_t* encoded) { return simulate(encoded); }
// The stopper, the linked records, the modules and safe mode are not cleared by Reset.
void Reset(void) { resetRunState(); }

bool bEndProgram(void) { return gCore.endProgram; }
bool bBreakPoint(void) { return gCore.breakPoint; }
bool bRedrawReg(void) { return gCore.redrawPending; }
int32_t nRedrawReg(void) { return gCore.redrawIndex; }
// True while execution is inside a macro, that is, between start_macro and its end_macro.
bool bHiddenBreakPoint(void) { return gCore.macroDepth > 0; }
bool bResourceError(void) { return gCore.resourceError; }

bool interrupt(void) { return gCore.interruptPending; }
int32_t interrupt_id(void) { return gCore.interruptId; }
int64_t interrupt_data(void) { return gCore.interruptData; }

// Drops the pending request; id and data return to 0 so that interrupt_id and interrupt_data
// answer 0 again.
void ClearInterrupt(void)
{
    gCore.interruptPending = false;
    gCore.interruptId = 0;
    gCore.interruptData = 0;
}

// Each bracket is called only on modules whose handle is set; the argument is ignored.
void StartModulesSimRun(int32_t) { callEveryModule(&ModuleBinding::startSimRun); }
void StopModulesSimRun(int32_t) { callEveryModule(&ModuleBinding::stopSimRun); }
void StartModulesThreadRun(int32_t) { callEveryModule(&ModuleBinding::startThreadRun); }
// This one may run on the GUI thread while the worker is inside Simulate; it only reads the module
// list.
void StopModulesThreadRun(int32_t) { callEveryModule(&ModuleBinding::stopThreadRun); }

// The camera is configured by the plug-ins themselves; the rest are part of
// the contract but never called.
void ConfigCamera(int32_t, int32_t) {}
// Deliberate no-ops that keep the exported set complete.
void CreateHardwareICW(void) {}
void Validate(void) {}
void SetInputSource(void) {}
void SetOutputSource(void) {}
void SetProjectPath(void) {}

// Each export must have exactly the type its caller binds it as.
static_assert(std::is_same_v<decltype(&CreateSoftwareICW), CoreEncodeProc>);
static_assert(std::is_same_v<decltype(&LinkRegisters), CoreLinkProc>);
static_assert(std::is_same_v<decltype(&LinkModules), CoreLinkProc>);
static_assert(std::is_same_v<decltype(&LinkStrings), CoreLinkProc>);
static_assert(std::is_same_v<decltype(&Simulate), CoreSimulateProc>);
static_assert(std::is_same_v<decltype(&ConfigCamera), CoreTwoIntProc>);
static_assert(std::is_same_v<decltype(&Reset), CoreVoidProc>);
static_assert(std::is_same_v<decltype(&GetSoftICWStride), CoreIntProc>);
static_assert(std::is_same_v<decltype(&bEndProgram), CoreBoolProc>);
static_assert(std::is_same_v<decltype(&interrupt_data), CoreInt64Proc>);
static_assert(std::is_same_v<decltype(&SetPCStopper), CoreIntArgProc>);
static_assert(std::is_same_v<decltype(&ConnectIO), CorePointerProc>);
static_assert(std::is_same_v<decltype(&Validate), CoreUntypedProc>);
