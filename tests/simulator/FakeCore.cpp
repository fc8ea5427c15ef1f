// A scripted simulation core for the simulator's tests. It logs every entry
// point call in order, and executes a tiny instruction set whose encoding the
// tests write by hand (FakeInstruction.h), so that load order, run control
// and interrupt handling can be checked call by call.
#include "FakeInstruction.h"
#include "OlvenCore.h"

#include <atomic>
#include <cstring>
#include <string>

namespace {

// Every logged call is followed by a ';', so a test compares the whole call sequence as one string
// such as "Reset;".
std::string gLog;
// Counted on the thread that simulates, read by a test on its own thread.
std::atomic<long> gSimulated{0};
// Returned by GetSoftICWStride; tests change it through FakeCore_SetStride, and being global it
// keeps its value until it is set again.
int32_t gStride = kFakeStride;
bool gEnded = false;
bool gBreakPoint = false;
bool gResourceError = false;
bool gRedraw = false;
int32_t gRedrawIndex = 0;
// Changed by kFakeMacroDepth; bHiddenBreakPoint answers true while it is above zero, and Reset
// sets it back to 0.
int32_t gMacroDepth = 0;
bool gInterrupt = false;
int32_t gInterruptId = 0;
int64_t gInterruptData = 0;
// The address given to SetPCStopper; a negative value means no stopper, and Reset leaves it in
// place.
int32_t gStopper = -1;
// The lists the simulator linked, indexed by the kFake list enum; the pointers are kept as given,
// so later reads and writes reach the simulator's own records.
void** gLinked[6] = {};
int32_t gLinkedCount[6] = {};
CoreIOBlock* gIO = nullptr;

void Log(const std::string& entry)
{
    gLog += entry;
    gLog += ';';
}

void LogInt(const char* name, long long value)
{
    Log(std::string(name) + "(" + std::to_string(value) + ")");
}

// Keeps the list and its count for FakeCore_Linked and logs the count, e.g. LinkVariables(3).
void Link(int which, const char* name, void** records, int32_t count)
{
    gLinked[which] = records;
    gLinkedCount[which] = count;
    LogInt(name, count);
}

void Raise(int32_t id, int64_t data)
{
    gInterrupt = true;
    gInterruptId = id;
    gInterruptData = data;
}

// Gives the linked register at index, or nullptr when the index lies outside the linked count,
// which Simulate turns into a resource error.
CoreRegister* LinkedRegister(int32_t index)
{
    if (index < 0 || index >= gLinkedCount[kFakeRegisters]) {
        return nullptr;
    }
    return static_cast<CoreRegister*>(gLinked[kFakeRegisters][index]);
}

} // namespace

// C linkage and default visibility keep the entry points exported under their plain names, so they
// can be found by name in the shared library.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

FAKE_EXPORT const char* FakeCore_Log() { return gLog.c_str(); }
FAKE_EXPORT void FakeCore_ClearLog() { gLog.clear(); }
FAKE_EXPORT long FakeCore_Simulated() { return gSimulated.load(); }
FAKE_EXPORT void FakeCore_SetStride(int32_t stride) { gStride = stride; }
FAKE_EXPORT void** FakeCore_Linked(int32_t which, int32_t* count)
{
    *count = gLinkedCount[which];
    return gLinked[which];
}
FAKE_EXPORT CoreIOBlock* FakeCore_IO() { return gIO; }

// Produces no encoded bytes: the length is set to 0.
FAKE_EXPORT int32_t CreateSoftwareICW(uint8_t*, int32_t* length, const CoreInstruction*)
{
    *length = 0;
    return 0;
}
FAKE_EXPORT void CreateHardwareICW() {}
FAKE_EXPORT void Validate() {}
FAKE_EXPORT void LinkRegisters(void** records, int32_t count) { Link(kFakeRegisters, "LinkRegisters", records, count); }
FAKE_EXPORT void LinkVariables(void** records, int32_t count) { Link(kFakeVariables, "LinkVariables", records, count); }
FAKE_EXPORT void LinkKernels(void** records, int32_t count) { Link(kFakeKernels, "LinkKernels", records, count); }
FAKE_EXPORT void LinkLinkmaps(void** records, int32_t count) { Link(kFakeLinkmaps, "LinkLinkmaps", records, count); }
FAKE_EXPORT void LinkModules(void** records, int32_t count) { Link(kFakeModules, "LinkModules", records, count); }
#ifndef FAKECORE_WITHOUT_LINKSTRINGS
FAKE_EXPORT void LinkStrings(void** records, int32_t count) { Link(kFakeStrings, "LinkStrings", records, count); }
#endif

