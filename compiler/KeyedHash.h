// cKeyedHash - the hash of every table the compiler keys by script text.
//
// A fixed hash lets a script choose names that all land on one slot and
// turn each lookup into a walk past every name before it: 100,000 such
// variable names cost a hundred times what ordinary names do. This hash is
// SipHash-1-3 under a key drawn afresh for each run, so no script can know
// in advance which names meet. Nothing the compiler writes follows the
// order of a hashed table, so its output is the same from run to run.
#ifndef OLVEN_COMPILER_KEYEDHASH_H
#define OLVEN_COMPILER_KEYEDHASH_H

#include <cstddef>
#include <string_view>

size_t KeyedHash(std::string_view text);

struct cKeyedHash {
    size_t operator()(std::string_view text) const { return KeyedHash(text); }
};

#endif
