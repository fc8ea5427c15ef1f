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

// Each position scores 1 when its operand has the letter's type; the letter
// "a" scores 8, so one "a" anywhere passes the rule on its own.
int RuleScore(const cValidityRule& rule, const cInstruction& instruction)
{
    int score = 0;
    for (int k = 0; k < CORE_OPERAND_COUNT; ++k) {
        const char letter = rule.pattern[k];
        if (letter == 'a')
            score += 8;
        else if (TypeOfLetter(letter) >= 0 && instruction.operands[k].type == TypeOfLetter(letter))
            score += 1;
    }
    return score;
}

} // namespace

bool PassesValidityRules(const std::string& name, const cInstruction& instruction)
{
    for (int at = gValidityRules.first(name); at != gValidityRules.npos; at = gValidityRules.next(name, at))
        if (RuleScore(gValidityRules[at], instruction) >= 8) return true;
    return false;
}
