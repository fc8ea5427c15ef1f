/*
 * OlvenCore.h - the contract between the OLVEN programs and a simulation core.
 *
 * A simulation core is a shared library in cores/ that exports the 33 entry
 * points typed below under their plain C names. The compiler hands it
 * instructions to encode; the simulator links its records into it and has it
 * execute the encoded instructions. This header is plain C (it also compiles
 * as C++) and needs nothing but the C library, so a core builds from it alone.
 *
 * Records cross the boundary by pointer and are read and written in place, so
 * their layouts are fixed. On x86-64 every pointer field is 8 bytes with the
 * natural C alignment; the sizes and offsets are pinned by the static
 * assertions at the end of this file. Text fields are exactly one pointer to
 * NUL-terminated 8-bit text.
 *
 * Threads. The simulator calls a core from its GUI thread, and from a worker
 * thread while one carries out a Run, a Step or a tick of a walk; calls never
 * overlap, with one exception: when the user stops a worker that has not
 * returned after a short grace (it waits inside a module's Olven_Do, say),
 * the GUI thread calls StopModulesThreadRun while the worker is still inside
 * Simulate, so that the modules end their waits, and calls it again at a
 * short interval for as long as the worker has not returned, since the
 * instruction under way may enter a wait after one of these calls. A core
 * must make that call safe at any such moment: it passes the call on to the
 * modules and touches nothing that Simulate changes. A worker that returns
 * in time gets that call once, from itself, at the end of a Run (a Step or
 * walk tick does not get it at all).
 *
 * Breakpoints. bBreakPoint answers true only for the instruction that
 * Simulate has just carried out: each Simulate clears it before its
 * instruction. The simulator asks it after every instruction whose request
 * does not stop the run (the stopper of Run To reached by an instruction
 * that raised a request of its own), so a breakpoint that lasted past its
 * instruction would stop every run and Step after it.
 */
#ifndef OLVEN_COREBIND_OLVENCORE_H
#define OLVEN_COREBIND_OLVENCORE_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Operands and instructions (what CreateSoftwareICW receives) ---- */

enum OperandType {
    OPERAND_NONE = 0,
    OPERAND_NUMBER = 1,
    OPERAND_REGISTER = 2,
    OPERAND_KERNEL = 3,
    OPERAND_VARIABLE = 4,
    OPERAND_LINKMAP = 5,
    OPERAND_LABEL = 6,
    OPERAND_EQUALITY = 7,
    OPERAND_STRING = 8
};

/* Comparison codes carried by EQUALITY operands. */
enum EqualityCode {
    EQUALITY_EQUAL = 0,         /* == */
    EQUALITY_NOT_EQUAL = 1,     /* != */
    EQUALITY_GREATER_EQUAL = 2, /* >= */
    EQUALITY_LESS_EQUAL = 3,    /* <= */
    EQUALITY_GREATER = 4,       /* >  */
    EQUALITY_LESS = 5           /* <  */
};

enum { CORE_OPERAND_COUNT = 8 };

/* Maximum number of bytes a core may write for one encoded instruction. */
enum { CORE_ENCODE_BUFFER_SIZE = 4096 };

typedef struct CoreOperand {
    int32_t type; /* OperandType */
    union {
        int32_t index;  /* REGISTER, KERNEL, VARIABLE, LINKMAP, LABEL, EQUALITY, STRING */
        float number;   /* NUMBER */
    } value;
} CoreOperand;

typedef struct CoreInstruction {
    int32_t address;     /* instruction address (its index in the binary code) */
    int32_t line;        /* 0-based source line, -1 for synthetic lines */
    const char* file;    /* source file or macro call trail */
    const char* name;    /* instruction name */
    CoreOperand operands[CORE_OPERAND_COUNT];
} CoreInstruction;

/* ---- Records the simulator links into the core ---- */

/* A two-dimensional float array. The first field is the simulator's
 * dispatch-table pointer (the array class has a virtual destructor); a core
 * must neither read nor write it. */
typedef struct CoreArray {
    const void* dispatch;
    float* data;     /* width x height values, row-major, 16-byte aligned */
    uint32_t width;
    uint32_t height;
} CoreArray;

typedef struct CoreRegister {
    CoreArray* data;
    const char* name;
    void* image;     /* the simulator's display image; opaque to a core */
    bool dirty;      /* set by whoever changes the contents */
    CoreArray* red;  /* colour planes, valid while colour is true */
    CoreArray* green;
    CoreArray* blue;
    bool colour;
} CoreRegister;

typedef struct CoreVariable {
    float value;
    const char* name;
} CoreVariable;

typedef struct CoreKernel {
    uint8_t size;              /* N */
    CoreArray* coefficients;   /* N x N values, row-major */
} CoreKernel;

typedef struct CoreLinkmap {
    float index;
} CoreLinkmap;

enum { CORE_SLIDER_COUNT = 20 };

