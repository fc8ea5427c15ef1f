/* A simulation core for the tests: exports the 33 entry points (less the
 * one named by OMIT_ENTRY, when defined), appends one line per call to the
 * log file named by OLVEN_TEST_CORE_LOG, and encodes an instruction as
 * TestCoreByte(address, k) for k below the reported length. */
#include <stdio.h>
#include <stdlib.h>

#include "OlvenCore.h"
#include "TestCoreEncoding.h"

#define EXPORT __attribute__((visibility("default")))

/* Most entry points ignore what they are given. */
#pragma GCC diagnostic ignored "-Wunused-parameter"

static int32_t EnvInt(const char* name, int32_t fallback)
{
    const char* text = getenv(name);
    return text && *text ? (int32_t)strtol(text, NULL, 10) : fallback;
}

static FILE* OpenLog(void)
{
    const char* path = getenv(TEST_CORE_LOG);
    return path && *path ? fopen(path, "a") : NULL;
}

static void Log(const char* call)
{
    FILE* log = OpenLog();
    if (!log) return;
    fprintf(log, "%s\n", call);
    fclose(log);
}

static const char* TypeWord(int32_t type)
{
    static const char* const words[] = {"NONE",    "NUMBER", "REGISTER", "KERNEL", "VARIABLE",
                                        "LINKMAP", "LABEL",  "EQUALITY", "STRING"};
    return type >= 0 && type <= 8 ? words[type] : "?";
}

/* Writes what crossed the boundary, to check the instruction's layout. */
static void LogInstruction(const CoreInstruction* instruction)
{
    FILE* log = OpenLog();
    if (!log) return;
    fprintf(log, "CreateSoftwareICW %d %d [%s] %s", instruction->address, instruction->line, instruction->file,
            instruction->name);
    for (int i = 0; i < CORE_OPERAND_COUNT; ++i) {
        const CoreOperand* operand = &instruction->operands[i];
        if (operand->type == OPERAND_NUMBER)
            fprintf(log, " %s:%g", TypeWord(operand->type), operand->value.number);
        else
            fprintf(log, " %s:%d", TypeWord(operand->type), operand->value.index);
    }
    fprintf(log, "\n");
    fclose(log);
}

EXPORT int32_t GetSoftICWStride(void)
{
    static int calls = 0;
    Log("GetSoftICWStride");
    const int32_t stride = EnvInt(TEST_CORE_STRIDE, TEST_CORE_DEFAULT_STRIDE);
    return ++calls > 1 ? EnvInt(TEST_CORE_STRIDE_LATER, stride) : stride;
}

EXPORT int32_t CreateSoftwareICW(uint8_t* output, int32_t* length, const CoreInstruction* instruction)
{
    LogInstruction(instruction);
    const int32_t stride = EnvInt(TEST_CORE_STRIDE, TEST_CORE_DEFAULT_STRIDE);
    const int32_t reported = EnvInt(TEST_CORE_LENGTH, stride / 2);
    /* The buffer holds 4096 bytes whatever length is claimed. */
    int32_t written = reported < 0 ? 0 : reported;
    if (written > CORE_ENCODE_BUFFER_SIZE) written = CORE_ENCODE_BUFFER_SIZE;
    for (int32_t k = 0; k < written; ++k) output[k] = TestCoreByte(instruction->address, k);
    *length = reported;
    return 0;
}

/* The rest only has to exist; calls are logged for the tests that drive
 * the binding directly. */
#define LOGGED_VOID(name, params) \
    EXPORT void name params { Log(#name); }
#define LOGGED_RESULT(type, name, value) \
    EXPORT type name(void) { Log(#name); return value; }

#ifndef OMIT_CreateHardwareICW
LOGGED_VOID(CreateHardwareICW, (void))
#endif
#ifndef OMIT_Validate
LOGGED_VOID(Validate, (void))
#endif
LOGGED_VOID(LinkRegisters, (void** records, int32_t count))
LOGGED_VOID(LinkVariables, (void** records, int32_t count))
LOGGED_VOID(LinkKernels, (void** records, int32_t count))
LOGGED_VOID(LinkLinkmaps, (void** records, int32_t count))
LOGGED_VOID(LinkModules, (void** records, int32_t count))
#ifndef OMIT_LinkStrings
LOGGED_VOID(LinkStrings, (void** records, int32_t count))
#endif
EXPORT int32_t Simulate(const uint8_t* encoded)
{
    Log("Simulate");
    return 0;
}
LOGGED_VOID(ConfigCamera, (int32_t first, int32_t second))
LOGGED_VOID(Reset, (void))
LOGGED_RESULT(bool, bEndProgram, false)
LOGGED_RESULT(bool, bBreakPoint, false)
LOGGED_RESULT(bool, bRedrawReg, false)
LOGGED_RESULT(int32_t, nRedrawReg, 0)
LOGGED_RESULT(bool, bHiddenBreakPoint, false)
#ifndef OMIT_SetInputSource
LOGGED_VOID(SetInputSource, (void))
#endif
#ifndef OMIT_SetOutputSource
LOGGED_VOID(SetOutputSource, (void))
#endif
LOGGED_RESULT(bool, bResourceError, false)
LOGGED_RESULT(bool, interrupt, false)
LOGGED_RESULT(int32_t, interrupt_id, 0)
LOGGED_RESULT(int64_t, interrupt_data, 0)
LOGGED_VOID(ClearInterrupt, (void))
LOGGED_VOID(SetPCStopper, (int32_t address))
LOGGED_VOID(Configure, (int32_t safeMode))
LOGGED_VOID(ConnectIO, (CoreIOBlock* io))
#ifndef OMIT_SetProjectPath
LOGGED_VOID(SetProjectPath, (void))
#endif
LOGGED_VOID(StartModulesSimRun, (int32_t unused))
LOGGED_VOID(StopModulesSimRun, (int32_t unused))
LOGGED_VOID(StartModulesThreadRun, (int32_t unused))
LOGGED_VOID(StopModulesThreadRun, (int32_t unused))
