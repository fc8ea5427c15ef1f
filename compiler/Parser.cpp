/*
 * Cuts one source line, with its comment removed, into a statement in one of three forms, tried in
 * this order: a call with parentheses, an assignment with '=', or a bare name. ParseCall splits
 * comma-separated arguments and puts any destination first. ParseAssignment maps a single operand
 * to "load" and a binary expression to the operation named by its first operator. A bare name gets
 * the single argument "0".
 */
#include "Parser.h"

#include <algorithm>
#include <string_view>

#include "Tokenizer.h"

namespace {

const char* OperationName(char op)
{
    switch (op) {
    case '+': return "add";
    case '-': return "sub";
    case '*': return "multiply";
    case '/': return "divide";
    default: return "convolve";  // '%'
    }
}

std::string_view StripCommentView(std::string_view text)
{
    const size_t comment = text.find("//");
    return TrimmedView(comment == std::string_view::npos ? text : text.substr(0, comment));
}

// name(a1, ..., an) or dest = name(a1, ..., an); `head` is the text before
// the first parenthesis, `argText` the text up to the next one.
void ParseCall(std::string_view head, std::string_view argText, cStatement& statement, bool* tooManyArgs)
{
    std::string_view args[kMaxStatementArgs];
    head = TrimmedView(head);
    int slot = 0;
    // A destination before '=' takes slot 0: "d = f(a, b)" gives args d, a, b with count 3, which
    // leaves one slot fewer for the listed arguments.
    if (head.find('=') != std::string_view::npos) {
        const cLeadingPieces sides = SplitLeadingPieces(head, "=");
        args[slot++] = TrimmedView(sides.pieces[0]);
        statement.name = TrimmedView(sides.pieces[1]);
    } else {
        statement.name = head;
    }

    size_t start = 0;
    // The loop runs one step past the end so the text after the last comma is also taken; empty
    // pieces, as in "a,,b", are skipped and use no slot.
    for (size_t i = 0; i <= argText.size(); ++i) {
        if (i < argText.size() && argText[i] != ',') continue;
        const std::string_view argument = TrimmedView(argText.substr(start, i - start));
        start = i + 1;
        if (argument.empty()) continue;
        if (slot == kMaxStatementArgs) {
            if (tooManyArgs) *tooManyArgs = true;
            break;
        }
        args[slot++] = argument;
    }
    statement.args.Assign(args, static_cast<size_t>(slot));
    statement.count = slot;
}

std::string Signed(bool negative, std::string_view text)
{
    std::string signedText;
    signedText.reserve(text.size() + 1);
    if (negative) signedText += '-';
    signedText += text;
    return signedText;
}

// dest = x  or  dest = a op b
void ParseAssignment(std::string_view destText, std::string_view expressionText, cStatement& statement)
{
    std::string_view expression = TrimmedView(expressionText);
    // The leading minus is taken off before splitting so it is not split off as an operator;
    // Signed puts it back on the first operand, so "-a * b" gives multiply with first operand
    // "-a".
    const bool firstNegative = !expression.empty() && expression[0] == '-';
    if (firstNegative) expression.remove_prefix(1);

    const cLeadingPieces operands = SplitLeadingPieces(expression, "+-/*%");
    switch (operands.count) {
    case 1: {
        statement.name = "load";
        const std::string first = Signed(firstNegative, operands.pieces[0]);
        const std::string_view args[] = {TrimmedView(destText), TrimmedView(first)};
        statement.args.Assign(args, 2);
        statement.count = 2;
        return;
    }
    case 2:
    case 3: {
        statement.name = OperationName(operands.firstDelimiter);
        const std::string first = Signed(firstNegative, TrimmedView(operands.pieces[0]));
        // "a - -3": the second operand's own sign shows as an empty operand
        // between two operators.
        const std::string_view trimmedSecond = TrimmedView(operands.pieces[1]);
        const std::string negatedThird = trimmedSecond.empty() ? Signed(true, operands.pieces[2]) : std::string();
        // Example: "x = a - -3" splits into "a", "" and "3" under '-', giving sub with args x, a,
        // -3.
        const std::string_view args[] = {TrimmedView(destText), first,
                                         trimmedSecond.empty() ? std::string_view(negatedThird) : trimmedSecond};
        statement.args.Assign(args, 3);
        statement.count = 3;
        return;
    }
    default:
        // Nothing to assign, or more operators than one line can hold.
        return;
    }
}

} // namespace

std::string StripComment(const std::string& text)
{
    return std::string(StripCommentView(text));
}

cStatement ParseStatement(const std::string& text, bool* tooManyArgs)
{
    cStatement statement;
    const std::string_view s = StripCommentView(text);

    // Parentheses are tried before '=', so "d = f(a)" is a call with destination d, not an
    // assignment.
    const cLeadingPieces parenPieces = SplitLeadingPieces(s, "()");
    if (parenPieces.count >= 2) {
        ParseCall(parenPieces.pieces[0], parenPieces.pieces[1], statement, tooManyArgs);
        return statement;
    }

    const cLeadingPieces sides = SplitLeadingPieces(s, "=");
    if (sides.count >= 2) {
        ParseAssignment(sides.pieces[0], sides.pieces[1], statement);
        return statement;
    }

    // With neither form, the whole text is the name and "0" its only argument, so a line holding
    // just "name" becomes name(0).
    statement.name = sides.pieces[0];
    const std::string_view zero[] = {"0"};
    statement.args.Assign(zero, 1);
    statement.count = 1;
    return statement;
}
