// Instruction operands as the compiler fills them in, for the tests and the
// benchmarks that encode instructions for the core.
#ifndef OLVEN_TESTS_REFCORE_COREOPERANDS_H
#define OLVEN_TESTS_REFCORE_COREOPERANDS_H

#include "RefCoreApi.h"

#include <cstdint>

namespace refcore_test {

CoreOperand number(float value);
CoreOperand variable(int32_t index);
CoreOperand reg(int32_t index);
CoreOperand kernel(int32_t index);
CoreOperand label(int32_t address);
CoreOperand equality(int32_t code);
CoreOperand string(int32_t index);
CoreOperand typed(int32_t type, int32_t index);

} // namespace refcore_test

#endif
