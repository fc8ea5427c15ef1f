// Defines and the small helpers other phases share.
#include "SourceGathering.h"

namespace {

// A chain resolves only forward: after a match, only defines declared after
// the matching one are compared with the new value. Returns whether the word
// was replaced.
bool SubstituteWord(std::string& word, const cNamedList<cDefine>& defines)
{
    bool replaced = false;
    for (int at = defines.first(word); at != cNamedList<cDefine>::npos; at = defines.next(word, at)) {
        word = defines[at].value;
        replaced = true;
    }
    return replaced;
}

} // namespace

void ApplySubstitutions(cStatement& statement, const cNamedList<cDefine>& defines)
{
    if (defines.empty()) return;
    SubstituteWord(statement.name, defines);
    for (int i = 0; i < statement.count && i < kMaxStatementArgs; ++i) {
        const size_t slot = static_cast<size_t>(i);
        std::string word(statement.args[slot]);
        if (SubstituteWord(word, defines)) statement.args.Set(slot, word);
    }
}

void ApplySubstitutions(cStatement& statement)
{
    ApplySubstitutions(statement, gDefines);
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
