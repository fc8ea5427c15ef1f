// cNamedList - an ordered list of records with a hash index on a name.
//
// The compiler's declaration lists keep declaration order and allow
// duplicates, and its rules ask both for "the first match" and for "the last
// match wins". Scanning the list for each lookup would make compilation grow
// quadratically with the script, so the records of one name are chained in
// ascending order and an open-addressing table finds the first and the last
// of each name, under a hash that crafted names cannot make meet (see
// KeyedHash.h). The table holds positions only, never a copy of a name: a
// script that makes a new variable on every line has as many names as lines.
#ifndef OLVEN_COMPILER_NAMEDLIST_H
#define OLVEN_COMPILER_NAMEDLIST_H

#include <string>
#include <vector>

#include "KeyedHash.h"

// Key extractor for records whose key field is `name`.
struct cKeyByName {
    template <typename T>
    const std::string& operator()(const T& record) const { return record.name; }
};

template <typename T, typename KeyOf = cKeyByName>
class cNamedList {
public:
    static constexpr int npos = -1;

    void push_back(const T& record)
    {
        const int position = static_cast<int>(records_.size());
        records_.push_back(record);
        nextSame_.push_back(npos);
        if (4 * (keys_ + 1) > 3 * slots_.size()) Grow();
        const std::string& key = KeyOf()(record);
        const size_t hash = Hash(key);
        cSlot& slot = Find(key, hash);
        if (slot.first == npos) {
            slot = {hash, position, position};
            ++keys_;
        } else {
            nextSame_[static_cast<size_t>(slot.last)] = position;
            slot.last = position;
        }
    }

    int size() const { return static_cast<int>(records_.size()); }
    bool empty() const { return records_.empty(); }
    const T& operator[](int i) const { return records_[static_cast<size_t>(i)]; }
    T& operator[](int i) { return records_[static_cast<size_t>(i)]; }
    typename std::vector<T>::const_iterator begin() const { return records_.begin(); }
    typename std::vector<T>::const_iterator end() const { return records_.end(); }

    bool contains(const std::string& key) const { return first(key) != npos; }

    // Position of the first record with this key, or npos.
    int first(const std::string& key) const { return Lookup(key).first; }

    // Position of the last record with this key, or npos.
    int last(const std::string& key) const { return Lookup(key).last; }

    // Position of the first record with this key after position `after`, or npos.
    int next(const std::string& key, int after) const
    {
        if (after >= 0 && after < size() && KeyOf()(records_[static_cast<size_t>(after)]) == key)
            return nextSame_[static_cast<size_t>(after)];
        int at = first(key);
        while (at != npos && at <= after) at = nextSame_[static_cast<size_t>(at)];
        return at;
    }

    // Position of the next record with the key of the record at `at` (a
    // position first(), last() or next() gave), or npos.
    int nextSameKey(int at) const { return nextSame_[static_cast<size_t>(at)]; }

    void clear() { *this = cNamedList(); }

private:
    struct cSlot {
        size_t hash = 0;
        int first = npos;  // npos: an empty slot
        int last = npos;
    };

    static size_t Hash(const std::string& key) { return KeyedHash(key); }

    // The slot of `key`, or the empty slot where it would go. The table is
    // never full: it grows before it is three quarters full.
    cSlot& Find(const std::string& key, size_t hash)
    {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            cSlot& slot = slots_[i];
            if (slot.first == npos) return slot;
            if (slot.hash == hash && KeyOf()(records_[static_cast<size_t>(slot.first)]) == key) return slot;
        }
    }

    cSlot Lookup(const std::string& key) const
    {
        if (slots_.empty()) return cSlot();
        return const_cast<cNamedList*>(this)->Find(key, Hash(key));
    }

    void Grow()
    {
        std::vector<cSlot> old(slots_.empty() ? 16 : 2 * slots_.size());
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const cSlot& slot : old) {
            if (slot.first == npos) continue;
            size_t i = slot.hash & mask;
            while (slots_[i].first != npos) i = (i + 1) & mask;
            slots_[i] = slot;
        }
    }

    std::vector<T> records_;
    std::vector<int> nextSame_;  // per record: the next record with its key, or npos
    std::vector<cSlot> slots_;
    size_t keys_ = 0;
};

#endif
