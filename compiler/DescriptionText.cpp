#include "DescriptionText.h"

#include <algorithm>
#include <cstdio>

#include "DescriptionWriter.h"

namespace {

const char* const kTypeWords[] = {"NONE",    "NUMBER", "REGISTER", "KERNEL", "VARIABLE",
                                  "LINKMAP", "LABEL",  "EQUALITY", "STRING"};

// "%f": six decimals and "." (the compiler never changes the C locale).
std::string Fixed(double value)
{
    char text[400];  // the widest double printed with "%f" needs 317 bytes
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string OperandValueText(const cOperand& operand)
{
    switch (operand.type) {
    case NONE: return "0";
    case NUMBER: return Fixed(operand.value.number);
    case EQUALITY:
        if (operand.value.index >= 0 && operand.value.index < kComparisonCount)
            return kComparisonTexts[operand.value.index];
        return std::to_string(operand.value.index);
    default: return std::to_string(operand.value.index);
    }
}

// The keyword line and the count line of a list section.
void SectionHead(std::string& out, const char* keyword, size_t count)
{
    out += keyword;
    out += '\n';
    out += std::to_string(count);
    out += '\n';
}

void ValueSection(std::string& out, const char* keyword, const std::string& value)
{
    out += keyword;
    out += '\n';
    out += value;
    out += '\n';
}

void NameSection(std::string& out, const char* keyword, const std::vector<std::string>& names)
{
    SectionHead(out, keyword, names.size());
    for (const std::string& name : names) out += name + '\n';
}

void VariablesSection(std::string& out)
{
    SectionHead(out, "VARIABLES", static_cast<size_t>(gVariables.size()));
    for (const cVariableEntry& variable : gVariables) out += variable.name + '\n';
}

void SlidersSection(std::string& out)
{
    SectionHead(out, "SLIDERS", gSliders.size());
    for (const cSliderDef& slider : gSliders)
        out += slider.name + ',' + std::to_string(slider.min) + ',' + std::to_string(slider.max) + ',' +
               std::to_string(slider.value) + '\n';
}

void RegistersSection(std::string& out)
{
    SectionHead(out, "REGISTERS", gRegisters.size());
    for (const cRegisterDef& reg : gRegisters)
        out += reg.name + ',' + std::to_string(reg.width) + ',' + std::to_string(reg.height) + '\n';
}

void KernelsSection(std::string& out)
{
    SectionHead(out, "KERNELS", gKernels.size());
    for (const cKernelDef& kernel : gKernels) {
        out += kernel.name + ',' + std::to_string(kernel.size) + ',';
        // N x N values; the record holds no more than its 121.
        const long long wanted = static_cast<long long>(kernel.size) * kernel.size;
        const long long values = std::min<long long>(wanted, kMaxKernelValues);
        for (long long i = 0; i < values; ++i) out += Fixed(kernel.values[static_cast<size_t>(i)]) + ',';
        out += '\n';
    }
}

void UserScriptSection(std::string& out, const cObjectCode& objectCode)
{
    SectionHead(out, "USER-SCRIPT", static_cast<size_t>(objectCode.listedLines));
    for (const cSourceLine& line : gSourceLines)
        if (line.listed) out += UserScriptLine(line);
}

void ObjectCodeSection(std::string& out, const cObjectCode& objectCode)
{
    SectionHead(out, "OBJECT-CODE", objectCode.instructions.size());
    for (const cInstruction& instruction : objectCode.instructions) out += InstructionToText(instruction);
}

} // namespace

std::string UserScriptLine(const cSourceLine& line)
{
    std::string text;
    if (line.directive) text += 'P';
    if (line.macroCall) text += 'M';
    if (line.comment) text += 'C';
    if (line.label) text += 'L';
    if (line.code) text += 'x';
    if (line.blank) text += 'B';
    text.append(static_cast<size_t>(std::max(line.depth, 0)), '>');
    text += '|';
    text += line.text;
    text += '\n';
    return text;
}

std::string InstructionToText(const cInstruction& instruction)
{
    std::string text = std::to_string(instruction.address) + ' ' + std::to_string(instruction.line) + ' ' +
                       (instruction.name ? instruction.name : "") + ' ';
    for (const cOperand& operand : instruction.operands) {
        // Only the compiler's own types occur; anything else is shown by
        // number rather than read past the table.
        const bool known = operand.type >= NONE && operand.type <= STRING;
        text += known ? kTypeWords[operand.type] : "TYPE" + std::to_string(operand.type);
        text += ' ';
        text += OperandValueText(operand);
        text += ' ';
    }
    text += '\n';
    return text;
}

std::string DescriptionText(const cObjectCode& objectCode)
{
    std::string out = "OLVEN Simulation Description Version 3.0\nDO NOT ALTER THIS FILE!!!\n\n";
    ValueSection(out, "CORE", gCoreName);
    ValueSection(out, "DEBUG-INFO", std::to_string(bDebugInfo));
    ValueSection(out, "PALETTE", std::to_string(gPalette));
    NameSection(out, "STRINGS", gStrings);
    VariablesSection(out);
    NameSection(out, "MODULES", gModules);
    SlidersSection(out);
    RegistersSection(out);
    KernelsSection(out);
    NameSection(out, "LINKMAPS", gLinkmaps);
    UserScriptSection(out, objectCode);
    ObjectCodeSection(out, objectCode);
    out += "BINARY-CODE\n";
    return out;
}
