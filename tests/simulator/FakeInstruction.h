// The encoding the fake test core executes: one instruction per stride,
// starting with its own address.
#ifndef OLVEN_TESTS_SIMULATOR_FAKEINSTRUCTION_H
#define OLVEN_TESTS_SIMULATOR_FAKEINSTRUCTION_H

#include <cstdint>

constexpr int32_t kFakeStride = 16;

struct cFakeInstruction {
    int32_t address;
    int32_t op;
    int32_t a;
    int32_t b;
};

enum : int32_t {
    kFakeNop = 0,
    kFakeJump = 1,            // next index a
    kFakeEnd = 2,             // the program has ended
    kFakeMissingResource = 3, // bResourceError until the next Simulate
    kFakeInterrupt = 4,       // request id a with data b
    kFakeMacroDepth = 5,      // depth += a; hidden breakpoint while above 0
    kFakeRedraw = 6,          // register a wants redrawing
    kFakeSetVariable = 7,     // variable a = b
    kFakeFillRegister = 8,    // every value of register a = b
    kFakeBreakpoint = 9       // interrupt 4 and bBreakPoint
};

// Indices of FakeCore_Linked.
enum : int32_t {
    kFakeRegisters = 0,
    kFakeVariables = 1,
    kFakeKernels = 2,
    kFakeLinkmaps = 3,
    kFakeModules = 4,
    kFakeStrings = 5
};

#endif
