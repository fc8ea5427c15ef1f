/*
 * Converts text fields to numbers and splits records at commas; a field that RecordField reports
 * as missing is an empty text, which both converters turn into 0.
 */
#include "TextValues.h"

#include <clocale>
#include <cstdlib>
#include <limits>
#include <locale.h>

int32_t IntegerValue(const std::string& text)
{
    // strtoll reads 64 bits, so 3000000000 arrives whole and is clamped to 2147483647 instead of
    // wrapping.
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max()) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < std::numeric_limits<int32_t>::min()) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

float RealValue(const std::string& text)
{
    // The GUI may switch the process to a locale with a decimal comma; the
    // file always uses '.'.
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return static_cast<float>(strtod_l(text.c_str(), nullptr, cLocale));
}

std::vector<std::string> CommaRecord(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    // A trailing comma or an empty line yields an empty last field: "a,,b," gives four fields,
    // which are a, empty, b and empty.
    for (;;) {
        size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

const std::string& RecordField(const std::vector<std::string>& fields, size_t k)
{
    static const std::string empty;
    return k < fields.size() ? fields[k] : empty;
}