typedef struct CoreIOBlock {
    float value[CORE_SLIDER_COUNT];       /* current slider values */
    const char* label[CORE_SLIDER_COUNT]; /* slider captions */
    uint8_t reserved[60 * 4];
} CoreIOBlock;

/* ---- Requests a core raises between instructions (interrupt_id) ---- */

enum CoreInterruptId {
    Breakpoint = 4,
    RefreshVariables = 6,
    ShowRegister = 10,
    TileViewers = 11,
    NumericOriginX = 12,
    NumericOriginY = 13,
    NumericViewOff = 14,
    NumericViewOn = 15,
    PerformanceReport = 16,
    SetSlider = 17,
    RegisterSizeError = 18,
    VersionTooOld = 19,
    VariableCheckFailed = 20,
    ShowMessage = 21
};

/* ---- Entry-point types ---- */

typedef int32_t (*CoreEncodeProc)(uint8_t* output, int32_t* length, const CoreInstruction* instruction);
typedef void (*CoreLinkProc)(void** records, int32_t count);
typedef int32_t (*CoreSimulateProc)(const uint8_t* encoded);
typedef void (*CoreTwoIntProc)(int32_t first, int32_t second);
typedef void (*CoreVoidProc)(void);
typedef int32_t (*CoreIntProc)(void);
typedef bool (*CoreBoolProc)(void);
typedef int64_t (*CoreInt64Proc)(void);
typedef void (*CoreIntArgProc)(int32_t value);
typedef void (*CorePointerProc)(CoreIOBlock* io);
/* The five entry points that must exist but are never called. */
typedef void (*CoreUntypedProc)(void);

#ifdef __cplusplus
} /* extern "C" */
#define OLVEN_STATIC_ASSERT static_assert
#else
#define OLVEN_STATIC_ASSERT _Static_assert
#endif

OLVEN_STATIC_ASSERT(sizeof(CoreOperand) == 8, "CoreOperand is 8 bytes");
OLVEN_STATIC_ASSERT(offsetof(CoreOperand, value) == 4, "CoreOperand value at 4");
OLVEN_STATIC_ASSERT(sizeof(CoreInstruction) == 88, "CoreInstruction is 88 bytes");
OLVEN_STATIC_ASSERT(offsetof(CoreInstruction, line) == 4, "line at 4");
OLVEN_STATIC_ASSERT(offsetof(CoreInstruction, file) == 8, "file at 8");
OLVEN_STATIC_ASSERT(offsetof(CoreInstruction, name) == 16, "name at 16");
OLVEN_STATIC_ASSERT(offsetof(CoreInstruction, operands) == 24, "operands at 24");
OLVEN_STATIC_ASSERT(sizeof(CoreArray) == 24, "CoreArray is 24 bytes");
OLVEN_STATIC_ASSERT(offsetof(CoreArray, data) == 8, "data at 8");
OLVEN_STATIC_ASSERT(offsetof(CoreArray, width) == 16, "width at 16");
OLVEN_STATIC_ASSERT(offsetof(CoreArray, height) == 20, "height at 20");
OLVEN_STATIC_ASSERT(sizeof(CoreRegister) == 64, "CoreRegister is 64 bytes");
OLVEN_STATIC_ASSERT(offsetof(CoreRegister, name) == 8, "name at 8");
OLVEN_STATIC_ASSERT(offsetof(CoreRegister, image) == 16, "image at 16");
OLVEN_STATIC_ASSERT(offsetof(CoreRegister, dirty) == 24, "dirty at 24");
OLVEN_STATIC_ASSERT(offsetof(CoreRegister, red) == 32, "red at 32");
OLVEN_STATIC_ASSERT(offsetof(CoreRegister, green) == 40, "green at 40");
OLVEN_STATIC_ASSERT(offsetof(CoreRegister, blue) == 48, "blue at 48");
OLVEN_STATIC_ASSERT(offsetof(CoreRegister, colour) == 56, "colour at 56");
OLVEN_STATIC_ASSERT(sizeof(CoreVariable) == 16, "CoreVariable is 16 bytes");
OLVEN_STATIC_ASSERT(offsetof(CoreVariable, name) == 8, "name at 8");
OLVEN_STATIC_ASSERT(sizeof(CoreKernel) == 16, "CoreKernel is 16 bytes");
OLVEN_STATIC_ASSERT(offsetof(CoreKernel, coefficients) == 8, "coefficients at 8");
OLVEN_STATIC_ASSERT(sizeof(CoreLinkmap) == 4, "CoreLinkmap is 4 bytes");
OLVEN_STATIC_ASSERT(sizeof(CoreIOBlock) == 480, "CoreIOBlock is 480 bytes");
OLVEN_STATIC_ASSERT(offsetof(CoreIOBlock, label) == 80, "label at 80");

#endif /* OLVEN_COREBIND_OLVENCORE_H */
