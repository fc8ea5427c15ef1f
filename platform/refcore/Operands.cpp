/*
 * Resolves instruction operands against the linked tables in gCore. Each helper checks the
 * operand's type tag, then checks its index against the table size, and reports failure with false
 * or null instead of touching an out-of-range record. readScalar accepts either an inline number
 * or a variable. registerOperand and kernelOperand copy the linked array's pointer and shape into
 * a view that the caller works on. compareOperands builds on readScalar, and the last two helpers
 * turn float results into table indices or int32 values without undefined casts.
 */
#include "Operands.h"

#include "CoreState.h"

#include <cmath>

namespace refcore {
namespace {

// Index operands are int32 in the encoding; a negative one names nothing.
template <typename Record>
Record* linkedRecord(const std::vector<Record*>& records, const CoreOperand& operand, int32_t type)
{
    // The tag and the sign are both checked before the cast, so a negative index never wraps to a
    // huge size_t; a slot that holds null also comes back as null.
    if (operand.type != type || operand.value.index < 0)
        return nullptr;
    const auto index = static_cast<std::size_t>(operand.value.index);
    return index < records.size() ? records[index] : nullptr;
}

} // namespace

bool readScalar(const CoreOperand& operand, float& value)
{
    if (operand.type == OPERAND_NUMBER) {
        value = operand.value.number;
        return true;
    }
    const CoreVariable* variable = variableOperand(operand);
    if (variable == nullptr)
        return false;
    value = variable->value;
    return true;
}

CoreVariable* variableOperand(const CoreOperand& operand)
{
    return linkedRecord(gCore.variables, operand, OPERAND_VARIABLE);
}

CoreRegister* registerRecord(const CoreOperand& operand)
{
    return linkedRecord(gCore.registers, operand, OPERAND_REGISTER);
}

bool registerOperand(const CoreOperand& operand, RegisterView& view)
{
    CoreRegister* record = registerRecord(operand);
    if (record == nullptr || record->data == nullptr)
        return false;
    const CoreArray& array = *record->data;
    view.record = record;
    view.index = operand.value.index;
    view.data = array.data;
    view.width = array.width;
    view.height = array.height;
    // An empty register, with width or height 0, is accepted with null data; a non-empty one must
    // have storage.
    return view.data != nullptr || view.size() == 0;
}

bool kernelOperand(const CoreOperand& operand, KernelView& kernel)
{
    const CoreKernel* record = linkedRecord(gCore.kernels, operand, OPERAND_KERNEL);
    if (record == nullptr)
        return false;
    kernel.size = record->size;
    if (kernel.size == 0) {
        kernel.coefficients = nullptr;
        return true;
    }
    const CoreArray* storage = record->coefficients;
    if (storage == nullptr || storage->data == nullptr)
        return false;
    // The product is taken in size_t. A 3x3 kernel needs at least 9 stored floats, so 2x4 storage
    // (8) is rejected while 3x4 (12) is accepted.
    const auto available = static_cast<std::size_t>(storage->width) * storage->height;
    if (available < static_cast<std::size_t>(kernel.size) * kernel.size)
        return false;
    kernel.coefficients = storage->data;
    return true;
}

bool stringOperand(const CoreOperand& operand, const char*& text, int32_t& index)
{
    if (operand.type != OPERAND_STRING || operand.value.index < 0 ||
        static_cast<std::size_t>(operand.value.index) >= gCore.strings.size())
        return false;
    index = operand.value.index;
    text = gCore.strings[static_cast<std::size_t>(index)];
    return true;
}

bool compareOperands(const CoreOperand& left, const CoreOperand& equality, const CoreOperand& right,
                     bool& result)
{
    float a = 0.0f;
    float b = 0.0f;
    // Both sides are read before the comparison tag is checked; an unreadable side or a wrong tag
    // returns false and leaves result unchanged.
    if (!readScalar(left, a) || !readScalar(right, b) || equality.type != OPERAND_EQUALITY)
        return false;
    switch (equality.value.index) {
    case EQUALITY_EQUAL: result = a == b; return true;
    case EQUALITY_NOT_EQUAL: result = a != b; return true;
    case EQUALITY_GREATER_EQUAL: result = a >= b; return true;
    case EQUALITY_LESS_EQUAL: result = a <= b; return true;
    case EQUALITY_GREATER: result = a > b; return true;
    case EQUALITY_LESS: result = a < b; return true;
    default: return false;
    }
}

bool indexFromScalar(float value, std::size_t count, std::size_t& index)
{
    // Compared in double so that large counts stay exact.
    const double wide = value;
    // Written as a negated range test so that NaN fails it. -0.5 passes and truncates to 0, -1.0
    // fails, count itself fails, and 2.9 with count 3 gives 2.
    if (!(wide > -1.0 && wide < static_cast<double>(count)))
        return false;
    index = static_cast<std::size_t>(std::trunc(wide));
    return true;
}

int32_t saturatingInt(float value)
{
    if (std::isnan(value))
        return 0;
    // Truncated in double, where both int32 bounds are exact; infinities saturate through the two
    // tests below.
    const double wide = std::trunc(static_cast<double>(value));
    if (wide >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    if (wide <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    return static_cast<int32_t>(wide);
}

} // namespace refcore
