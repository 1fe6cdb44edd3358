#include "core/missing_value.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// The three rules side by side: the one every tool uses (empty, "null" in
// any letter case), the exact text "null" of the few tools that take only
// that form, and the two held forms (empty, exact "null").
TEST(MissingValue, TheRulesSideBySide) {
    struct Case {
        const char* text;
        bool missing, nullText, emptyOrNull;
    };
    const Case cases[] = {
        {"", true, false, true},        {"null", true, true, true},     {"NULL", true, false, false},
        {"Null", true, false, false},   {" null", false, false, false}, {"null ", false, false, false},
        {"nulls", false, false, false}, {"0", false, false, false},     {"nul", false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsMissingValue(c.text), c.missing) << '"' << c.text << '"';
        EXPECT_EQ(IsNullText(c.text), c.nullText) << '"' << c.text << '"';
        EXPECT_EQ(IsEmptyOrNullText(c.text), c.emptyOrNull) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace tv
