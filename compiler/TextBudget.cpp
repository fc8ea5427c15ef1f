#include "TextBudget.h"

#include <string>

#include "Reporter.h"

namespace {

size_t gTextMade = 0;

const char* GrowthText(TextGrowth growth)
{
    switch (growth) {
    case TextGrowth::Include: return "the include of ";
    case TextGrowth::Define: return "the define ";
    default: return "the expansion of macro ";
    }
}

} // namespace

void ChargeText(size_t bytes, TextGrowth growth, std::string_view name, const cSourceLine& where)
{
    if (bytes > TextBudgetLeft()) {
        std::string message = "Too much text: ";
        message += GrowthText(growth);
        message += '\'';
        message += name;
        message += "' would take the text that includes, defines and macro expansion make past ";
        message += std::to_string(kTextBudgetBytes >> 20);
        message += " MiB.";
        ReportMessage(ERROR, message, where);
    }
    gTextMade += bytes;
}

size_t TextBudgetLeft()
{
    return kTextBudgetBytes - gTextMade;
}

void ResetTextBudget()
{
    gTextMade = 0;
}
