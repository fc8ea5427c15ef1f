// Defines and the small helpers other phases share.
#include "SourceGathering.h"

#include "TextBudget.h"

namespace {

// `where` null: nothing is charged.
void Substitute(cStatement& statement, const cDefineList& defines, const cSourceLine* where)
{
    if (defines.empty()) return;
    // Every value put in place is charged in full, shared or not: the later
    // phases read it on every line that uses it.
    auto charge = [where](const cDefine& define) {
        if (where) ChargeText(define.value.str().size(), TextGrowth::Define, define.name, *where);
    };
    if (const cDefine* define = defines.Resolve(statement.name)) {
        charge(*define);
        statement.name = define->value.str();
    }
    for (int i = 0; i < statement.count && i < kMaxStatementArgs; ++i) {
        const size_t slot = static_cast<size_t>(i);
        if (const cDefine* define = defines.Resolve(std::string(statement.args[slot]))) {
            charge(*define);
            statement.args.Share(slot, define->value);
        }
    }
}

} // namespace

void ApplySubstitutions(cStatement& statement, const cDefineList& defines)
{
    Substitute(statement, defines, nullptr);
}

void ApplySubstitutions(cStatement& statement, const cSourceLine& where)
{
    Substitute(statement, gDefines, &where);
}

bool IsFriendlyNameUsed(const std::string& name)
{
    return gFriendlyNames.contains(name);
}

std::string JoinStrings(const std::vector<std::string>& list)
{
    std::string joined;
    for (const std::string& element : list) joined += element;
    return joined;
}

void NumberLines()
{
    int32_t address = 0;
    for (cSourceLine& line : gSourceLines) {
        line.address = address;
        if (!line.handled) ++address;
    }
}
