// Macro definition (phase 1) and expansion (phase 2).
#ifndef OLVEN_COMPILER_MACROS_H
#define OLVEN_COMPILER_MACROS_H

#include <string>

#include "Records.h"

// Reads the definition that starts at gCurrentLine ("!macro_def") and leaves
// gCurrentLine on its "!macro_end" line.
void DefineMacro();

// Phase 2: replaces every macro call in gSourceLines by its expansion block.
void ExpandMacros();

bool ListContainsWord(std::string list, std::string word);

#endif
