/*
 * Handles jumps, if/else/endif, end, breakpoints and the macro brackets. A false `if` or an `else`
 * reached while executing sets gCore.skipMode. From then on, execute passes each instruction to
 * passOverSkipped, which counts nested `if` blocks in skipDepth until the matching `else` or
 * `endif` sets the mode back to None. Macro depth is counted on both paths and stays at 0 or
 * above.
 */
#include "CoreState.h"
#include "Instructions.h"
#include "Operands.h"

namespace refcore {
namespace {

void enterMacro()
{
    ++gCore.macroDepth;
}

void leaveMacro()
{
    if (gCore.macroDepth > 0)
        --gCore.macroDepth;
}

} // namespace

bool executeJump(const DecodedInstruction& instruction, int32_t& next)
{
    const CoreOperand& target = instruction.operands[0];
    // Only a LABEL operand is accepted, and it must not be negative; the upper bound is left to
    // the simulator.
    if (target.type != OPERAND_LABEL || target.value.index < 0)
        return false;
    next = target.value.index;
    return true;
}

bool executeIf(const DecodedInstruction& instruction, int32_t&)
{
    bool holds = false;
    // A comparison with a missing resource returns before skip mode is set, so the block runs.
    if (!compareOperands(instruction.operands[0], instruction.operands[1], instruction.operands[2], holds))
        return false;
    if (!holds) {
        gCore.skipMode = SkipMode::ToElseOrEndif;
        gCore.skipDepth = 0;
    }
    return true;
}

bool executeElse(const DecodedInstruction&, int32_t&)
{
    // Reached while executing: the `if` branch has run, so its `else` branch is passed over.
    gCore.skipMode = SkipMode::ToEndif;
    gCore.skipDepth = 0;
    return true;
}

// Nothing to do: when executing, an `endif` closes a block whose branch has already run.
bool executeEndif(const DecodedInstruction&, int32_t&)
{
    return true;
}

// Example: after a false `if` the depth is 0; a nested `if` raises it to 1, its `endif` lowers it
// to 0, and the outer `else` then resumes execution with the else branch.
void passOverSkipped(Opcode opcode)
{
    switch (opcode) {
    case Opcode::If:
        ++gCore.skipDepth;
        break;
    case Opcode::Else:
        // In ToEndif mode an `else` is passed over, since the else branch is the part being
        // skipped.
        if (gCore.skipDepth == 0 && gCore.skipMode == SkipMode::ToElseOrEndif)
            gCore.skipMode = SkipMode::None;
        break;
    case Opcode::Endif:
        if (gCore.skipDepth == 0)
            gCore.skipMode = SkipMode::None;
        else
            --gCore.skipDepth;
        break;
    case Opcode::StartMacro:
        enterMacro();
        break;
    case Opcode::EndMacro:
        leaveMacro();
        break;
    default:
        break;
    }
}

// `next` stays address + 1; the simulator reads the end flag.
bool executeEnd(const DecodedInstruction&, int32_t&)
{
    gCore.endProgram = true;
    return true;
}

bool executeBreakpoint(const DecodedInstruction&, int32_t&)
{
    gCore.breakPoint = true;
    raiseInterrupt(Breakpoint, 0);
    return true;
}

bool executeStartMacro(const DecodedInstruction&, int32_t&)
{
    enterMacro();
    return true;
}

bool executeEndMacro(const DecodedInstruction&, int32_t&)
{
    leaveMacro();
    return true;
}

} // namespace refcore
