#include "Parser.h"

#include <vector>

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

const std::string& TokenOrEmpty(const std::vector<cToken>& tokens, size_t i)
{
    static const std::string empty;
    return i < tokens.size() ? tokens[i].text : empty;
}

// name(a1, ..., an) or dest = name(a1, ..., an)
void ParseCall(const std::vector<cToken>& parenTokens, cStatement& statement, bool* tooManyArgs)
{
    const std::string head = TrimWhiteSpace(parenTokens[0].text);
    const std::string& argText = parenTokens[1].text;

    int slot = 0;
    if (head.find('=') != std::string::npos) {
        std::vector<cToken> sides = SplitKeepingEmpty(head, "=");
        statement.args[slot++] = TrimWhiteSpace(TokenOrEmpty(sides, 0));
        statement.name = TrimWhiteSpace(TokenOrEmpty(sides, 1));
    } else {
        statement.name = head;
    }

    for (const cToken& token : SplitKeepingEmpty(argText, ",")) {
        std::string argument = TrimWhiteSpace(token.text);
        if (argument.empty()) continue;
        if (slot == kMaxStatementArgs) {
            if (tooManyArgs) *tooManyArgs = true;
            break;
        }
        statement.args[slot++] = std::move(argument);
    }
    statement.count = slot;
}

// dest = x  or  dest = a op b
void ParseAssignment(const std::vector<cToken>& sides, cStatement& statement)
{
    const std::string dest = TrimWhiteSpace(sides[0].text);
    std::string expression = TrimWhiteSpace(sides[1].text);

    const bool firstNegative = !expression.empty() && expression[0] == '-';
    if (firstNegative) expression.erase(0, 1);
    const std::string firstSign = firstNegative ? "-" : "";

    const std::vector<cToken> operands = SplitKeepingEmpty(expression, "+-/*%");
    switch (operands.size()) {
    case 1:
        statement.name = "load";
        statement.args[0] = dest;
        statement.args[1] = TrimWhiteSpace(firstSign + operands[0].text);
        statement.count = 2;
        return;
    case 2:
    case 3: {
        statement.name = OperationName(operands[0].delimiter);
        statement.args[0] = dest;
        statement.args[1] = firstSign + TrimWhiteSpace(operands[0].text);
        std::string second = TrimWhiteSpace(operands[1].text);
        // "a - -3": the second operand's own sign shows as an empty operand
        // between two operators.
        if (second.empty()) second = "-" + TokenOrEmpty(operands, 2);
        statement.args[2] = second;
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
    const size_t comment = text.find("//");
    return TrimWhiteSpace(comment == std::string::npos ? text : text.substr(0, comment));
}

cStatement ParseStatement(const std::string& text, bool* tooManyArgs)
{
    cStatement statement;
    const std::string s = StripComment(text);

    const std::vector<cToken> parenTokens = SplitKeepingEmpty(s, "()");
    if (parenTokens.size() >= 2) {
        ParseCall(parenTokens, statement, tooManyArgs);
        return statement;
    }

    const std::vector<cToken> sides = SplitKeepingEmpty(s, "=");
    if (sides.size() >= 2) {
        ParseAssignment(sides, statement);
        return statement;
    }

    statement.name = TokenOrEmpty(sides, 0);
    statement.args[0] = "0";
    statement.count = 1;
    return statement;
}
