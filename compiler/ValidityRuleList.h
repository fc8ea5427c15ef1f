// cValidityRuleList - the !validate rules in declaration order, and what the
// rules of each function admit, found by one lookup.
//
// Several rules of one name are alternatives: an instruction passes when any
// of them does. Trying them in turn would cost every instruction as many
// steps as its name has rules, so each rule is reduced, as it is appended,
// to what it admits: anything, nothing, or the instructions whose operands
// have exactly the types its letters ask for.
#ifndef OLVEN_COMPILER_VALIDITYRULELIST_H
#define OLVEN_COMPILER_VALIDITYRULELIST_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KeyedHash.h"
#include "OlvenCore.h"

struct cValidityRule {
    std::string function;
    char pattern[8] = {'0', '0', '0', '0', '0', '0', '0', '0'};
};

// The type of each operand of an instruction, position by position.
using OperandTypes = int32_t[CORE_OPERAND_COUNT];

class cValidityRuleList {
public:
    void push_back(const cValidityRule& rule);

    int size() const { return static_cast<int>(rules_.size()); }
    bool empty() const { return rules_.empty(); }
    const cValidityRule& operator[](int i) const { return rules_[static_cast<size_t>(i)]; }

    // True when at least one rule of `function` passes operands of these
    // types; a function without rules passes nothing.
    bool Admits(const std::string& function, const OperandTypes& types) const;

private:
    struct cAdmitted {
        bool anything = false;
        std::unordered_set<uint64_t> shapes;  // one byte per position: its type
    };

    std::vector<cValidityRule> rules_;
    std::unordered_map<std::string, cAdmitted, cKeyedHash> byFunction_;
};

#endif
