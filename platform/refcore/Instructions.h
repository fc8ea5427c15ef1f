// The instruction handlers. Each carries out one decoded instruction and
// answers false when an operand is a missing resource, in which case it has
// changed nothing. `next` arrives as the address + 1 and a handler that
// transfers control changes it.
#ifndef OLVEN_REFCORE_INSTRUCTIONS_H
#define OLVEN_REFCORE_INSTRUCTIONS_H

#include "Encoding.h"

#include <cstdint>

namespace refcore {

using InstructionHandler = bool (*)(const DecodedInstruction& instruction, int32_t& next);

// Register and variable arithmetic (ArithmeticInstructions.cpp).
bool executeLoad(const DecodedInstruction& instruction, int32_t& next);
bool executeAdd(const DecodedInstruction& instruction, int32_t& next);
bool executeSub(const DecodedInstruction& instruction, int32_t& next);
bool executeMultiply(const DecodedInstruction& instruction, int32_t& next);
bool executeDivide(const DecodedInstruction& instruction, int32_t& next);
bool executeConvolve(const DecodedInstruction& instruction, int32_t& next);
bool executeSum(const DecodedInstruction& instruction, int32_t& next);
bool executeGet(const DecodedInstruction& instruction, int32_t& next);
bool executeSet(const DecodedInstruction& instruction, int32_t& next);

// Program flow (FlowInstructions.cpp).
bool executeJump(const DecodedInstruction& instruction, int32_t& next);
bool executeIf(const DecodedInstruction& instruction, int32_t& next);
bool executeElse(const DecodedInstruction& instruction, int32_t& next);
bool executeEndif(const DecodedInstruction& instruction, int32_t& next);
bool executeEnd(const DecodedInstruction& instruction, int32_t& next);
bool executeBreakpoint(const DecodedInstruction& instruction, int32_t& next);
bool executeStartMacro(const DecodedInstruction& instruction, int32_t& next);
bool executeEndMacro(const DecodedInstruction& instruction, int32_t& next);
// Passes over one instruction of a block that a false `if` or an `else` skips.
void passOverSkipped(Opcode opcode);

// Requests to the simulator's display (DisplayInstructions.cpp).
bool executeRefresh(const DecodedInstruction& instruction, int32_t& next);
bool executeShow(const DecodedInstruction& instruction, int32_t& next);
bool executeRedraw(const DecodedInstruction& instruction, int32_t& next);
bool executeTile(const DecodedInstruction& instruction, int32_t& next);
bool executeNumericX(const DecodedInstruction& instruction, int32_t& next);
bool executeNumericY(const DecodedInstruction& instruction, int32_t& next);
bool executeNumericView(const DecodedInstruction& instruction, int32_t& next);
bool executeColour(const DecodedInstruction& instruction, int32_t& next);
bool executeMono(const DecodedInstruction& instruction, int32_t& next);

// Timing, sliders, checks and messages (RequestInstructions.cpp).
bool executeTick(const DecodedInstruction& instruction, int32_t& next);
bool executeTock(const DecodedInstruction& instruction, int32_t& next);
bool executeSlider(const DecodedInstruction& instruction, int32_t& next);
bool executeSetSlider(const DecodedInstruction& instruction, int32_t& next);
bool executeVersion(const DecodedInstruction& instruction, int32_t& next);
bool executeCheck(const DecodedInstruction& instruction, int32_t& next);
bool executeMessage(const DecodedInstruction& instruction, int32_t& next);

// Calls into the linked modules (Modules.cpp).
bool executeModule(const DecodedInstruction& instruction, int32_t& next);

} // namespace refcore

#endif
