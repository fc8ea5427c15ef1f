// The 33 entry points that refcore exports, declared for code that links the
// core's objects directly (its tests and benchmarks). The simulator and the
// compiler bind them by name instead.
#ifndef OLVEN_REFCORE_REFCOREAPI_H
#define OLVEN_REFCORE_REFCOREAPI_H

#include "OlvenCore.h"

// Marks each entry point below as exported from the shared object, so that lookup by name finds
// it.
#define REFCORE_EXPORT __attribute__((visibility("default")))

extern "C" {

// Returns int32 and reports a length through a pointer, next to the output buffer it writes.
REFCORE_EXPORT int32_t CreateSoftwareICW(uint8_t* output, int32_t* length, const CoreInstruction* instruction);
REFCORE_EXPORT void CreateHardwareICW(void);
REFCORE_EXPORT void Validate(void);
// The four Link calls for records share one form: an array of untyped pointers and its count.
REFCORE_EXPORT void LinkRegisters(void** records, int32_t count);
REFCORE_EXPORT void LinkVariables(void** records, int32_t count);
REFCORE_EXPORT void LinkKernels(void** records, int32_t count);
REFCORE_EXPORT void LinkLinkmaps(void** records, int32_t count);
REFCORE_EXPORT int32_t Simulate(const uint8_t* encoded);
REFCORE_EXPORT void ConfigCamera(int32_t first, int32_t second);
REFCORE_EXPORT void Reset(void);
REFCORE_EXPORT int32_t GetSoftICWStride(void);
// These flag queries all take no arguments and return bool; nRedrawReg beside them returns an
// int32.
REFCORE_EXPORT bool bEndProgram(void);
REFCORE_EXPORT bool bBreakPoint(void);
REFCORE_EXPORT bool bRedrawReg(void);
REFCORE_EXPORT int32_t nRedrawReg(void);
REFCORE_EXPORT bool bHiddenBreakPoint(void);
REFCORE_EXPORT void SetInputSource(void);
REFCORE_EXPORT void SetOutputSource(void);
REFCORE_EXPORT bool bResourceError(void);
REFCORE_EXPORT bool interrupt(void);
REFCORE_EXPORT int32_t interrupt_id(void);
// Returns int64, the same width as the data that raiseInterrupt takes, such as tock's millisecond
// count.
REFCORE_EXPORT int64_t interrupt_data(void);
REFCORE_EXPORT void ClearInterrupt(void);
REFCORE_EXPORT void SetPCStopper(int32_t address);
REFCORE_EXPORT void Configure(int32_t safeMode);
REFCORE_EXPORT void ConnectIO(CoreIOBlock* io);
REFCORE_EXPORT void SetProjectPath(void);
// Per the Modules header, LinkModules loads the simulation's modules and closes those of the
// previous link first.
REFCORE_EXPORT void LinkModules(void** paths, int32_t count);
REFCORE_EXPORT void LinkStrings(void** texts, int32_t count);
// The four bracket calls correspond to the run brackets that callEveryModule invokes on each bound
// module; their int32 parameter is named unused.
REFCORE_EXPORT void StartModulesSimRun(int32_t unused);
REFCORE_EXPORT void StopModulesSimRun(int32_t unused);
REFCORE_EXPORT void StartModulesThreadRun(int32_t unused);
REFCORE_EXPORT void StopModulesThreadRun(int32_t unused);

} // extern "C"

#endif
