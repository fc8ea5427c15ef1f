// The define list follows each chain once and remembers where it ended; a
// define appended later must still continue every chain whose end it names,
// exactly as walking all the defines in declaration order would.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "DefineList.h"

namespace {

// Every define in declaration order, comparing the word as it stands.
std::string WalkAll(const std::vector<cDefine>& defines, std::string word)
{
    for (const cDefine& define : defines)
        if (word == define.name) word = define.value.str();
    return word;
}

std::string Resolved(const cDefineList& defines, const std::string& word)
{
    const cDefine* define = defines.Resolve(word);
    return define ? define->value.str() : word;
}

TEST(DefineList, AChainResolvedBeforeItGrowsFollowsTheDefinesAppendedLater)
{
    cDefineList defines;
    defines.push_back({"A", "B"});
    EXPECT_EQ(Resolved(defines, "A"), "B");
    defines.push_back({"B", "C"});
    EXPECT_EQ(Resolved(defines, "A"), "C");
    EXPECT_EQ(Resolved(defines, "B"), "C");
    // Declared after the define of B to C: it does not reach back.
    defines.push_back({"C", "B"});
    EXPECT_EQ(Resolved(defines, "A"), "B");
    defines.push_back({"B", "Z"});
    EXPECT_EQ(Resolved(defines, "A"), "Z");
    EXPECT_EQ(Resolved(defines, "C"), "Z");
    EXPECT_EQ(defines.Resolve("Z"), nullptr);
}

// Small names, so that chains, cycles, redefinitions and defines of a name
// to itself are all frequent; every name is resolved after every append.
TEST(DefineList, AgreesWithAWalkOverEveryDefine)
{
    const std::vector<std::string> names = {"A", "B", "C", "D", "1"};
    std::mt19937 random(28);
    std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
    for (int list = 0; list < 300; ++list) {
        cDefineList defines;
        std::vector<cDefine> all;
        const int length = 1 + list % 24;
        for (int i = 0; i < length; ++i) {
            const cDefine define{names[pick(random)], names[pick(random)]};
            defines.push_back(define);
            all.push_back(define);
            for (const std::string& word : names)
                ASSERT_EQ(Resolved(defines, word), WalkAll(all, word)) << "list " << list << ", define " << i;
        }
    }
}

} // namespace
