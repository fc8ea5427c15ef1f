// cDefineList - the defines in declaration order, with the chains they form
// followed once.
//
// A word equal to a define's name becomes its value, and that value is then
// compared with the defines declared after it, and so on. Walking that chain
// for every word would let a script of ten thousand defines, each naming the
// next, cost ten thousand steps per word. Instead each define learns, once,
// the define that continues its chain: the first later define whose name is
// its value. That one is either already declared or not yet, and a define
// appended later can only continue chains whose end has that name, so the
// link is made when the continuing define is appended, and never changes
// after. A word then jumps along the links, and every define it passes
// remembers the end it reached.
#ifndef OLVEN_COMPILER_DEFINELIST_H
#define OLVEN_COMPILER_DEFINELIST_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KeyedHash.h"
#include "NamedList.h"
#include "SharedText.h"

// A define, or any other pair of a name and the text that replaces it. The
// value is shared: every statement it is put in place in refers to it.
struct cDefine {
    std::string name;
    cSharedText value;
};

class cDefineList {
public:
    static constexpr int npos = cNamedList<cDefine>::npos;

    void push_back(const cDefine& define);

    int size() const { return defines_.size(); }
    bool empty() const { return defines_.empty(); }
    const cDefine& operator[](int i) const { return defines_[i]; }
    bool contains(const std::string& name) const { return defines_.contains(name); }

    // The define whose value `word` finally becomes, following the chain
    // forward in declaration order, or null when no define has its name.
    const cDefine* Resolve(const std::string& word) const;

private:
    cNamedList<cDefine> defines_;
    // Per define: the define that continues its chain, or npos while none
    // has been declared.
    std::vector<int> following_;
    // Per define: the furthest define its chain was seen to reach; a chain
    // may grow past it when a define continuing it is appended.
    mutable std::vector<int> reached_;
    // The defines no later define continues yet, by their value: the first
    // and the last of each value, chained through awaitingNext_.
    struct cAwaiting {
        int first;
        int last;
    };
    std::unordered_map<std::string_view, cAwaiting, cKeyedHash> awaiting_;
    std::vector<int> awaitingNext_;
};

#endif
