#include "DescriptionText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "DescriptionWriter.h"

namespace {

const char* const kTypeWords[] = {"NONE",    "NUMBER", "REGISTER", "KERNEL", "VARIABLE",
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

// "%d"
void AppendInteger(std::string& out, long long value)
{
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end.ptr);
}

// "%f": six decimals and "." (the compiler never changes the C locale).
// Whole numbers, by far the most common, skip the C library's general
// conversion: their "%f" form is the integer's digits and ".000000".
void AppendFixed(std::string& out, double value)
{
    const bool negativeZero = value == 0.0 && std::signbit(value);
    if (std::fabs(value) < 1e15 && value == std::floor(value) && !negativeZero) {
        AppendInteger(out, static_cast<long long>(value));
        out += ".000000";
        return;
    }
    char text[400];  // the widest double printed with "%f" needs 317 bytes
    const int length = std::snprintf(text, sizeof text, "%f", value);
    out.append(text, static_cast<size_t>(std::max(length, 0)));
}

void AppendOperandValue(std::string& out, const cOperand& operand)
{
    switch (operand.type) {
    case NONE: out += '0'; return;
    case NUMBER: AppendFixed(out, operand.value.number); return;
    case EQUALITY:
        if (operand.value.index >= 0 && operand.value.index < kComparisonCount) {
            out += kComparisonTexts[operand.value.index];
            return;
        }
        AppendInteger(out, operand.value.index);
        return;
    default: AppendInteger(out, operand.value.index); return;
    }
}

void AppendInstruction(std::string& out, const cInstruction& instruction)
{
    AppendInteger(out, instruction.address);
    out += ' ';
    AppendInteger(out, instruction.line);
    out += ' ';
    if (instruction.name) out += instruction.name;
    out += ' ';
    for (const cOperand& operand : instruction.operands) {
        // Only the compiler's own types occur; anything else is shown by
        // number rather than read past the table.
        if (operand.type >= NONE && operand.type <= STRING) {
            out += kTypeWords[operand.type];
        } else {
            out += "TYPE";
            AppendInteger(out, operand.type);
        }
        out += ' ';
        AppendOperandValue(out, operand);
        out += ' ';
    }
    out += '\n';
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

void NameSection(cPieces& pieces, const char* keyword, const std::vector<std::string>& names)
{
    SectionHead(pieces.text, keyword, names.size());
    for (const std::string& name : names) {
        pieces.text += name;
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
