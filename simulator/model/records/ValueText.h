// The text the variable grid shows for a value.
#ifndef OLVEN_SIMULATOR_VALUETEXT_H
#define OLVEN_SIMULATOR_VALUETEXT_H

#include <cstddef>
#include <string>

// The longest text VariableValueText gives: the grid's Value column is made
// wide enough for it, so that every value shows whole.
constexpr size_t kMaxValueTextLength = 15;

// Six decimals, as "%4f" prints the value widened to double, while that text
// is at most kMaxValueTextLength characters long and shows a digit other
// than 0 for a value other than 0. Otherwise (a value of 1e8 or more, or too
// small for six decimals) the exponent form with nine significant digits,
// which reads back as the same float: 3.4e38 shows as "3.39999995e+38", not
// as 39 digits and six decimals.
std::string VariableValueText(float value);

#endif
