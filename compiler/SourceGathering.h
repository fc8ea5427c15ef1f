// Phase 1: gathering the main file and its includes into gSourceLines,
// classifying and parsing every line, applying defines and carrying out the
// directives.
#ifndef OLVEN_COMPILER_SOURCEGATHERING_H
#define OLVEN_COMPILER_SOURCEGATHERING_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Records.h"

// Inserts the lines of the file before `position`; -1 when it cannot be opened.
int ReadSourceFile(const std::string& path, SourceLinePosition position);

// Inserts the lines of `bytes` before `position` as if read from `file`.
void InsertSourceText(std::string_view bytes, const cSharedText& file, SourceLinePosition position);

// The whole file as bytes; false when it cannot be opened or read, or is
// not a regular file (a folder, a FIFO, a device such as /dev/zero), which
// fails like a missing file. `beforeKeeping`, when given, sees every piece
// read before the piece is kept.
bool ReadFileBytes(const std::string& path, std::string& bytes,
                   const std::function<void(std::string_view)>& beforeKeeping = nullptr);

// The whole of phase 1 for the main file gSourceName.
void GatherSources();

// Phase 1 for a main file whose bytes are given, named gSourceName.
void GatherSourceText(std::string_view bytes);

// Replaces the name and every argument in use that equals a define's name
// by its value, following chains forward in declaration order; an argument
// refers to the value instead of copying it. The first form applies gDefines
// and charges every value it puts in place to the text budget, reporting at
// `where`; the second applies any list of pairs (macro-local names) and
// charges nothing.
void ApplySubstitutions(cStatement& statement, const cSourceLine& where);
void ApplySubstitutions(cStatement& statement, const cDefineList& defines);

bool IsFriendlyNameUsed(const std::string& name);
std::string JoinStrings(const std::vector<std::string>& list);

// Gives every line its instruction address: the number of lines before it
// that are not handled.
void NumberLines();

#endif
