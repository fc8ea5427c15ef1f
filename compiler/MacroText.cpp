#include "Macros.h"

void ReplaceAllOccurrences(std::string& text, std::string_view from, std::string_view to,
                           const std::function<void(size_t)>& beforeBuilding)
{
    if (from.empty()) return;
    size_t at = text.find(from);
    if (at == std::string::npos) return;

    // Built into a fresh string so that a long line with many hits stays
    // linear, and of the exact size: the result becomes a line's text.
    size_t hits = 0;
    for (size_t next = at; next != std::string::npos; next = text.find(from, next + from.size())) ++hits;
    const size_t length = text.size() - hits * from.size() + hits * to.size();
    if (beforeBuilding) beforeBuilding(length);
    std::string result;
    result.reserve(length);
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
