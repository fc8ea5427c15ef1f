/*
 * Turns the display instructions into requests for the simulator. Most handlers raise an interrupt
 * id with a data word through raiseInterrupt, which replaces any request still pending. `redraw`
 * instead sets the redraw flag and index, which Simulate clears before each instruction. `colour`
 * and `mono` rewrite a register record's plane pointers and dirty byte directly. A handler with
 * operands reads and checks all of them before writing anything.
 */
#include "CoreState.h"
#include "Instructions.h"
#include "Operands.h"

namespace refcore {
namespace {

// Shared by numeric_x and numeric_y: the scalar is truncated and saturated to int32 (NaN gives 0),
// so -2.9 is sent as -2.
bool raiseWithScalar(const CoreOperand& operand, int32_t id)
{
    float value = 0.0f;
    if (!readScalar(operand, value))
        return false;
    raiseInterrupt(id, saturatingInt(value));
    return true;
}

} // namespace

bool executeRefresh(const DecodedInstruction&, int32_t&)
{
    raiseInterrupt(RefreshVariables, 0);
    return true;
}

// The interrupt data is the register's index from the operand, not a pointer to its record.
bool executeShow(const DecodedInstruction& instruction, int32_t&)
{
    if (registerRecord(instruction.operands[0]) == nullptr)
        return false;
    raiseInterrupt(ShowRegister, instruction.operands[0].value.index);
    return true;
}

// No interrupt is raised, so a request already pending stays as it is; the flag and index are
// answered by bRedrawReg and nRedrawReg until the next Simulate clears them.
bool executeRedraw(const DecodedInstruction& instruction, int32_t&)
{
    CoreRegister* target = registerRecord(instruction.operands[0]);
    if (target == nullptr)
        return false;
    target->dirty = true;
    gCore.redrawPending = true;
    gCore.redrawIndex = instruction.operands[0].value.index;
    return true;
}

bool executeTile(const DecodedInstruction&, int32_t&)
{
    raiseInterrupt(TileViewers, 0);
    return true;
}

bool executeNumericX(const DecodedInstruction& instruction, int32_t&)
{
    return raiseWithScalar(instruction.operands[0], NumericOriginX);
}

bool executeNumericY(const DecodedInstruction& instruction, int32_t&)
{
    return raiseWithScalar(instruction.operands[0], NumericOriginY);
}

bool executeNumericView(const DecodedInstruction& instruction, int32_t&)
{
    float value = 0.0f;
    if (!readScalar(instruction.operands[0], value))
        return false;
    // The test is `!= 0`, so a negative value, and NaN too, switches the view on.
    raiseInterrupt(value != 0.0f ? NumericViewOn : NumericViewOff, 0);
    return true;
}

bool executeColour(const DecodedInstruction& instruction, int32_t&)
{
    CoreRegister* target = registerRecord(instruction.operands[0]);
    // All three sources are checked before the target and before any write, so a missing plane
    // leaves the target's old planes in place.
    CoreArray* planes[3] = {};
    for (int plane = 0; plane < 3; ++plane) {
        const CoreRegister* source = registerRecord(instruction.operands[1 + plane]);
        // The simulator draws from the plane arrays, so they must exist.
        if (source == nullptr || source->data == nullptr)
            return false;
        planes[plane] = source->data;
    }
    if (target == nullptr)
        return false;
    // The target now points at the sources' own arrays; their size need not match the target's.
    target->red = planes[0];
    target->green = planes[1];
    target->blue = planes[2];
    target->colour = true;
    target->dirty = true;
    return true;
}

bool executeMono(const DecodedInstruction& instruction, int32_t&)
{
    CoreRegister* target = registerRecord(instruction.operands[0]);
    if (target == nullptr)
        return false;
    target->colour = false;
    target->red = nullptr;
    target->green = nullptr;
    target->blue = nullptr;
    target->dirty = true;
    return true;
}

} // namespace refcore
