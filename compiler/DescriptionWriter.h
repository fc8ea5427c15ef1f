// Phase 4: the simulation description file and its binary code.
#ifndef OLVEN_COMPILER_DESCRIPTIONWRITER_H
#define OLVEN_COMPILER_DESCRIPTIONWRITER_H

#include <string>

#include "ObjectCode.h"

// The output path derived from the script argument: cut at the first "." of
// the file's name (not of the whole path), then "olven"; a name without a dot
// gets ".olven" appended.
std::string OutputFileName(const std::string& sourceName);

// Writes the whole file, binding the core named by !compile to encode the
// instructions. Returns only when the file is complete on disk; every
// failure (the file, the core) is an ERROR.
void WriteSimulationDescription(const std::string& outputName, const cObjectCode& objectCode);

// One OBJECT-CODE line, line feed included.
std::string InstructionToText(const cInstruction& instruction);

#endif
