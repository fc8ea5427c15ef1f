// The !validate rules held against every compiled instruction.
#ifndef OLVEN_COMPILER_VALIDITYRULES_H
#define OLVEN_COMPILER_VALIDITYRULES_H

#include <string>

#include "Records.h"

// True when at least one rule of gValidityRules for `name` scores 8 or more
// against the instruction's operands. Several rules of one name are
// alternatives; a name without rules is never valid.
bool PassesValidityRules(const std::string& name, const cInstruction& instruction);

#endif
