#include "DescriptionText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "DescriptionWriter.h"

namespace {

const std::string_view kTypeWords[] = {"NONE",    "NUMBER", "REGISTER", "KERNEL", "VARIABLE",
                                  "LINKMAP", "LABEL",  "EQUALITY", "STRING"};

constexpr size_t kPieceSize = 1 << 18;

// The text being made and where each finished piece goes.
class cPieces {
public:
    explicit cPieces(const DescriptionPieceSink& sink) : sink_(sink) { text.reserve(kPieceSize + 4096); }
    std::string text;

    // Called after each whole line, so a piece never ends inside a line it
    // could still grow.
    void LineDone()
    {
        if (text.size() >= kPieceSize) Hand();
    }
    void Finish()
    {
        if (!text.empty()) Hand();
    }

private:
    void Hand()
    {
        sink_(text);
        text.clear();
    }
    const DescriptionPieceSink& sink_;
};

// Room for the widest "%d" of a long long, and for the widest "%f" of a
// double (317 bytes).
constexpr size_t kIntegerRoom = 24;
constexpr size_t kFixedRoom = 400;

// The Put functions write at `at`, which has the room named above, and
// return the end of what they wrote.

// "%d"
char* PutInteger(char* at, long long value)
{
    return std::to_chars(at, at + kIntegerRoom, value).ptr;
}

char* PutText(char* at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// "%f": six decimals and "." (the compiler never changes the C locale).
// Whole numbers, by far the most common, skip the C library's general
// conversion: their "%f" form is the integer's digits and ".000000".
char* PutFixed(char* at, double value)
{
    const bool negativeZero = value == 0.0 && std::signbit(value);
    if (std::fabs(value) < 1e15 && value == std::floor(value) && !negativeZero)
        return PutText(PutInteger(at, static_cast<long long>(value)), ".000000");
    const int length = std::snprintf(at, kFixedRoom, "%f", value);
    return at + std::max(length, 0);
}

void AppendInteger(std::string& out, long long value)
{
    char digits[kIntegerRoom];
    out.append(digits, PutInteger(digits, value));
}

void AppendFixed(std::string& out, double value)
{
    char text[kFixedRoom];
    out.append(text, PutFixed(text, value));
}

// Room for an operand's type text: a type word, or "TYPE" and a number.
constexpr size_t kTypeRoom = 4 + kIntegerRoom;

char* PutOperandType(char* at, int32_t type)
{
    // Only the compiler's own types occur; anything else is shown by number
    // rather than read past the table.
    if (type >= NONE && type <= STRING) return PutText(at, kTypeWords[type]);
    return PutInteger(PutText(at, "TYPE"), type);
}

char* PutOperandValue(char* at, const cOperand& operand)
{
    switch (operand.type) {
    case NONE: *at = '0'; return at + 1;
    case NUMBER: return PutFixed(at, operand.value.number);
    case EQUALITY:
        if (operand.value.index >= 0 && operand.value.index < kComparisonCount)
            return PutText(at, kComparisonTexts[operand.value.index]);
        return PutInteger(at, operand.value.index);
    default: return PutInteger(at, operand.value.index);
    }
}

// Each line is made in one buffer and appended whole; only the name, of
// any length, is appended apart.
void AppendInstruction(std::string& out, const cInstruction& instruction)
{
    char text[2 * (kIntegerRoom + 1) + 1 + CORE_OPERAND_COUNT * (kTypeRoom + kFixedRoom + 2) + 1];
    char* at = PutInteger(text, instruction.address);
    *at++ = ' ';
    at = PutInteger(at, instruction.line);
    *at++ = ' ';
    out.append(text, at);
    if (instruction.name) out += instruction.name;

    at = text;
    *at++ = ' ';
    for (const cOperand& operand : instruction.operands) {
        at = PutOperandType(at, operand.type);
        *at++ = ' ';
        at = PutOperandValue(at, operand);
        *at++ = ' ';
    }
    *at++ = '\n';
    out.append(text, at);
}

void AppendUserScriptLine(std::string& out, const cSourceLine& line)
{
    if (line.directive) out += 'P';
    if (line.macroCall) out += 'M';
    if (line.comment) out += 'C';
    if (line.label) out += 'L';
    if (line.code) out += 'x';
    if (line.blank) out += 'B';
    out.append(static_cast<size_t>(std::max(line.depth, 0)), '>');
    out += '|';
    out += line.text;
    out += '\n';
}

// The keyword line and the count line of a list section.
void SectionHead(std::string& out, const char* keyword, size_t count)
{
    out += keyword;
    out += '\n';
    AppendInteger(out, static_cast<long long>(count));
    out += '\n';
}

void ValueSection(std::string& out, const char* keyword, const std::string& value)
{
    out += keyword;
    out += '\n';
    out += value;
    out += '\n';
}

// `names`: a list of texts, such as the string table or a list of strings.
template <typename Names>
void NameSection(cPieces& pieces, const char* keyword, const Names& names)
{
    SectionHead(pieces.text, keyword, names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        pieces.text += names[i];
        pieces.text += '\n';
        pieces.LineDone();
    }
}

void VariablesSection(cPieces& pieces)
{
    SectionHead(pieces.text, "VARIABLES", static_cast<size_t>(gVariables.size()));
    for (const cVariableEntry& variable : gVariables) {
        pieces.text += variable.name;
        pieces.text += '\n';
        pieces.LineDone();
    }
}

void SlidersSection(cPieces& pieces)
{
    std::string& out = pieces.text;
    SectionHead(out, "SLIDERS", gSliders.size());
    for (const cSliderDef& slider : gSliders) {
        out += slider.name;
        for (int32_t value : {slider.min, slider.max, slider.value}) {
            out += ',';
            AppendInteger(out, value);
        }
        out += '\n';
        pieces.LineDone();
    }
}

void RegistersSection(cPieces& pieces)
{
    std::string& out = pieces.text;
    SectionHead(out, "REGISTERS", gRegisters.size());
    for (const cRegisterDef& reg : gRegisters) {
        out += reg.name;
        out += ',';
        AppendInteger(out, reg.width);
        out += ',';
        AppendInteger(out, reg.height);
        out += '\n';
        pieces.LineDone();
    }
}

void KernelsSection(cPieces& pieces)
{
    std::string& out = pieces.text;
    SectionHead(out, "KERNELS", gKernels.size());
    for (const cKernelDef& kernel : gKernels) {
        out += kernel.name;
        out += ',';
        AppendInteger(out, kernel.size);
        out += ',';
        // N x N values; the record holds no more than its 121.
        const long long wanted = static_cast<long long>(kernel.size) * kernel.size;
        const long long values = std::min<long long>(wanted, kMaxKernelValues);
        for (long long i = 0; i < values; ++i) {
            AppendFixed(out, kernel.values[static_cast<size_t>(i)]);
            out += ',';
        }
        out += '\n';
        pieces.LineDone();
    }
}

void UserScriptSection(cPieces& pieces, const cObjectCode& objectCode)
{
    SectionHead(pieces.text, "USER-SCRIPT", static_cast<size_t>(objectCode.listedLines));
    for (const cSourceLine& line : gSourceLines) {
        if (!line.listed) continue;
        AppendUserScriptLine(pieces.text, line);
        pieces.LineDone();
    }
}

void ObjectCodeSection(cPieces& pieces, const cObjectCode& objectCode)
{
    SectionHead(pieces.text, "OBJECT-CODE", objectCode.instructions.size());
    for (size_t i = 0; i < objectCode.instructions.size(); ++i) {
        AppendInstruction(pieces.text, objectCode.instructions[i]);
        pieces.LineDone();
    }
}

} // namespace

std::string UserScriptLine(const cSourceLine& line)
{
    std::string text;
    AppendUserScriptLine(text, line);
    return text;
}

std::string InstructionToText(const cInstruction& instruction)
{
    std::string text;
    AppendInstruction(text, instruction);
    return text;
}

void WriteDescriptionText(const cObjectCode& objectCode, const DescriptionPieceSink& sink)
{
    cPieces pieces(sink);
    std::string& out = pieces.text;
    out += "OLVEN Simulation Description Version 3.0\nDO NOT ALTER THIS FILE!!!\n\n";
    ValueSection(out, "CORE", gCoreName);
    ValueSection(out, "DEBUG-INFO", std::to_string(bDebugInfo));
    ValueSection(out, "PALETTE", std::to_string(gPalette));
    NameSection(pieces, "STRINGS", gStrings);
    VariablesSection(pieces);
    NameSection(pieces, "MODULES", gModules);
    SlidersSection(pieces);
    RegistersSection(pieces);
    KernelsSection(pieces);
    NameSection(pieces, "LINKMAPS", gLinkmaps);
    UserScriptSection(pieces, objectCode);
    ObjectCodeSection(pieces, objectCode);
    out += "BINARY-CODE\n";
    pieces.Finish();
}

std::string DescriptionText(const cObjectCode& objectCode)
{
    std::string whole;
    WriteDescriptionText(objectCode, [&whole](const std::string& piece) { whole += piece; });
    return whole;
}
