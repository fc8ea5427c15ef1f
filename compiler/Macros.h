// Macro definition (phase 1) and expansion (phase 2).
#ifndef OLVEN_COMPILER_MACROS_H
#define OLVEN_COMPILER_MACROS_H

#include <functional>
#include <string>
#include <string_view>

#include "Records.h"

// Reads the definition that starts at gCurrentLine ("!macro_def") and leaves
// gCurrentLine on its "!macro_end" line.
void DefineMacro();

// Phase 2: replaces every macro call in gSourceLines by its expansion block.
void ExpandMacros();

// True when one of the space-separated words of `list`, with its quotes
// removed, equals `word`.
bool ListContainsWord(std::string list, std::string word);

// The emit flag after a body's "!if" line: its condition decides, or the
// flag stays as it was when the keyword is not one of the four.
bool EvaluateMacroCondition(const cStatement& condition, bool emitting);

// Replaces every occurrence of `from` in `text` by `to`, left to right; the
// inserted text is not searched again. When there is an occurrence, the new
// text is built, and `beforeBuilding` (when given) learns its length first.
void ReplaceAllOccurrences(std::string& text, std::string_view from, std::string_view to,
                           const std::function<void(size_t)>& beforeBuilding = nullptr);

#endif
