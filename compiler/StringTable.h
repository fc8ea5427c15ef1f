// cStringTable - the texts of a program's string literals, in order.
//
// A program may hold millions of literals, most of them short or empty: one
// string object each would cost 32 bytes for a literal of none. The texts
// are kept end to end in one block instead, with where each one ends, so a
// literal costs its bytes and four more.
#ifndef OLVEN_COMPILER_STRINGTABLE_H
#define OLVEN_COMPILER_STRINGTABLE_H

#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

class cStringTable {
public:
    // A table whose texts would no longer fit the 32-bit ends is out of
    // memory like any allocation that fails.
    void push_back(std::string_view text)
    {
        if (text.size() > std::numeric_limits<uint32_t>::max() - bytes_.size()) throw std::bad_alloc();
        bytes_ += text;
        ends_.push_back(static_cast<uint32_t>(bytes_.size()));
    }

    size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }

    std::string_view operator[](size_t i) const
    {
        const uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(bytes_).substr(begin, ends_[i] - begin);
    }

private:
    std::string bytes_;
    std::vector<uint32_t> ends_;
};

#endif
