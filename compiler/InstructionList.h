// cInstructionList - the object code's instructions, held packed.
//
// Most instructions use two or three of their eight operands, and a long
// script has hundreds of thousands of instructions: the operands after an
// instruction's last used one (NONE 0, as every operand starts) are not
// stored. Reading an instruction gives it back whole, as the core and the
// description file take it.
#ifndef OLVEN_COMPILER_INSTRUCTIONLIST_H
#define OLVEN_COMPILER_INSTRUCTIONLIST_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Records.h"

class cInstructionList {
public:
    // Room for `instructions` instructions with `operands` operands in all.
    void reserve(size_t instructions, size_t operands);
    void push_back(const cInstruction& instruction);

    size_t size() const { return heads_.size(); }
    bool empty() const { return heads_.empty(); }
    cInstruction operator[](size_t i) const;
    cInstruction back() const { return (*this)[size() - 1]; }

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = cInstruction;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = cInstruction;

        const_iterator(const cInstructionList& list, size_t at) : list_(&list), at_(at) {}
        cInstruction operator*() const { return (*list_)[at_]; }
        const_iterator& operator++()
        {
            ++at_;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }
        bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

    private:
        const cInstructionList* list_;
        size_t at_;
    };
    const_iterator begin() const { return const_iterator(*this, 0); }
    const_iterator end() const { return const_iterator(*this, size()); }

private:
    struct cHead {
        int32_t address;
        int32_t line;
        const char* file;
        const char* name;
        uint32_t firstOperand;  // in operands_
        uint32_t operandCount;
    };
    std::vector<cHead> heads_;
    std::vector<cOperand> operands_;
};

#endif
