// Text cutting shared by the statement parser, the gathering walk and the
// directives: trimming, quote removal and the splitting mode that keeps
// empty pieces.
#ifndef OLVEN_COMPILER_TOKENIZER_H
#define OLVEN_COMPILER_TOKENIZER_H

#include <functional>
#include <string>
#include <string_view>

// Removes blanks, tabs, carriage returns, line feeds, vertical tabs and form
// feeds at both ends.
std::string_view TrimmedView(std::string_view text);

// The text with every "'" removed, wherever it stands.
std::string WithoutQuotes(std::string text);

// Cuts `text` at every character of `delimiters` and hands each piece, in
// order, to `visit` with the character that ended it ('\0' at the end of the
// text), without copying. Empty pieces are kept up to the last non-empty one;
// trailing empty pieces are dropped, except that a text made only of
// delimiters still gives its first (empty) piece. An empty text gives none.
// A reader that stops early (through an ERROR) has cost only what it read.
void ForEachPieceKeepingEmpty(std::string_view text, const char* delimiters,
                              const std::function<void(std::string_view piece, char delimiter)>& visit);

// The first pieces of the same split: `count` is the number of pieces
// ForEachPieceKeepingEmpty gives, `pieces` the first of them (empty views
// beyond `count`) and `firstDelimiter` the character that ended the first.
struct cLeadingPieces {
    static constexpr size_t kKept = 3;
    std::string_view pieces[kKept];
    size_t count = 0;
    char firstDelimiter = '\0';
};
cLeadingPieces SplitLeadingPieces(std::string_view text, const char* delimiters);

#endif
