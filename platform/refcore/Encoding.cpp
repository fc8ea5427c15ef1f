/*
 * Converts between a CoreInstruction and its fixed-size byte form. encodeInstruction writes a
 * magic word, the opcode looked up by name, the address, a zero reserved word, and then each
 * operand's type and raw value bits. decodeInstruction reads the same offsets back and checks each
 * field. Every field is copied with memcpy in the host's byte order, so a buffer needs no
 * particular alignment. The name table must stay in the Opcode enum's order.
 */
#include "Encoding.h"

#include <climits>
#include <cstring>

namespace refcore {
namespace {

// Indexed by opcode; the names a script uses.
constexpr const char* kOpcodeNames[] = {
    "",
    "load", "add", "sub", "multiply", "divide", "convolve", "sum", "get", "set",
    "jump", "if", "else", "endif", "end", "breakpoint", "start_macro", "end_macro",
    "refresh", "show", "redraw", "tile", "numeric_x", "numeric_y", "numeric_view",
    "tick", "tock", "slider", "set_slider", "version", "check", "message",
    "colour", "mono", "module",
};
// Only the count is checked; a name placed out of order would still compile and map to the wrong
// opcode.
static_assert(sizeof(kOpcodeNames) / sizeof(kOpcodeNames[0]) == static_cast<std::size_t>(Opcode::Count),
              "one name per opcode");

void putInt(uint8_t* output, std::size_t offset, int32_t value)
{
    std::memcpy(output + offset, &value, sizeof value);
}

int32_t getInt(const uint8_t* bytes, std::size_t offset)
{
    int32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Each field is four bytes; operand i starts at 16 + 8 x i with its type first, so operand 2 has
// its type at 32 and its value at 36.
constexpr std::size_t kMagicOffset = 0;
constexpr std::size_t kOpcodeOffset = 4;
constexpr std::size_t kAddressOffset = 8;
constexpr std::size_t kReservedOffset = 12;
constexpr std::size_t kOperandsOffset = 16;

} // namespace

Opcode opcodeForName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return Opcode::Unknown;
    // The search starts at 1, so the empty name at index 0 never matches; a name found nowhere
    // encodes as opcode 0, which executes as a missing resource.
    for (int32_t code = 1; code < static_cast<int32_t>(Opcode::Count); ++code) {
        if (std::strcmp(kOpcodeNames[code], name) == 0)
            return static_cast<Opcode>(code);
    }
    return Opcode::Unknown;
}

// `output` must have room for kEncodedStride bytes. Every operand slot is written, unused ones
// included, and the value is stored through its integer member, so a number's bits pass through
// unchanged.
void encodeInstruction(const CoreInstruction& instruction, uint8_t* output)
{
    putInt(output, kMagicOffset, static_cast<int32_t>(kEncodingMagic));
    putInt(output, kOpcodeOffset, static_cast<int32_t>(opcodeForName(instruction.name)));
    putInt(output, kAddressOffset, instruction.address);
    putInt(output, kReservedOffset, 0);
    for (int i = 0; i < CORE_OPERAND_COUNT; ++i) {
        const CoreOperand& operand = instruction.operands[i];
        putInt(output, kOperandsOffset + 8 * i, operand.type);
        putInt(output, kOperandsOffset + 8 * i + 4, operand.value.index);
    }
}

DecodeResult decodeInstruction(const uint8_t* bytes, DecodedInstruction& decoded)
{
    if (bytes == nullptr)
        return DecodeResult::Unreadable;
    // The address is checked before anything else, so that any later failure can still report
    // where execution continues.
    const int32_t address = getInt(bytes, kAddressOffset);
    // The next index is address + 1, which must stay representable.
    if (static_cast<uint32_t>(getInt(bytes, kMagicOffset)) != kEncodingMagic || address < 0 ||
        address == INT32_MAX)
        return DecodeResult::Unreadable;
    decoded.address = address;

    const int32_t opcode = getInt(bytes, kOpcodeOffset);
    // A non-zero reserved word is treated as damaged content.
    if (opcode < 0 || opcode >= static_cast<int32_t>(Opcode::Count) || getInt(bytes, kReservedOffset) != 0)
        return DecodeResult::BadContent;
    decoded.opcode = static_cast<Opcode>(opcode);
    for (int i = 0; i < CORE_OPERAND_COUNT; ++i) {
        CoreOperand& operand = decoded.operands[i];
        operand.type = getInt(bytes, kOperandsOffset + 8 * i);
        operand.value.index = getInt(bytes, kOperandsOffset + 8 * i + 4);
        // Operands before the failing one are already filled in; the caller uses only the address
        // on BadContent.
        if (operand.type < OPERAND_NONE || operand.type > OPERAND_STRING)
            return DecodeResult::BadContent;
    }
    return DecodeResult::Ok;
}

} // namespace refcore
