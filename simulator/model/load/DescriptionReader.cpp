/*
 * Reads a byte buffer through one cursor, nPos. ReadLine and ReadCount consume text, and Take then
 * hands out raw bytes from the same place, so the text part must be read through before the code
 * bytes are taken.
 */
#include "DescriptionReader.h"

#include "TextValues.h"

#include <utility>

namespace {

bool IsLineEnd(uint8_t c)
{
    return c == '\n' || c == '\r';
}

bool IsWordSeparator(uint8_t c)
{
    return c == ' ' || c == '\t' || IsLineEnd(c);
}

} // namespace

cDescriptionReader::cDescriptionReader(std::vector<uint8_t> bytes) : pBytes(std::move(bytes))
{
}

void cDescriptionReader::SkipLineEnd()
{
    if (AtEnd()) {
        return;
    }
    // For "a\r\nb", ReadLine returns "a" and leaves nPos at 'b'.
    if (pBytes[nPos] == '\r') {
        ++nPos;
        if (!AtEnd() && pBytes[nPos] == '\n') {
            ++nPos;
        }
    } else if (pBytes[nPos] == '\n') {
        ++nPos;
    }
}

std::string cDescriptionReader::ReadLine()
{
    size_t start = nPos;
    while (!AtEnd() && !IsLineEnd(pBytes[nPos])) {
        ++nPos;
    }
    std::string line(pBytes.begin() + static_cast<std::ptrdiff_t>(start),
                     pBytes.begin() + static_cast<std::ptrdiff_t>(nPos));
    SkipLineEnd();
    return line;
}

int32_t cDescriptionReader::ReadCount()
{
    while (!AtEnd() && IsWordSeparator(pBytes[nPos])) {
        ++nPos;
    }
    size_t start = nPos;
    while (!AtEnd() && !IsWordSeparator(pBytes[nPos])) {
        ++nPos;
    }
    std::string word(pBytes.begin() + static_cast<std::ptrdiff_t>(start),
                     pBytes.begin() + static_cast<std::ptrdiff_t>(nPos));
    // Only the one terminator after the word is eaten: "12 34\n" gives 12 and leaves nPos at '3'.
    if (!AtEnd()) {
        if (IsLineEnd(pBytes[nPos])) {
            SkipLineEnd();
        } else {
            ++nPos;
        }
    }
    return IntegerValue(word);
}

const uint8_t* cDescriptionReader::Take(size_t count)
{
    const uint8_t* start = pBytes.data() + nPos;
    // The cursor moves on, so a second Take continues after these bytes.
    nPos += count;
    return start;
}
