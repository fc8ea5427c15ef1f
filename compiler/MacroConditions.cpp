/*
 * Decides a macro body's "!if" line, whose arguments read as value, keyword, value: the CONTAINS
 * and NOTCONTAINS keywords test list membership, and EQUALS and NOTEQUALS compare strings.
 */
#include "Macros.h"
#include "Tokenizer.h"

namespace {

std::string_view ArgumentOrEmpty(const cStatement& statement, int i)
{
    return i < statement.count ? statement.args[static_cast<size_t>(i)] : std::string_view();
}

} // namespace

bool ListContainsWord(std::string list, std::string word)
{
    size_t pos = 0;
    while (pos < list.size()) {
        const size_t begin = list.find_first_not_of(' ', pos);
        if (begin == std::string::npos) break;
        size_t end = list.find(' ', begin);
        if (end == std::string::npos) end = list.size();
        // Each space-separated word is unquoted before the comparison, so "x 'y'" contains y,
        // while an empty or all-space list contains nothing.
        if (WithoutQuotes(list.substr(begin, end - begin)) == word) return true;
        pos = end;
    }
    return false;
}

bool EvaluateMacroCondition(const cStatement& condition, bool emitting)
{
    const std::string a(ArgumentOrEmpty(condition, 0));
    const std::string_view keyword = ArgumentOrEmpty(condition, 1);
    const std::string b = WithoutQuotes(std::string(ArgumentOrEmpty(condition, 2)));

    if (keyword == "CONTAINS") return ListContainsWord(a, b);
    if (keyword == "EQUALS") return a == b;
    if (keyword == "NOTCONTAINS") return !ListContainsWord(a, b);
    if (keyword == "NOTEQUALS") return a != b;
    // Any other keyword, or none at all, leaves the current emitting state as it is.
    return emitting;
}
