// Turns one argument text of a code line into a typed operand.
#ifndef OLVEN_COMPILER_OPERANDRESOLUTION_H
#define OLVEN_COMPILER_OPERANDRESOLUTION_H

#include <string>

#include "Records.h"

// Resolves `text`, the argument at operand `position` of the line at
// gCurrentLine: a typed reference, a number, a label, a comparison or a
// variable, the first form that applies. A name not yet a variable becomes
// one at position 0 and is an ERROR elsewhere; every other ERROR is reported
// at gCurrentLine too.
cOperand ResolveOperand(const std::string& text, int position);

#endif
