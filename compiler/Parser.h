// Cuts one source line into a statement: a name and up to 32 argument texts.
// Pure: reads nothing but its argument and reports nothing.
#ifndef OLVEN_COMPILER_PARSER_H
#define OLVEN_COMPILER_PARSER_H

#include <string>

#include "Records.h"

// When the line carries more arguments than a statement holds, the extra ones
// are dropped and *tooManyArgs (if given) is set; the caller reports it.
cStatement ParseStatement(const std::string& text, bool* tooManyArgs = nullptr);

// The text before its first "//", trimmed of white space at both ends.
std::string StripComment(const std::string& text);

#endif
