#include "ValidityRules.h"

namespace {

// The operand type a pattern letter asks for, or -1 for a letter that
// matches nothing ("a", which matches anything, is scored apart).
int32_t TypeOfLetter(char letter)
{
    switch (letter) {
    case '0': return NONE;
    case 'n': return NUMBER;
    case 'r': return REGISTER;
    case 'k': return KERNEL;
    case 'v': return VARIABLE;
    case 'l': return LINKMAP;
    case '#': return LABEL;
    case 'e': return EQUALITY;
    case 's': return STRING;
    default: return -1;
    }
}

// Each position scores 1 when its operand has the letter's type and the
// letter "a" scores 8, against a pass mark of 8: a rule passes when it holds
// an "a" anywhere, or when all its positions match.
bool RulePasses(const cValidityRule& rule, const cInstruction& instruction)
{
    static_assert(CORE_OPERAND_COUNT == 8, "without an \"a\", every position must match to reach 8");
    bool allMatch = true;
    for (int k = 0; k < CORE_OPERAND_COUNT; ++k) {
        const char letter = rule.pattern[k];
        if (letter == 'a') return true;
        if (allMatch) {
            const int32_t wanted = TypeOfLetter(letter);
            allMatch = wanted >= 0 && instruction.operands[k].type == wanted;
        }
    }
    return allMatch;
}

} // namespace

bool PassesValidityRules(const std::string& name, const cInstruction& instruction)
{
    for (int at = gValidityRules.first(name); at != gValidityRules.npos; at = gValidityRules.nextSameKey(at))
        if (RulePasses(gValidityRules[at], instruction)) return true;
    return false;
}
