/*
 * Checks an instruction's operand types against the rules gValidityRules holds for its name.
 */
#include "ValidityRules.h"

bool PassesValidityRules(const std::string& name, const cInstruction& instruction)
{
    OperandTypes types;
    for (int k = 0; k < CORE_OPERAND_COUNT; ++k) types[k] = instruction.operands[k].type;
    return gValidityRules.Admits(name, types);
}
