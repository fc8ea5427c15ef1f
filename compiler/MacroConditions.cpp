#include "Macros.h"
#include "Tokenizer.h"

namespace {

const std::string& ArgumentOrEmpty(const cStatement& statement, int i)
{
    static const std::string empty;
    return i < statement.count ? statement.args[static_cast<size_t>(i)] : empty;
}

} // namespace

void ReplaceAllOccurrences(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty()) return;
    size_t at = text.find(from);
    if (at == std::string::npos) return;

    // Built into a fresh string so that a long line with many hits stays linear.
    std::string result;
    result.reserve(text.size());
    size_t copied = 0;
    while (at != std::string::npos) {
        result.append(text, copied, at - copied);
        result += to;
        copied = at + from.size();
        at = text.find(from, copied);
    }
    result.append(text, copied, std::string::npos);
    text.swap(result);
}

bool ListContainsWord(std::string list, std::string word)
{
    size_t pos = 0;
    while (pos < list.size()) {
        const size_t begin = list.find_first_not_of(' ', pos);
        if (begin == std::string::npos) break;
        size_t end = list.find(' ', begin);
        if (end == std::string::npos) end = list.size();
        if (WithoutQuotes(list.substr(begin, end - begin)) == word) return true;
        pos = end;
    }
    return false;
}

bool EvaluateMacroCondition(const cStatement& condition, bool emitting)
{
    const std::string& a = ArgumentOrEmpty(condition, 0);
    const std::string& keyword = ArgumentOrEmpty(condition, 1);
    const std::string b = WithoutQuotes(ArgumentOrEmpty(condition, 2));

    if (keyword == "CONTAINS") return ListContainsWord(a, b);
    if (keyword == "EQUALS") return a == b;
    if (keyword == "NOTCONTAINS") return !ListContainsWord(a, b);
    if (keyword == "NOTEQUALS") return a != b;
    return emitting;
}
