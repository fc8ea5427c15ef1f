#include "ValidityRuleList.h"

#include <optional>

namespace {

static_assert(CORE_OPERAND_COUNT == 8, "a shape holds one byte per operand position");

// A byte no operand type reaches: a position holding it matches nothing.
constexpr uint64_t kNoType = 0xff;

// The operand type a pattern letter asks for, or kNoType for a letter that
// matches nothing ("a", which matches anything, is scored apart).
uint64_t TypeOfLetter(char letter)
{
    switch (letter) {
    case '0': return OPERAND_NONE;
    case 'n': return OPERAND_NUMBER;
    case 'r': return OPERAND_REGISTER;
    case 'k': return OPERAND_KERNEL;
    case 'v': return OPERAND_VARIABLE;
    case 'l': return OPERAND_LINKMAP;
    case '#': return OPERAND_LABEL;
    case 'e': return OPERAND_EQUALITY;
    case 's': return OPERAND_STRING;
    default: return kNoType;
    }
}

// The shape of a rule without an "a": the types its letters ask for, or
// nothing when a letter matches no type.
std::optional<uint64_t> ShapeOfPattern(const char (&pattern)[8])
{
    uint64_t shape = 0;
    for (int k = 0; k < CORE_OPERAND_COUNT; ++k) {
        const uint64_t type = TypeOfLetter(pattern[k]);
        if (type == kNoType) return std::nullopt;
        shape |= type << (8 * k);
    }
    return shape;
}

uint64_t ShapeOfOperands(const OperandTypes& types)
{
    uint64_t shape = 0;
    for (int k = 0; k < CORE_OPERAND_COUNT; ++k) {
        const int32_t type = types[k];
        const uint64_t byte = type >= 0 && type < static_cast<int32_t>(kNoType) ? static_cast<uint64_t>(type) : kNoType;
        shape |= byte << (8 * k);
    }
    return shape;
}

} // namespace

// Each position scores 1 when its operand has the letter's type and the
// letter "a" scores 8, against a pass mark of 8: a rule passes anything when
// it holds an "a" anywhere, and otherwise only when all its positions match.
void cValidityRuleList::push_back(const cValidityRule& rule)
{
    rules_.push_back(rule);
    cAdmitted& admitted = byFunction_[rule.function];
    bool anything = false;
    for (const char letter : rule.pattern) anything = anything || letter == 'a';
    if (anything) {
        admitted.anything = true;
    } else if (const std::optional<uint64_t> shape = ShapeOfPattern(rule.pattern)) {
        admitted.shapes.insert(*shape);
    }
}

bool cValidityRuleList::Admits(const std::string& function, const OperandTypes& types) const
{
    const auto found = byFunction_.find(function);
    if (found == byFunction_.end()) return false;
    const cAdmitted& admitted = found->second;
    return admitted.anything || admitted.shapes.count(ShapeOfOperands(types)) != 0;
}
