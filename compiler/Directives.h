// The declaration directives (!compile, !import, !create_reg, ...).
#ifndef OLVEN_COMPILER_DIRECTIVES_H
#define OLVEN_COMPILER_DIRECTIVES_H

#include "Records.h"

// Carries out the line's directive when its statement names one, marking the
// line handled and directive; returns false when it names none.
bool ExecuteDeclarationDirective(cSourceLine& line);

#endif
