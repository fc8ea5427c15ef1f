/*
 * Carries out one encoded instruction per Simulate call. simulate clears the per-instruction
 * answers, and execute decodes the bytes and dispatches through kHandlers by opcode; while an `if`
 * block is being skipped it passes the opcode to passOverSkipped instead. Afterwards the next
 * index is compared with the stopper. The end flag and any pending interrupt are not cleared here:
 * they persist until Reset or ClearInterrupt.
 */
#include "Execute.h"

#include "CoreState.h"
#include "Encoding.h"
#include "Instructions.h"

namespace refcore {
namespace {

bool executeUnknown(const DecodedInstruction&, int32_t&)
{
    return false; // a name this core does not know is a missing resource
}

// Indexed by opcode.
constexpr InstructionHandler kHandlers[] = {
    executeUnknown,
    executeLoad, executeAdd, executeSub, executeMultiply, executeDivide, executeConvolve, executeSum,
    executeGet, executeSet,
    executeJump, executeIf, executeElse, executeEndif, executeEnd, executeBreakpoint, executeStartMacro,
    executeEndMacro,
    executeRefresh, executeShow, executeRedraw, executeTile, executeNumericX, executeNumericY,
    executeNumericView,
    executeTick, executeTock, executeSlider, executeSetSlider, executeVersion, executeCheck, executeMessage,
    executeColour, executeMono, executeModule,
};
// Only the count is checked; each handler must also sit at its own opcode's position.
static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == static_cast<std::size_t>(Opcode::Count),
              "one handler per opcode");

// Unreadable bytes end the program and answer 0; damaged content is a missing resource, and
// execution moves on to address + 1.
int32_t execute(const uint8_t* encoded)
{
    DecodedInstruction instruction;
    switch (decodeInstruction(encoded, instruction)) {
    case DecodeResult::Unreadable:
        gCore.resourceError = true;
        gCore.endProgram = true;
        return 0;
    case DecodeResult::BadContent:
        gCore.resourceError = true;
        return instruction.address + 1;
    case DecodeResult::Ok:
        break;
    }

    int32_t next = instruction.address + 1;
    // While skipping, no handler runs, so operands inside a skipped block are never checked and
    // cannot raise resource errors.
    if (gCore.skipMode != SkipMode::None)
        passOverSkipped(instruction.opcode);
    else if (!kHandlers[static_cast<int32_t>(instruction.opcode)](instruction, next))
        gCore.resourceError = true;
    return next;
}

} // namespace

int32_t simulate(const uint8_t* encoded)
{
    gCore.resourceError = false;
    gCore.breakPoint = false;
    gCore.redrawPending = false;
    gCore.redrawIndex = -1;
    gCore.raisedThisInstruction = false;

    const int32_t next = execute(encoded);
    // The stopper is compared with the index that will run next, so for stopper 7 the run stops
    // after the instruction at 6, or after a jump to 7.
    if (gCore.stopper >= 0 && next == gCore.stopper) {
        // A request of the instruction's own (a message, a viewer to show)
        // stays pending: the simulator serves it and stops here all the same.
        gCore.breakPoint = true;
        // raiseInterrupt replaces a pending request, so the breakpoint request is raised only when
        // the instruction raised nothing itself.
        if (!gCore.raisedThisInstruction)
            raiseInterrupt(Breakpoint, 0);
    }
    return next;
}

} // namespace refcore
