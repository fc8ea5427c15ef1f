// The name tables' hash: names chosen so that the standard hash sends them
// all to one slot of a table are spread by the keyed hash, and the tables
// still find every name.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "KeyedHash.h"
#include "NamedList.h"

namespace {

constexpr size_t kLowBits = 10;
constexpr size_t kLowMask = (size_t{1} << kLowBits) - 1;

// `count` names whose standard hashes agree in their low kLowBits bits: all
// of them start their search at the same slot of a table of 1,024.
std::vector<std::string> NamesMeetingInTheStandardHash(size_t count)
{
    std::vector<std::string> names;
    for (size_t i = 0; names.size() < count; ++i) {
        std::string name = "v" + std::to_string(i);
        if ((std::hash<std::string>()(name) & kLowMask) == 0) names.push_back(std::move(name));
    }
    return names;
}

TEST(KeyedHash, SpreadsNamesThatMeetInTheStandardHash)
{
    const std::vector<std::string> names = NamesMeetingInTheStandardHash(64);
    std::set<size_t> slots;
    for (const std::string& name : names) slots.insert(KeyedHash(name) & kLowMask);
    // 64 names in 1,024 slots: a random key leaves hardly any two together.
    EXPECT_GT(slots.size(), 48u);
}

TEST(KeyedHash, EqualTextsHashAlikeWhateverHoldsThem)
{
    const std::string text = "a name of some length, longer than eight bytes";
    EXPECT_EQ(KeyedHash(text), KeyedHash(std::string_view(text)));
    EXPECT_EQ(KeyedHash(std::string(text)), KeyedHash(text));
    EXPECT_NE(KeyedHash("ab"), KeyedHash("ba"));
    EXPECT_NE(KeyedHash(std::string("a\0", 2)), KeyedHash("a"));
}

struct cEntry {
    std::string name;
    int value;
};

TEST(KeyedHash, NamedListFindsFirstAndLastOfNamesThatMeetInTheStandardHash)
{
    const std::vector<std::string> names = NamesMeetingInTheStandardHash(200);
    cNamedList<cEntry> list;
    for (size_t i = 0; i < names.size(); ++i) list.push_back({names[i], static_cast<int>(i)});
    for (size_t i = 0; i < names.size(); ++i) list.push_back({names[i], static_cast<int>(1000 + i)});
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(list[list.first(names[i])].value, static_cast<int>(i));
        EXPECT_EQ(list[list.last(names[i])].value, static_cast<int>(1000 + i));
    }
    EXPECT_FALSE(list.contains("v-none"));
}

} // namespace
