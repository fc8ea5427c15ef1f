#include "Tokenizer.h"

#include <algorithm>
#include <cstdint>

namespace {

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

} // namespace

std::string_view TrimmedView(std::string_view text)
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

namespace {

// One bit per byte value, so testing a character costs the same however many
// delimiters there are.
class cDelimiterSet {
public:
    explicit cDelimiterSet(const char* delimiters)
    {
        for (; *delimiters != '\0'; ++delimiters) {
            const unsigned char c = static_cast<unsigned char>(*delimiters);
            bits_[c >> 6] |= uint64_t{1} << (c & 63);
        }
    }
    bool Contains(char c) const
    {
        const unsigned char u = static_cast<unsigned char>(c);
        return (bits_[u >> 6] >> (u & 63)) & 1;
    }

private:
    uint64_t bits_[4] = {};
};

} // namespace

cLeadingPieces SplitLeadingPieces(std::string_view text, const char* delimiters)
{
    cLeadingPieces result;
    if (text.empty()) return result;

    // Trailing empty pieces are dropped, so the count ends at the last piece
    // that holds text, and is at least 1.
    const cDelimiterSet isDelimiter(delimiters);
    const char* const data = text.data();
    const size_t size = text.size();
    size_t piece = 0;
    size_t start = 0;
    size_t lastWithText = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && !isDelimiter.Contains(data[i])) continue;
        if (piece < cLeadingPieces::kKept) result.pieces[piece] = std::string_view(data + start, i - start);
        if (piece == 0 && i < size) result.firstDelimiter = data[i];
        if (i > start) lastWithText = piece;
        ++piece;
        start = i + 1;
    }
    result.count = lastWithText + 1;
    return result;
}

void ForEachPieceKeepingEmpty(std::string_view text, const char* delimiters,
                              const std::function<void(std::string_view piece, char delimiter)>& visit)
{
    if (text.empty()) return;
    const cDelimiterSet isDelimiter(delimiters);
    // The pieces end with the one that holds the last byte that is no
    // delimiter, or with the first piece when there is none.
    size_t last = text.size();
    while (last > 0 && isDelimiter.Contains(text[last - 1])) --last;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!isDelimiter.Contains(text[i])) continue;
        // Only empty pieces are left, and this is not the first.
        if (start >= last && start != 0) return;
        visit(text.substr(start, i - start), text[i]);
        start = i + 1;
    }
    if (start < text.size()) visit(text.substr(start), '\0');
}
