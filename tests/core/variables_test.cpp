#include "core/variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// The hashed lookup gives the answers of the plain scan: the last of equal
// names, exact case and blanks, nothing beyond the count.
TEST(NameLookup, AnswersAsTheScan) {
    const std::vector<std::string> names = {"a", "b", "a", "A", " a", "", "c", "tail"};
    for (int count : {0, 3, 7, 8, 20}) {
        const NameLookup index(names, count);
        for (const char* q : {"a", "b", "A", " a", "", "c", "tail", "missing"})
            EXPECT_EQ(index(q), LastIndexOf(names, count, q)) << "count " << count << " name \"" << q << "\"";
    }
}

TEST(NameLookup, ManyColumns) {
    std::vector<std::string> names;
    for (int i = 0; i < 200000; ++i) names.push_back("c" + std::to_string(i % 150000));
    const NameLookup index(names, static_cast<int>(names.size()));
    EXPECT_EQ(index("c0"), 150001);
    EXPECT_EQ(index("c149999"), 150000);
    EXPECT_EQ(index("c150000"), 0);
}

// Grown name by name from nothing, through many doublings: a name given again
// keeps its first position under Keep::First and takes the new one under
// Keep::Last; names differing only in length, a trailing zero byte or one
// late byte stay apart.
TEST(NameLookup, GrowsKeepingFirstOrLast) {
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) names.push_back("name" + std::to_string(i % 1700));
    for (const char* extra : {"", "a", "ab", "abcdefgh", "abcdefgh1", "abcdefgi1", "12345678abcdefgh"})
        names.push_back(extra);
    names.push_back(std::string("a\0", 2));
    names.push_back("a");
    for (NameLookup::Keep keep : {NameLookup::Keep::First, NameLookup::Keep::Last}) {
        NameLookup index(keep);
        for (std::size_t i = 0; i < names.size(); ++i) index.add(names[i], static_cast<int>(i) + 1);
        std::vector<std::string> queries = names;
        queries.push_back("name1700");
        queries.push_back("b");
        queries.push_back("abcdefg");
        for (const std::string& q : queries) {
            int want = 0;
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == q && (want == 0 || keep == NameLookup::Keep::Last)) want = static_cast<int>(i) + 1;
            EXPECT_EQ(index(q), want) << (keep == NameLookup::Keep::First ? "first " : "last ") << "\"" << q << "\"";
        }
        EXPECT_EQ(index.size(), 1700u + 8u);
    }
}

}  // namespace
}  // namespace tv
