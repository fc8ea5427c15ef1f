/*
 * Builds operands as the compiler fills them. number stores a float in value.number, and every
 * other kind goes through typed, which stores an index, address or code in value.index.
 */
#include "CoreOperands.h"

namespace refcore_test {

CoreOperand typed(int32_t type, int32_t index)
{
    CoreOperand operand = {};
    operand.type = type;
    operand.value.index = index;
    return operand;
}

CoreOperand number(float value)
{
    CoreOperand operand = {};
    operand.type = OPERAND_NUMBER;
    operand.value.number = value;
    return operand;
}

CoreOperand variable(int32_t index) { return typed(OPERAND_VARIABLE, index); }
CoreOperand reg(int32_t index) { return typed(OPERAND_REGISTER, index); }
CoreOperand kernel(int32_t index) { return typed(OPERAND_KERNEL, index); }
CoreOperand label(int32_t address) { return typed(OPERAND_LABEL, address); }
// code is one of the EQUALITY_ constants, as RefcoreFlow uses.
CoreOperand equality(int32_t code) { return typed(OPERAND_EQUALITY, code); }
CoreOperand string(int32_t index) { return typed(OPERAND_STRING, index); }

} // namespace refcore_test
