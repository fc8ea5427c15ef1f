#include "OperandResolution.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <locale.h>

#include <string_view>

#include "Reporter.h"
#include "Tokenizer.h"

namespace {

struct cTypeWord {
    const char* word;
    int32_t type;
};

const cTypeWord kTypeWords[] = {
    {"reg", REGISTER}, {"r", REGISTER}, {"kernel", KERNEL}, {"k", KERNEL},
    {"linkmap", LINKMAP}, {"l", LINKMAP}, {"str", STRING}, {"s", STRING},
};

void Fail(const std::string& message)
{
    ReportMessage(ERROR, message, *gCurrentLine);
}

// Whether `text` holds any of the characters of `set`.
bool ContainsAnyOf(const std::string& text, std::string_view set)
{
    for (const char c : text)
        for (const char wanted : set)
            if (c == wanted) return true;
    return false;
}

// An optional sign followed by digits only; the empty text and a lone sign
// count as numbers too, exactly as wxString::IsNumber has it.
bool IsNumberText(const std::string& text)
{
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// strtol base 10 as an id is read on 32-bit Windows, where a long has 32
// bits and strtol itself saturates at INT32_MAX. On x86-64 Linux a long has
// 64 bits, so the value is held to the 32-bit range here: a huge id stays a
// huge positive id instead of wrapping in the operand's int32.
int32_t IdValue(const std::string& text)
{
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// reg[3], k[blur], str[0] ...: the id first (a number or a friendly name),
// then the type word. False when the text is no typed reference.
bool ResolveTypedReference(const std::string& text, cOperand& operand)
{
    if (!ContainsAnyOf(text, "[]")) return false;  // the common case, without splitting
    // Only the first two pieces are read, however many brackets follow.
    const cLeadingPieces pieces = SplitLeadingPieces(text, "[]");
    if (pieces.count < 2) return false;
    const std::string_view typeWord = pieces.pieces[0];
    const std::string idText(pieces.pieces[1]);

    int32_t id = 0;
    if (IsNumberText(idText)) {
        id = IdValue(idText);
        if (id < 0) Fail("Invalid ID specified. Must be >= 0");
    } else {
        // A name declared twice means its later declaration.
        const int at = gFriendlyNames.last(idText);
        if (at == cNamedList<cNameEntry>::npos) {
            Fail("Friendly Name not recognised for this object: " + idText);
            return true;
        }
        id = gFriendlyNames[at].id;
    }

    for (const cTypeWord& entry : kTypeWords) {
        if (typeWord == entry.word) {
            operand.SetIndex(entry.type, id);
            return true;
        }
    }
    Fail("Type not recognised");
    return true;
}

void ResolveLabel(const std::string& text, cOperand& operand)
{
    const int at = gLabels.last(text);
    if (at == cNamedList<cLabelEntry>::npos) {
        Fail("Ahe labelled location does not exist: " + text);
        return;
    }
    operand.SetIndex(LABEL, gLabels[at].address);
}

void ResolveComparison(const std::string& text, cOperand& operand)
{
    for (int32_t code = 0; code < kComparisonCount; ++code) {
        if (text == kComparisonTexts[code]) {
            operand.SetIndex(EQUALITY, code);
            return;
        }
    }
    Fail("This compiler does not understand the equality. Only ==, !=, >=, <=, > and < are valid. ");
}

// Variables come into being only as the first operand; everywhere else a
// name must already be one.
void ResolveVariable(const std::string& text, int position, cOperand& operand)
{
    const int at = gVariables.last(text);
    if (at != cNamedList<cVariableEntry>::npos) {
        operand.SetIndex(VARIABLE, gVariables[at].id);
        return;
    }
    if (position != 0) {
        Fail("This variable has not been defined: " + text);
        return;
    }
    const int32_t id = gVariables.size();
    gVariables.push_back({text, id});
    operand.SetIndex(VARIABLE, id);
}

// Names, by far the most common operands, begin with a letter; strtod reads
// no number from a letter other than those of "inf" and "nan".
bool CannotStartANumber(char first)
{
    const char lower = static_cast<char>(first | 0x20);
    return lower >= 'a' && lower <= 'z' && lower != 'i' && lower != 'n';
}

// A plain integer such as "-12", short enough to be exact in a double, gives
// strtod's value without the general conversion.
bool ConvertsAsWholeNumber(const std::string& text, double& value)
{
    const bool negative = text[0] == '-';
    const size_t first = negative ? 1 : 0;
    if (text.size() == first || text.size() - first > 15) return false;
    long long digits = 0;
    for (size_t i = first; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        digits = 10 * digits + (text[i] - '0');
    }
    value = negative ? -static_cast<double>(digits) : static_cast<double>(digits);
    return true;
}

// The whole text converts, as strtod reads it, and the value is in range.
bool ConvertsWholeToNumber(const std::string& text, double& value)
{
    // The script's decimal point is "." whatever locale the process runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (text.empty()) return false;
    if (ConvertsAsWholeNumber(text, value)) return true;
    if (CannotStartANumber(text[0])) return false;
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double converted = strtod_l(start, &end, cLocale);
    if (end != start + text.size() || errno == ERANGE) return false;
    value = converted;
    return true;
}

} // namespace

cOperand ResolveOperand(const std::string& text, int position)
{
    cOperand operand;
    double number = 0.0;
    if (ResolveTypedReference(text, operand)) return operand;
    if (ConvertsWholeToNumber(text, number)) {
        // IEEE rounding; beyond the float range the value is an infinity.
        operand.SetNumber(static_cast<float>(number));
    } else if (!text.empty() && text[0] == '#') {
        ResolveLabel(text, operand);
    } else if (ContainsAnyOf(text, "=!><")) {
        ResolveComparison(text, operand);
    } else {
        ResolveVariable(text, position, operand);
    }
    return operand;
}
