// Resolution of operands against the linked records. Every helper answers
// false (or null) for an operand of the wrong type or an index beyond what was
// linked, which the caller turns into a missing resource.
#ifndef OLVEN_REFCORE_OPERANDS_H
#define OLVEN_REFCORE_OPERANDS_H

#include "OlvenCore.h"

#include <cstddef>
#include <cstdint>

namespace refcore {

// A register whose contents may be read and written: `data` holds
// width x height floats.
struct RegisterView {
    CoreRegister* record = nullptr;
    int32_t index = 0;
    float* data = nullptr;
    std::size_t width = 0;
    std::size_t height = 0;

    std::size_t size() const { return width * height; }
    bool sameShape(const RegisterView& other) const { return width == other.width && height == other.height; }
};

struct KernelView {
    const float* coefficients = nullptr; // size x size, row-major
    int size = 0;
};

bool readScalar(const CoreOperand& operand, float& value);
CoreVariable* variableOperand(const CoreOperand& operand);
CoreRegister* registerRecord(const CoreOperand& operand);
bool registerOperand(const CoreOperand& operand, RegisterView& view);
bool kernelOperand(const CoreOperand& operand, KernelView& kernel);
bool stringOperand(const CoreOperand& operand, const char*& text, int32_t& index);
bool compareOperands(const CoreOperand& left, const CoreOperand& equality, const CoreOperand& right,
                     bool& result);

// An index into a table of `count` entries, from a scalar truncated toward
// zero; false for NaN, infinities and anything outside 0..count-1.
bool indexFromScalar(float value, std::size_t count, std::size_t& index);

// Truncated toward zero and saturated to int32; NaN gives 0.
int32_t saturatingInt(float value);

} // namespace refcore

#endif
