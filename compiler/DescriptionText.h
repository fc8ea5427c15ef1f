// The text part of the simulation description file.
#ifndef OLVEN_COMPILER_DESCRIPTIONTEXT_H
#define OLVEN_COMPILER_DESCRIPTIONTEXT_H

#include <string>

#include "ObjectCode.h"

// The header and every section from CORE to OBJECT-CODE, then the
// "BINARY-CODE" keyword line: all that precedes the binary code.
std::string DescriptionText(const cObjectCode& objectCode);

// One USER-SCRIPT line, line feed included: flag letters, one ">" per level
// of depth, "|" and the text as read.
std::string UserScriptLine(const cSourceLine& line);

#endif
