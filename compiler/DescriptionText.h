// The text part of the simulation description file.
#ifndef OLVEN_COMPILER_DESCRIPTIONTEXT_H
#define OLVEN_COMPILER_DESCRIPTIONTEXT_H

#include <functional>
#include <string>

#include "ObjectCode.h"

// Receives the text part piece by piece, in order; a piece is about 256 KB,
// so the text never has to be held whole.
using DescriptionPieceSink = std::function<void(const std::string& piece)>;

// The header and every section from CORE to OBJECT-CODE, then the
// "BINARY-CODE" keyword line: all that precedes the binary code.
void WriteDescriptionText(const cObjectCode& objectCode, const DescriptionPieceSink& sink);
std::string DescriptionText(const cObjectCode& objectCode);

// One USER-SCRIPT line, line feed included: flag letters, one ">" per level
// of depth, "|" and the text as read.
std::string UserScriptLine(const cSourceLine& line);

#endif
