// Text cutting shared by the statement parser, the gathering walk and the
// directives: trimming, quote removal and the splitting mode that keeps
// empty pieces.
#ifndef OLVEN_COMPILER_TOKENIZER_H
#define OLVEN_COMPILER_TOKENIZER_H

#include <string>
#include <string_view>
#include <vector>

struct cToken {
    std::string text;
    char delimiter = '\0';  // the character that ended the token; '\0' at the end of the text
};

// Removes blanks, tabs, carriage returns, line feeds, vertical tabs and form
// feeds at both ends.
std::string TrimWhiteSpace(const std::string& text);
std::string_view TrimmedView(std::string_view text);

// The text with every "'" removed, wherever it stands.
std::string WithoutQuotes(std::string text);

// Cuts `text` at every character of `delimiters`. Empty pieces are kept up to
// the last non-empty one; trailing empty pieces are dropped, except that a
// text made only of delimiters still gives its first (empty) piece. An empty
// text gives no token.
std::vector<cToken> SplitKeepingEmpty(const std::string& text, const char* delimiters);

// The first pieces of the same split, without copying: `count` is the number
// of tokens SplitKeepingEmpty would give, `pieces` the first of them (empty
// views beyond `count`) and `firstDelimiter` the character that ended the
// first token.
struct cLeadingPieces {
    static constexpr size_t kKept = 3;
    std::string_view pieces[kKept];
    size_t count = 0;
    char firstDelimiter = '\0';
};
cLeadingPieces SplitLeadingPieces(std::string_view text, const char* delimiters);

#endif
