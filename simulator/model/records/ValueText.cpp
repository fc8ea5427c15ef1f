#include "ValueText.h"

#include <cstdio>

namespace {

// Nine significant digits tell every float apart from its neighbours.
const char kExactForm[] = "%.9g";

bool ShowsAValue(const char* text)
{
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c >= '1' && *c <= '9') {
            return true;
        }
    }
    return false;
}

} // namespace

std::string VariableValueText(float value)
{
    // Wide enough for the six decimals of the largest float.
    char text[64];
    const double widened = value;
    const int length = std::snprintf(text, sizeof text, "%4f", widened);
    const bool fits = length >= 0 && static_cast<size_t>(length) <= kMaxValueTextLength;
    if (fits && (value == 0.0f || ShowsAValue(text))) {
        return text;
    }
    std::snprintf(text, sizeof text, kExactForm, widened);
    return text;
}
