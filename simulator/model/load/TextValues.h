// Conversions of the description file's text fields, as the simulator reads
// them: integers like strtol (digits after optional blanks and a sign, then
// anything), reals like strtod with '.' whatever the locale, records split
// at every comma.
#ifndef OLVEN_SIMULATOR_TEXTVALUES_H
#define OLVEN_SIMULATOR_TEXTVALUES_H

#include <cstdint>
#include <string>
#include <vector>

// 0 when the text starts with no number; clamped to the 32-bit range.
int32_t IntegerValue(const std::string& text);

// 0.0 when the text starts with no number.
float RealValue(const std::string& text);

// The fields of a comma-separated record, untrimmed.
std::vector<std::string> CommaRecord(const std::string& line);

// Field k of a record, or an empty text when the record has fewer fields.
const std::string& RecordField(const std::vector<std::string>& fields, size_t k);

#endif
