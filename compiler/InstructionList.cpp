/*
 * Stores each instruction as a fixed head plus only its operands up to the last used one, all kept
 * in one shared operand vector, and rebuilds the full instruction when it is read.
 */
#include "InstructionList.h"

namespace {

bool IsUnused(const cOperand& operand)
{
    return operand.type == NONE && operand.value.index == 0;
}

} // namespace

void cInstructionList::reserve(size_t instructions, size_t operands)
{
    heads_.reserve(instructions);
    operands_.reserve(operands);
}

void cInstructionList::push_back(const cInstruction& instruction)
{
    // Scans back from the last slot: operands REG, IMM, NONE 0, NONE 0 ... give a count of 2, and
    // an unused operand that stands before a used one is still stored.
    uint32_t count = CORE_OPERAND_COUNT;
    while (count > 0 && IsUnused(instruction.operands[count - 1])) --count;
    heads_.push_back({instruction.address, instruction.line, instruction.file, instruction.name,
                      static_cast<uint32_t>(operands_.size()), count});
    for (uint32_t k = 0; k < count; ++k) operands_.push_back(instruction.operands[k]);
}

cInstruction cInstructionList::operator[](size_t i) const
{
    const cHead& head = heads_[i];
    cInstruction instruction;
    instruction.address = head.address;
    instruction.line = head.line;
    instruction.file = head.file;
    instruction.name = head.name;
    for (uint32_t k = 0; k < head.operandCount; ++k) instruction.operands[k] = operands_[head.firstOperand + k];
    return instruction;
}
