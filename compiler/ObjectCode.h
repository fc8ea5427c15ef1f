// Phase 3: object-code compilation and validity rules.
#ifndef OLVEN_COMPILER_OBJECTCODE_H
#define OLVEN_COMPILER_OBJECTCODE_H

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "InstructionList.h"
#include "KeyedHash.h"
#include "Records.h"

// The instruction list of one compilation and the text its instructions
// point at. The core reads `file` and `name` as plain C strings, so the text
// must stay put while the instructions exist: it lives in a node-based set,
// which never moves an element, and each distinct text (a long macro call
// trail shared by many lines, say) is kept once.
class cObjectCode {
public:
    cObjectCode() = default;
    cObjectCode(const cObjectCode&) = delete;
    cObjectCode& operator=(const cObjectCode&) = delete;
    cObjectCode(cObjectCode&&) = default;
    cObjectCode& operator=(cObjectCode&&) = default;

    // Instruction i has address i: only lines that take an address compile.
    cInstructionList instructions;
    int listedLines = 0;  // lines written to USER-SCRIPT

    // A stable NUL-terminated copy of `text`, alive as long as this object.
    const char* KeepText(const std::string& text) { return texts_.insert(text).first->c_str(); }

    // The shared text itself, kept alive as long as this object: each
    // shared text once, however many lines carry it.
    const char* KeepText(const cSharedText& text) { return sharedTexts_.emplace(text.Identity(), text).first->second.c_str(); }

private:
    std::unordered_set<std::string, cKeyedHash> texts_;
    std::unordered_map<const void*, cSharedText> sharedTexts_;
};

// The reclassification pass (marks blank, comment and label lines) and the
// first numbering; runs before "STARTED OBJECT-CODE COMPILATION".
void PrepareObjectCode();

// The two passes and the whole-program checks.
void CompileObjectCode(cObjectCode& objectCode);

#endif
