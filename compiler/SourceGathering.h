// Phase 1: gathering the main file and its includes into gSourceLines,
// classifying and parsing every line, applying defines and carrying out the
// directives.
#ifndef OLVEN_COMPILER_SOURCEGATHERING_H
#define OLVEN_COMPILER_SOURCEGATHERING_H

#include <string>
#include <vector>

#include "Records.h"

// Inserts the lines of the file before `position`; -1 when it cannot be opened.
int ReadSourceFile(const std::string& path, SourceLinePosition position);

// The whole of phase 1 for the main file gSourceName.
void GatherSources();

void ApplySubstitutions(cStatement& statement);
bool IsFriendlyNameUsed(const std::string& name);
std::string JoinStrings(const std::vector<std::string>& list);
void NumberLines();

#endif
