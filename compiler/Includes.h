// "!include": finding, reading and inserting included files, and the chain
// of files that stand open around each line of the gathering walk.
#ifndef OLVEN_COMPILER_INCLUDES_H
#define OLVEN_COMPILER_INCLUDES_H

#include <memory>
#include <string>

#include "Records.h"

class cIncludes {
public:
    explicit cIncludes(const std::string& mainFile);
    ~cIncludes();
    cIncludes(const cIncludes&) = delete;
    cIncludes& operator=(const cIncludes&) = delete;

    // The walk has come to `line`: the included files whose lines all stand
    // before it are closed. Every line the walk passes must be reached, in
    // order, also those a macro definition takes.
    void Reach(SourceLinePosition line);

    // Carries out the "!include" at gCurrentLine, which the walk has
    // reached: its file's lines are inserted right after it.
    void Execute(cSourceLine& line);

private:
    struct cState;
    std::unique_ptr<cState> state_;
};

#endif
