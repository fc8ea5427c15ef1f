#include "Macros.h"

#include <cstring>
#include <vector>

namespace {

// The occurrences of a word in a text, left to right and not overlapping,
// found in one pass over the text whatever both hold. Comparing the word
// afresh at every position would cost a long word's length at each of its
// first bytes; the Knuth-Morris-Pratt table tells instead, after a mismatch,
// how much of the word is still matched, so no byte is compared twice.
class cWordSearch {
public:
    explicit cWordSearch(std::string_view word) : word_(word)
    {
        // Formals are mostly short: their table needs no allocation.
        if (word.size() > kInlineBytes) longBorder_.resize(word.size());
        border_ = word.size() > kInlineBytes ? longBorder_.data() : inlineBorder_;
        // border_[i]: the length of the longest proper prefix of the word's
        // first i + 1 bytes that is also their suffix.
        border_[0] = 0;
        for (size_t i = 1, length = 0; i < word_.size(); ++i) {
            while (length > 0 && word_[i] != word_[length]) length = border_[length - 1];
            if (word_[i] == word_[length]) ++length;
            border_[i] = length;
        }
    }

    // Where the first occurrence at or after `from` begins, or npos.
    size_t Next(std::string_view text, size_t from) const
    {
        const char* const data = text.data();
        size_t matched = 0;
        for (size_t i = from; i < text.size(); ++i) {
            if (matched == 0) {
                // Nothing matched yet: straight to the next byte that can begin the word.
                const void* first = std::memchr(data + i, word_[0], text.size() - i);
                if (!first) return std::string_view::npos;
                i = static_cast<size_t>(static_cast<const char*>(first) - data);
            }
            while (matched > 0 && data[i] != word_[matched]) matched = border_[matched - 1];
            if (data[i] == word_[matched]) ++matched;
            if (matched == word_.size()) return i + 1 - matched;
        }
        return std::string_view::npos;
    }

    cWordSearch(const cWordSearch&) = delete;
    cWordSearch& operator=(const cWordSearch&) = delete;

private:
    static constexpr size_t kInlineBytes = 32;
    std::string_view word_;
    size_t inlineBorder_[kInlineBytes];
    std::vector<size_t> longBorder_;
    size_t* border_;
};

} // namespace

void ReplaceAllOccurrences(std::string& text, std::string_view from, std::string_view to,
                           const std::function<void(size_t)>& beforeBuilding)
{
    if (from.empty() || from.size() > text.size()) return;
    const cWordSearch search(from);
    size_t at = search.Next(text, 0);
    if (at == std::string::npos) return;

    // Built into a fresh string so that a long line with many hits stays
    // linear, and of the exact size: the result becomes a line's text.
    size_t hits = 0;
    for (size_t next = at; next != std::string::npos; next = search.Next(text, next + from.size())) ++hits;
    const size_t length = text.size() - hits * from.size() + hits * to.size();
    if (beforeBuilding) beforeBuilding(length);
    std::string result;
    result.reserve(length);
    size_t copied = 0;
    while (at != std::string::npos) {
        result.append(text, copied, at - copied);
        result += to;
        copied = at + from.size();
        at = search.Next(text, copied);
    }
    result.append(text, copied, std::string::npos);
    text.swap(result);
}
