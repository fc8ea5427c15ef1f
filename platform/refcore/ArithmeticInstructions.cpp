/*
 * Carries out the element-wise arithmetic, load, convolve, sum, get and set instructions on
 * registers and variables. Each instruction reads its operands through registerOperand,
 * readScalar, variableOperand or kernelOperand, and returns false as soon as one cannot be read.
 * Once the operands are read, it returns true, even after raising RegisterSizeError for mismatched
 * shapes, in which case nothing is written. Register results are computed by the array helpers at
 * gCore.simdLevel, and the destination's record is then marked dirty; scalar results go into a
 * CoreVariable.
 */
#include "ArrayLoops.h"
#include "Convolution.h"
#include "CoreState.h"
#include "Instructions.h"
#include "Operands.h"

namespace refcore {
namespace {

// A source of an element-wise instruction: a whole register or one scalar.
struct Source {
    bool isRegister = false;
    RegisterView view;
    float value = 0.0f;
};

// A register operand fills the view; any other operand type is read as a single scalar. The result
// is false when that read fails.
bool readSource(const CoreOperand& operand, Source& source)
{
    if (operand.type == OPERAND_REGISTER) {
        source.isRegister = true;
        return registerOperand(operand, source.view);
    }
    return readScalar(operand, source.value);
}

// A scalar source fits any destination and is spread over every element; a register source must
// have the destination's exact shape.
bool fitsDestination(const RegisterView& destination, const Source& source)
{
    return !source.isRegister || destination.sameShape(source.view);
}

void reportSizeMismatch()
{
    // Callers return true after this, so the instruction counts as carried out while writing
    // nothing.
    raiseInterrupt(RegisterSizeError, 0);
}

void markDirty(const RegisterView& view)
{
    // The flag is set on the register's record, not on the view, so it stays after the view goes
    // out of scope.
    view.record->dirty = true;
}

// (S-var, S, S) or (R, R or S, R or S).
bool executeElementWise(BinaryOp op, const DecodedInstruction& instruction)
{
    const CoreOperand* operands = instruction.operands;
    // With a variable destination, both sources are read as scalars and combined once.
    if (operands[0].type == OPERAND_VARIABLE) {
        CoreVariable* result = variableOperand(operands[0]);
        float a = 0.0f;
        float b = 0.0f;
        if (result == nullptr || !readScalar(operands[1], a) || !readScalar(operands[2], b))
            return false;
        result->value = applyScalars(op, a, b);
        return true;
    }

    RegisterView destination;
    Source a;
    Source b;
    if (!registerOperand(operands[0], destination) || !readSource(operands[1], a) || !readSource(operands[2], b))
        return false;
    // Both sources are checked before anything is written, so a mismatch leaves the destination as
    // it was.
    if (!fitsDestination(destination, a) || !fitsDestination(destination, b)) {
        reportSizeMismatch();
        return true;
    }
    // The count is taken from the destination alone; the shape check above makes it valid for
    // register sources too.
    const std::size_t n = destination.size();
    const SimdLevel level = gCore.simdLevel;
    // For example, Add with a register and the scalar 2 goes to applyArrayScalar, while Add with
    // scalars 3 and 4 fills every element with 7.
    if (a.isRegister && b.isRegister)
        applyArrays(level, op, destination.data, a.view.data, b.view.data, n);
    else if (a.isRegister)
        applyArrayScalar(level, op, destination.data, a.view.data, b.value, n);
    else if (b.isRegister)
        applyScalarArray(level, op, destination.data, a.value, b.view.data, n);
    else
        fillArray(destination.data, applyScalars(op, a.value, b.value), n);
    markDirty(destination);
    return true;
}

} // namespace

bool executeLoad(const DecodedInstruction& instruction, int32_t&)
{
    const CoreOperand* operands = instruction.operands;
    // A variable takes one scalar; a register is either copied from a register of the same shape
    // or filled with a scalar.
    if (operands[0].type == OPERAND_VARIABLE) {
        CoreVariable* result = variableOperand(operands[0]);
        float value = 0.0f;
        if (result == nullptr || !readScalar(operands[1], value))
            return false;
        result->value = value;
        return true;
    }

    RegisterView destination;
    Source source;
    if (!registerOperand(operands[0], destination) || !readSource(operands[1], source))
        return false;
    if (!fitsDestination(destination, source)) {
        reportSizeMismatch();
        return true;
    }
    if (source.isRegister)
        copyArray(destination.data, source.view.data, destination.size());
    else
        fillArray(destination.data, source.value, destination.size());
    markDirty(destination);
    return true;
}

bool executeAdd(const DecodedInstruction& instruction, int32_t&)
{
    return executeElementWise(BinaryOp::Add, instruction);
}

bool executeSub(const DecodedInstruction& instruction, int32_t&)
{
    return executeElementWise(BinaryOp::Sub, instruction);
}

bool executeMultiply(const DecodedInstruction& instruction, int32_t&)
{
    return executeElementWise(BinaryOp::Multiply, instruction);
}

bool executeDivide(const DecodedInstruction& instruction, int32_t&)
{
    return executeElementWise(BinaryOp::Divide, instruction);
}

bool executeConvolve(const DecodedInstruction& instruction, int32_t&)
{
    const CoreOperand* operands = instruction.operands;
    RegisterView destination;
    RegisterView source;
    KernelView kernel;
    if (!registerOperand(operands[0], destination) || !registerOperand(operands[1], source) ||
        !kernelOperand(operands[2], kernel))
        return false;
    // Only the shapes of the two registers are compared here; the kernel's size is passed on
    // unchecked.
    if (!destination.sameShape(source)) {
        reportSizeMismatch();
        return true;
    }
    // gCore.scratch serves as the convolution's working memory, so it is shared by every convolve
    // instruction.
    convolve(gCore.simdLevel, destination.data, source.data, destination.width, destination.height,
             kernel.coefficients, kernel.size, gCore.scratch);
    markDirty(destination);
    return true;
}

bool executeSum(const DecodedInstruction& instruction, int32_t&)
{
    CoreVariable* result = variableOperand(instruction.operands[0]);
    RegisterView source;
    if (result == nullptr || !registerOperand(instruction.operands[1], source))
        return false;
    // The sum is narrowed to float when it is stored in the variable.
    result->value = static_cast<float>(sumArray(gCore.simdLevel, source.data, source.size()));
    return true;
}

bool executeGet(const DecodedInstruction& instruction, int32_t&)
{
    const CoreOperand* operands = instruction.operands;
    CoreVariable* result = variableOperand(operands[0]);
    RegisterView source;
    float x = 0.0f;
    float y = 0.0f;
    if (result == nullptr || !registerOperand(operands[1], source) || !readScalar(operands[2], x) ||
        !readScalar(operands[3], y))
        return false;
    std::size_t column = 0;
    std::size_t row = 0;
    // Both coordinates must map to an index as indexFromScalar judges them; otherwise the result
    // is 0 and no interrupt is raised.
    const bool inside = indexFromScalar(x, source.width, column) && indexFromScalar(y, source.height, row);
    // The layout is row-major: with width 4, x 1 and y 2 read element 2*4+1 = 9.
    result->value = inside ? source.data[row * source.width + column] : 0.0f;
    return true;
}

bool executeSet(const DecodedInstruction& instruction, int32_t&)
{
    const CoreOperand* operands = instruction.operands;
    RegisterView destination;
    float x = 0.0f;
    float y = 0.0f;
    float value = 0.0f;
    if (!registerOperand(operands[0], destination) || !readScalar(operands[1], x) || !readScalar(operands[2], y) ||
        !readScalar(operands[3], value))
        return false;
    std::size_t column = 0;
    std::size_t row = 0;
    // A write outside the register is ignored silently, and the register is not marked dirty.
    if (indexFromScalar(x, destination.width, column) && indexFromScalar(y, destination.height, row)) {
        destination.data[row * destination.width + column] = value;
        markDirty(destination);
    }
    return true;
}

} // namespace refcore
