// Placeholder until macro definition and expansion land: no macros exist.
#include "Macros.h"

void DefineMacro() {}
void ExpandMacros() {}
bool ListContainsWord(std::string, std::string) { return false; }
