// cNamedList - an ordered list of records with a hash index on a name.
//
// The compiler's declaration lists keep declaration order and allow
// duplicates, and its rules ask both for "the first match" and for "the last
// match wins". Scanning the list for each lookup would make compilation grow
// quadratically with the script, so every name maps to the ascending
// positions of the records that carry it.
#ifndef OLVEN_COMPILER_NAMEDLIST_H
#define OLVEN_COMPILER_NAMEDLIST_H

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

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
        positions_[KeyOf()(record)].push_back(static_cast<int>(records_.size()));
        records_.push_back(record);
    }

    int size() const { return static_cast<int>(records_.size()); }
    bool empty() const { return records_.empty(); }
    const T& operator[](int i) const { return records_[static_cast<size_t>(i)]; }
    T& operator[](int i) { return records_[static_cast<size_t>(i)]; }
    typename std::vector<T>::const_iterator begin() const { return records_.begin(); }
    typename std::vector<T>::const_iterator end() const { return records_.end(); }

    bool contains(const std::string& key) const { return positions_.count(key) != 0; }

    // Position of the first record with this key, or npos.
    int first(const std::string& key) const
    {
        auto found = positions_.find(key);
        return found == positions_.end() ? npos : found->second.front();
    }

    // Position of the last record with this key, or npos.
    int last(const std::string& key) const
    {
        auto found = positions_.find(key);
        return found == positions_.end() ? npos : found->second.back();
    }

    // Position of the first record with this key after position `after`, or npos.
    int next(const std::string& key, int after) const
    {
        auto found = positions_.find(key);
        if (found == positions_.end()) return npos;
        const std::vector<int>& at = found->second;
        auto it = std::upper_bound(at.begin(), at.end(), after);
        return it == at.end() ? npos : *it;
    }

    // Every position with this key, ascending.
    const std::vector<int>& all(const std::string& key) const
    {
        static const std::vector<int> none;
        auto found = positions_.find(key);
        return found == positions_.end() ? none : found->second;
    }

    void clear()
    {
        records_.clear();
        positions_.clear();
    }

private:
    std::vector<T> records_;
    std::unordered_map<std::string, std::vector<int>> positions_;
};

#endif
