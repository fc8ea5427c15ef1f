/*
 * Executes the request instructions, which all share one executor signature. A false return
 * reports an operand that did not resolve, while a true return may still raise an interrupt for
 * the simulator. tick and tock share gCore.tickTime, so tock measures from the most recent tick.
 * The slider pair reads and writes through gCore.io, bounded by CORE_SLIDER_COUNT.
 */
#include "CoreState.h"
#include "Instructions.h"
#include "Operands.h"

#include <cstdio>

namespace refcore {
namespace {

// The log that `tock` appends to, in the current directory.
constexpr const char* kPerformanceLog = "performance.txt";

void appendPerformanceLine(int32_t address, long long milliseconds)
{
    // Opened in append mode and closed again on each call, so every tock adds one line and no file
    // stays open between instructions.
    std::FILE* log = std::fopen(kPerformanceLog, "a");
    if (log == nullptr)
        return; // the measurement still reaches the simulator
    std::fprintf(log, "Tick-tock block ending at instruction %d executed in approximately %lld ms\n", address,
                 milliseconds);
    std::fclose(log);
}

bool sliderIndex(const CoreOperand& operand, std::size_t& index)
{
    float value = 0.0f;
    // Fails when no IO block is connected, before the operand is read; a value of 2.7 selects
    // slider 2.
    return gCore.io != nullptr && readScalar(operand, value) && indexFromScalar(value, CORE_SLIDER_COUNT, index);
}

} // namespace

bool executeTick(const DecodedInstruction&, int32_t&)
{
    gCore.tickTime = std::chrono::steady_clock::now();
    return true;
}

bool executeTock(const DecodedInstruction& instruction, int32_t&)
{
    const auto elapsed = std::chrono::steady_clock::now() - gCore.tickTime;
    const long long milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    appendPerformanceLine(instruction.address, milliseconds);
    raiseInterrupt(PerformanceReport, milliseconds);
    return true;
}

bool executeSlider(const DecodedInstruction& instruction, int32_t&)
{
    CoreVariable* result = variableOperand(instruction.operands[0]);
    std::size_t index = 0;
    if (result == nullptr || !sliderIndex(instruction.operands[1], index))
        return false;
    result->value = gCore.io->value[index];
    return true;
}

bool executeSetSlider(const DecodedInstruction& instruction, int32_t&)
{
    std::size_t index = 0;
    float value = 0.0f;
    if (!sliderIndex(instruction.operands[0], index) || !readScalar(instruction.operands[1], value))
        return false;
    gCore.io->value[index] = value;
    // The interrupt's data is the slider index, raised after the new value is stored.
    raiseInterrupt(SetSlider, static_cast<int64_t>(index));
    return true;
}

bool executeVersion(const DecodedInstruction& instruction, int32_t&)
{
    float required = 0.0f;
    if (!readScalar(instruction.operands[0], required))
        return false;
    // Only a required version above kCoreVersion interrupts; an equal one passes, and the
    // instruction succeeds either way.
    if (required > kCoreVersion)
        raiseInterrupt(VersionTooOld, 0);
    return true;
}

bool executeCheck(const DecodedInstruction& instruction, int32_t&)
{
    bool holds = false;
    if (!compareOperands(instruction.operands[0], instruction.operands[1], instruction.operands[2], holds))
        return false;
    // A comparison that does not hold is not an operand error: the instruction returns true and
    // the interrupt does the reporting.
    if (!holds)
        raiseInterrupt(VariableCheckFailed, 0);
    return true;
}

bool executeMessage(const DecodedInstruction& instruction, int32_t&)
{
    const char* text = nullptr;
    int32_t index = 0;
    if (!stringOperand(instruction.operands[0], text, index))
        return false;
    // The interrupt data is the string's index, not its text.
    raiseInterrupt(ShowMessage, index);
    return true;
}

} // namespace refcore
