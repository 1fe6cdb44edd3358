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

}  // namespace
}  // namespace tv
