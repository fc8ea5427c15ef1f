/*
 * Holds the text counter that ChargeText adds to, and builds the ERROR for a charge past the
 * budget, naming the kind of growth, the name and the budget; ResetTextBudget zeroes the counter
 * between compilations.
 */
#include "TextBudget.h"

#include <string>

#include "Reporter.h"

size_t gTextMade = 0;

namespace {

const char* GrowthText(TextGrowth growth)
{
    switch (growth) {
    case TextGrowth::Include: return "the include of ";
    case TextGrowth::Define: return "the define ";
    case TextGrowth::MainFile: return "the main file ";
    // Covers TextGrowth::MacroExpansion, the one kind without a case.
    default: return "the expansion of macro ";
    }
}

} // namespace

void ReportTextBudgetExceeded(TextGrowth growth, std::string_view name, const cSourceLine& where)
{
    std::string message = "Too much text: ";
    message += GrowthText(growth);
    message += '\'';
    message += name;
    message += "' would take the text and lines the compilation holds past ";
    // Shifting by 20 gives whole MiB: the default budget, 256 << 20 bytes, prints as 256.
    message += std::to_string(kTextBudgetBytes >> 20);
    message += " MiB.";
    ReportMessage(ERROR, message, where);
}

void ResetTextBudget()
{
    gTextMade = 0;
}
