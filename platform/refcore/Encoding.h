// The encoded form of one instruction: what CreateSoftwareICW writes into the
// binary code block and what Simulate reads back. Every encoded instruction
// has the same fixed size, so instruction i sits at i x kEncodedStride.
#ifndef OLVEN_REFCORE_ENCODING_H
#define OLVEN_REFCORE_ENCODING_H

#include "OlvenCore.h"

#include <cstddef>
#include <cstdint>

namespace refcore {

// Opcode 0 is the instruction whose name this core does not know; the others
// follow the instruction table. The numbers are part of the .olven format, so
// new instructions go at the end.
enum class Opcode : int32_t {
    Unknown = 0,
    Load, Add, Sub, Multiply, Divide, Convolve, Sum, Get, Set,
    Jump, If, Else, Endif, End, Breakpoint, StartMacro, EndMacro,
    Refresh, Show, Redraw, Tile, NumericX, NumericY, NumericView,
    Tick, Tock, Slider, SetSlider, Version, Check, Message,
    Colour, Mono, Module,
    Count
};

// Layout (little-endian int32 fields): magic, opcode, address, reserved 0,
// then eight operands of {type, value bits}.
constexpr uint32_t kEncodingMagic = 0x3152434FU; // "OCR1"
constexpr std::size_t kEncodedStride = 16 + CORE_OPERAND_COUNT * 8;
static_assert(kEncodedStride <= CORE_ENCODE_BUFFER_SIZE, "an encoding fits the compiler's buffer");

struct DecodedInstruction {
    Opcode opcode = Opcode::Unknown;
    int32_t address = 0;
    CoreOperand operands[CORE_OPERAND_COUNT] = {};
};

Opcode opcodeForName(const char* name);

void encodeInstruction(const CoreInstruction& instruction, uint8_t* output);

enum class DecodeResult {
    Ok,
    BadContent,   // the address is readable, the rest is not
    Unreadable    // not even the address can be trusted
};

// Checks every field; on BadContent `decoded.address` is still valid.
DecodeResult decodeInstruction(const uint8_t* bytes, DecodedInstruction& decoded);

} // namespace refcore

#endif
