// The one budget for the text and the line records a compilation holds.
//
// Includes, defines and macro expansion can each turn a few bytes of script
// into any amount of text: a file included ten times by a file included ten
// times, a long define used on every line, a macro whose arguments repeat
// one another's formals, a million calls of a macro that each add the two
// lines enclosing their block. All of that counts against one budget, with
// the lines of the main file, and each piece is charged before it is built,
// so that the compilation stops with an ERROR that names what grew, instead
// of taking every byte of memory or minutes of time first.
#ifndef OLVEN_COMPILER_TEXTBUDGET_H
#define OLVEN_COMPILER_TEXTBUDGET_H

#include <cstddef>
#include <string_view>

#include "Records.h"

// The fuzz targets build the compiler with a budget of OLVEN_TEXT_BUDGET_MIB:
// a fuzzed script fills any budget from a few bytes, and at the full size
// every such input costs a quarter of a gigabyte of work, which leaves the
// fuzzer a few runs a second. A small budget reaches the same code, and its
// ERROR, thousands of times sooner.
#ifdef OLVEN_TEXT_BUDGET_MIB
constexpr size_t kTextBudgetBytes = size_t{OLVEN_TEXT_BUDGET_MIB} << 20;
#else
constexpr size_t kTextBudgetBytes = size_t{256} << 20;
#endif

// What one line record costs beyond its text: the record, its list node and
// the bookkeeping of its statement.
constexpr size_t kLineRecordBytes = 128;

// The kinds of growth, as the ERROR names them.
enum class TextGrowth { MainFile, Include, Define, MacroExpansion };

// The text made so far; only ChargeText and ResetTextBudget change it.
extern size_t gTextMade;

// The ERROR of a charge that does not fit; an ERROR does not return.
void ReportTextBudgetExceeded(TextGrowth growth, std::string_view name, const cSourceLine& where);

// What may still be made.
inline size_t TextBudgetLeft()
{
    return kTextBudgetBytes - gTextMade;
}

// Counts `bytes` that are about to be made. When they would take the text
// made so far past kTextBudgetBytes, the ERROR names the growth and `name`
// (the included file, the define or the macro) and is reported at `where`.
// Called for nearly every piece of text: the common case is inline.
inline void ChargeText(size_t bytes, TextGrowth growth, std::string_view name, const cSourceLine& where)
{
    if (bytes > TextBudgetLeft()) ReportTextBudgetExceeded(growth, name, where);
    gTextMade += bytes;
}

// Back to nothing made, for the next compilation in the same process.
void ResetTextBudget();

#endif
