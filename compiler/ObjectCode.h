// Phase 3: object-code compilation and validity rules.
#ifndef OLVEN_COMPILER_OBJECTCODE_H
#define OLVEN_COMPILER_OBJECTCODE_H

#include <deque>
#include <string>

#include "Records.h"

struct cObjectCode {
    // A deque keeps every instruction (and so the text its pointers reach
    // through `names`) at a fixed address while the list grows.
    std::deque<cInstruction> instructions;
    std::deque<std::string> names;   // backing text of each instruction's name
    int listedLines = 0;             // lines written to USER-SCRIPT
};

// The preparatory pass (marks blank, comment and label lines) and the first
// numbering; runs before "STARTED OBJECT-CODE COMPILATION".
void PrepareObjectCode();

// The two passes and the whole-program checks.
void CompileObjectCode(cObjectCode& objectCode);

#endif
