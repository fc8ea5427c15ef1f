// The declaration directives: each fills one of the global declaration lists
// or values from its line's arguments.
#include "Directives.h"

#include <climits>
#include <cstdlib>
#include <unordered_map>

#include "Reporter.h"
#include "SourceGathering.h"
#include "Tokenizer.h"

namespace {

const char* const kNameInUse = "Friendly name has already been used. Use caution!";
constexpr int kMaxKernelArgs = kMaxStatementArgs - 2;  // after the name and the size

// strtol base 10: the leading number or 0, never a message. Values beyond
// 32 bits stop at the 32-bit limits, as the 32-bit strtol would.
int32_t IntegerArgument(std::string_view text)
{
    // Examples: "12px" gives 12, "abc" gives 0, and "5000000000" gives INT32_MAX.
    long value = std::strtol(std::string(text).c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// strtod: the leading number or 0, never a message.
double CoefficientArgument(std::string_view text)
{
    return std::strtod(std::string(text).c_str(), nullptr);
}

std::string Unquoted(std::string_view argument)
{
    return WithoutQuotes(std::string(argument));
}

// Every caller in this file pushes the name after this check whatever it finds, so one name can
// stand twice in gFriendlyNames.
void WarnIfNameUsed(const std::string& name, const cSourceLine& line)
{
    if (IsFriendlyNameUsed(name)) ReportMessage(WARNING, kNameInUse, line);
}

// The name's index is the register's position in gRegisters, taken before the push; kernels and
// linkmaps number their own lists the same way, so the same index can appear for different kinds.
void DeclareRegister(const std::string& name, int32_t width, int32_t height)
{
    gFriendlyNames.push_back({name, static_cast<int32_t>(gRegisters.size())});
    gRegisters.push_back({name, width, height});
}

// The core name is the first argument unquoted, and a later !compile replaces it.
void Compile(const cSourceLine& line)
{
    gCoreName = Unquoted(line.statement.args[0]);
    ReportMessage(INFO, "Simulation core will be provided by: ", line, gCoreName);
}

// gModuleIndex starts at -1, so after the first import it is 0, which is the new module's position
// in gModules.
void Import(const cSourceLine& line)
{
    gModules.push_back(Unquoted(line.statement.args[0]));
    ++gModuleIndex;
}

void CreateRegister(const cSourceLine& line)
{
    const cStatement& s = line.statement;
    // The expected arguments are the name, then the width and the height.
    if (s.count != 3) ReportMessage(ERROR, "Register creation has incorrect number of arguments", line);
    const std::string name = Unquoted(s.args[0]);
    WarnIfNameUsed(name, line);
    DeclareRegister(name, IntegerArgument(s.args[1]), IntegerArgument(s.args[2]));
}

// Every generated name is tested on its own, just before it is declared, so
// a clash with an earlier declaration or within the group is warned about.
void CreateRegisterGroup(const cSourceLine& line)
{
    const cStatement& s = line.statement;
    // A group needs the prefix, the width, the height and at least one suffix: the arguments v, 8,
    // 8, a, b declare v_a and v_b, each 8 by 8.
    if (s.count <= 3) ReportMessage(ERROR, "Creating Group Registers has insufficient arguments", line);
    const int32_t width = IntegerArgument(s.args[1]);
    const int32_t height = IntegerArgument(s.args[2]);
    for (int i = 3; i < s.count; ++i) {
        const std::string name = WithoutQuotes(std::string(s.args[0]) + "_" + std::string(s.args[i]));
        WarnIfNameUsed(name, line);
        DeclareRegister(name, width, height);
    }
}

void CreateKernel(const cSourceLine& line)
{
    const cStatement& s = line.statement;
    const std::string name = Unquoted(s.args[0]);
    const int32_t size = IntegerArgument(s.args[1]);
    // Widened before multiplying so that a huge size cannot overflow int: size 5 needs 25
    // coefficients.
    const long long coefficients = static_cast<long long>(size) * size;
    if (coefficients > kMaxKernelArgs)
        ReportMessage(ERROR,
                      "Kernel is too large: a kernel line carries at most " + std::to_string(kMaxKernelArgs) +
                          " coefficients (size 5 or less)",
                      line);

    cKernelDef kernel;
    kernel.name = name;
    kernel.size = size;
    // The coefficients follow the name and size in order: for size 2 they are arguments 2 to 5.
    for (int i = 0; i < coefficients; ++i) kernel.values[i] = CoefficientArgument(s.args[2 + i]);

    WarnIfNameUsed(name, line);
    // The index into gKernels, taken before the push.
    gFriendlyNames.push_back({name, static_cast<int32_t>(gKernels.size())});
    gKernels.push_back(kernel);
}

void CreateLinkmap(const cSourceLine& line)
{
    const std::string name = Unquoted(line.statement.args[0]);
    WarnIfNameUsed(name, line);
    // A linkmap is only its name, and its index is its position in gLinkmaps.
    gFriendlyNames.push_back({name, static_cast<int32_t>(gLinkmaps.size())});
    gLinkmaps.push_back(name);
}

void Palette(const cSourceLine& line)
{
    // Parsed like any other integer argument, so a non-number gives palette 0.
    gPalette = IntegerArgument(line.statement.args[0]);
    ReportMessage(INFO, "Simulator palette has been specified", line);
}

void Debug(const cSourceLine& line)
{
    bDebugInfo = 1;
    ReportMessage(INFO, "Will enable DEBUGGING mode in the simulator", line);
}

void Slider(const cSourceLine& line)
{
    const cStatement& s = line.statement;
    // The expected arguments are the name, then three integers.
    if (s.count != 4) ReportMessage(ERROR, "Slider definition should be '!slider('name', 0, 100, 0)", line);
    gSliders.push_back({Unquoted(s.args[0]), IntegerArgument(s.args[1]), IntegerArgument(s.args[2]),
                        IntegerArgument(s.args[3])});
}

// Only seven letters can be given: the last argument slot that counts is 7.
void Validate(const cSourceLine& line)
{
    const cStatement& s = line.statement;
    cValidityRule rule;
    // Taken as written, without unquoting.
    rule.function = s.args[0];
    const int n = s.count < 8 ? s.count : 8;
    // Each argument after the function gives only its first character, and an empty argument gives
    // '\0': the arguments f, a, bc, (empty), d give the pattern a, b, '\0', d.
    for (int i = 0; i + 1 < n; ++i) rule.pattern[i] = s.args[i + 1].empty() ? '\0' : s.args[i + 1][0];
    gValidityRules.push_back(rule);
}

using DirectiveHandler = void (*)(const cSourceLine&);

const std::unordered_map<std::string, DirectiveHandler>& Directives()
{
    // Built on the first call and then kept; a lookup must match the whole name exactly, "!"
    // included.
    static const std::unordered_map<std::string, DirectiveHandler> directives = {
        {"!compile", Compile},
        {"!import", Import},
        {"!create_reg", CreateRegister},
        {"!create_reg_group", CreateRegisterGroup},
        {"!create_kernel", CreateKernel},
        {"!create_linkmap", CreateLinkmap},
        {"!palette", Palette},
        {"!debug", Debug},
        {"!slider", Slider},
        {"!validate", Validate},
    };
    return directives;
}

} // namespace

bool ExecuteDeclarationDirective(cSourceLine& line)
{
    // Every directive name begins with "!": most lines need no lookup.
    if (line.statement.name.empty() || line.statement.name[0] != '!') return false;
    auto found = Directives().find(line.statement.name);
    if (found == Directives().end()) return false;
    // The line is marked before the handler runs, so it stays marked even when the handler reports
    // a problem.
    line.handled = true;
    line.directive = true;
    found->second(line);
    return true;
}