// Executes one encoded instruction and returns the index of the next. The per-instruction flags
// are cleared first, so a breakpoint, resource error or redraw reported by one instruction is gone
// after the next; the interrupt flag and gEnded are not, and last until ClearInterrupt and Reset.
FAKE_EXPORT int32_t Simulate(const uint8_t* encoded)
{
    cFakeInstruction in;
    // Copied rather than cast, since the encoded bytes need not be aligned for reading int32_t
    // fields; only the first 16 bytes at the pointer are read.
    std::memcpy(&in, encoded, sizeof in);
    LogInt("Simulate", in.address);
    ++gSimulated;
    gBreakPoint = false;
    gResourceError = false;
    gRedraw = false;
    // Moves on to the following index unless a jump sets it: an instruction at 3 returns 4, a jump
    // with a = 0 returns 0.
    int32_t next = in.address + 1;
    switch (in.op) {
    case kFakeJump:
        next = in.a;
        break;
    case kFakeEnd:
        gEnded = true;
        break;
    case kFakeMissingResource:
        gResourceError = true;
        break;
    case kFakeInterrupt:
        Raise(in.a, in.b);
        break;
    case kFakeMacroDepth:
        gMacroDepth += in.a;
        break;
    case kFakeRedraw:
        gRedraw = true;
        gRedrawIndex = in.a;
        break;
    case kFakeSetVariable:
        if (in.a >= 0 && in.a < gLinkedCount[kFakeVariables]) {
            static_cast<CoreVariable*>(gLinked[kFakeVariables][in.a])->value = static_cast<float>(in.b);
        } else {
            gResourceError = true;
        }
        break;
    case kFakeFillRegister:
        if (CoreRegister* reg = LinkedRegister(in.a)) {
            // The value count is computed in size_t as width times height.
            for (size_t i = 0; i < size_t(reg->data->width) * reg->data->height; ++i) {
                reg->data->data[i] = static_cast<float>(in.b);
            }
            reg->dirty = true;
        } else {
            gResourceError = true;
        }
        break;
    case kFakeBreakpoint:
        gBreakPoint = true;
        Raise(4, 0);
        break;
    default:
        break;
    }
    // The stopper is compared with the next index, so it fires on the instruction before its
    // address and leaves the program counter on the stopper's address.
    if (gStopper >= 0 && next == gStopper) {
        // As the contract asks: a request of the instruction's own stays.
        gBreakPoint = true;
        // kFakeBreakpoint has already raised 4, and raising 4 here after kFakeInterrupt would
        // overwrite that instruction's own id and data.
        if (in.op != kFakeInterrupt && in.op != kFakeBreakpoint) {
            Raise(4, 0);
        }
    }
    return next;
}

FAKE_EXPORT void ConfigCamera(int32_t a, int32_t b) { Log("ConfigCamera(" + std::to_string(a) + "," + std::to_string(b) + ")"); }
// Clears the run flags and the macro depth but keeps the stopper, the stride, the links and the
// log.
FAKE_EXPORT void Reset()
{
    Log("Reset");
    gEnded = gBreakPoint = gResourceError = gRedraw = gInterrupt = false;
    gMacroDepth = 0;
}
// Queries log their name and answer from the core's state.
#define FAKE_QUERY(type, name, answer) \
    FAKE_EXPORT type name()            \
    {                                  \
        Log(#name);                    \
        return answer;                 \
    }

// Each query logs its own name, e.g. "bEndProgram;", so the log also shows which state the
// simulator polled and in what order.
FAKE_QUERY(int32_t, GetSoftICWStride, gStride)
FAKE_QUERY(bool, bEndProgram, gEnded)
FAKE_QUERY(bool, bBreakPoint, gBreakPoint)
FAKE_QUERY(bool, bRedrawReg, gRedraw)
FAKE_QUERY(int32_t, nRedrawReg, gRedrawIndex)
FAKE_QUERY(bool, bHiddenBreakPoint, gMacroDepth > 0)
FAKE_QUERY(bool, bResourceError, gResourceError)
FAKE_QUERY(bool, interrupt, gInterrupt)
FAKE_QUERY(int32_t, interrupt_id, gInterruptId)
FAKE_QUERY(int64_t, interrupt_data, gInterruptData)

FAKE_EXPORT void SetInputSource() {}
FAKE_EXPORT void SetOutputSource() {}
// Clears only the flag; the id and data of the last request stay readable.
FAKE_EXPORT void ClearInterrupt()
{
    Log("ClearInterrupt");
    gInterrupt = false;
}
FAKE_EXPORT void SetPCStopper(int32_t address)
{
    LogInt("SetPCStopper", address);
    gStopper = address;
}
FAKE_EXPORT void Configure(int32_t value) { LogInt("Configure", value); }
// Kept as a pointer, so FakeCore_IO lets a test compare it with the simulator's own io member.
FAKE_EXPORT void ConnectIO(CoreIOBlock* io)
{
    Log("ConnectIO");
    gIO = io;
}
FAKE_EXPORT void SetProjectPath() {}
FAKE_EXPORT void StartModulesSimRun(int32_t v) { LogInt("StartModulesSimRun", v); }
FAKE_EXPORT void StopModulesSimRun(int32_t v) { LogInt("StopModulesSimRun", v); }
FAKE_EXPORT void StartModulesThreadRun(int32_t v) { LogInt("StartModulesThreadRun", v); }
FAKE_EXPORT void StopModulesThreadRun(int32_t v) { LogInt("StopModulesThreadRun", v); }
