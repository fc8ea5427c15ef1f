#include "Tokenizer.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

std::string TrimWhiteSpace(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin])) ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string WithoutQuotes(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\''), text.end());
    return text;
}

std::vector<cToken> SplitKeepingEmpty(const std::string& text, const char* delimiters)
{
    std::vector<cToken> pieces;
    if (text.empty()) return pieces;

    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // strchr would also match the terminating NUL, and a NUL byte in a
        // script line is text, not a delimiter.
        if (text[i] != '\0' && std::strchr(delimiters, text[i]) != nullptr) {
            pieces.push_back({text.substr(start, i - start), text[i]});
            start = i + 1;
        }
    }
    pieces.push_back({text.substr(start), '\0'});

    size_t kept = pieces.size();
    while (kept > 0 && pieces[kept - 1].text.empty()) --kept;
    pieces.resize(kept == 0 ? 1 : kept);
    return pieces;
}
