/*
 * Checks how region texts become values, how two values give an order code, and how the tables
 * built from those codes count, compare and hide values. The codes run 0 to 3: 1 when the first
 * value is earlier, 3 when later, 2 for the same year, and 0 when no order is known. ValueTable's
 * text and value take a region, then a species, both counted from 1. PairCodes::code takes a
 * species, then two regions. The Table and Regions fixtures build rows of regions with one column
 * per species.
 */
#include "invasion/order_codes.h"

#include <gtest/gtest.h>

#include "tests/invasion/invasion_fixtures.h"

namespace tv {
namespace {

using testdata::Region;
using testdata::Regions;
using testdata::Table;

// Each test text must parse. A failure is reported with the text, and the test still goes on with
// whatever v holds, so later checks fail instead of the test stopping.
RegionValue Value(const std::string& text) {
    RegionValue v;
    EXPECT_TRUE(ReadRegionValue(text, v)) << text;
    return v;
}

// Keywords match only in their exact spelling, so "arrived" and "unknown" fail. A number may carry
// a leading space, a fraction and an exponent. A unit after the number fails, as do an empty text
// and a number beyond double range such as "1e400".
TEST(RegionValue, KeywordsExactlyAndNumbers) {
    struct Case {
        std::string text;
        bool ok;
        Presence kind;
        double year;
    };
    const Case cases[] = {
        {"分布", true, Presence::Arrived, 0},     {"Arrived", true, Presence::Arrived, 0},
        {"未分布", true, Presence::NotYet, 0},    {"NotYetArrived", true, Presence::NotYet, 0},
        {"不明", true, Presence::Unknown, 0},     {"Unknown", true, Presence::Unknown, 0},
        {"1998", true, Presence::Year, 1998},     {" 1998.5", true, Presence::Year, 1998.5},
        {"-3E+2", true, Presence::Year, -300},    {"arrived", false, Presence::Unknown, 0},
        {"unknown", false, Presence::Unknown, 0}, {"1998年", false, Presence::Unknown, 0},
        {"", false, Presence::Unknown, 0},        {"1e400", false, Presence::Unknown, 0},
    };
    for (const Case& c : cases) {
        RegionValue v;
        EXPECT_EQ(ReadRegionValue(c.text, v), c.ok) << c.text;
        // The year is checked only for accepted texts, and every keyword case expects 0.
        if (!c.ok) continue;
        EXPECT_EQ(v.kind, c.kind) << c.text;
        EXPECT_EQ(v.year, c.year) << c.text;
    }
}

// A year or 分布 against 分布 gives 0, as do two equal keywords and anything against 不明. 未分布 against a
// year or against 分布 gives 1 to the other value, which is earlier.
TEST(OrderCode, TableBothWays) {
    struct Case {
        std::string a, b;
        int code;
    };
    const Case cases[] = {
        {"1990", "分布", 0}, {"分布", "未分布", 1}, {"1990", "1990", 2},     {"1990", "2000", 1},
        {"2000", "1990", 3}, {"1990", "未分布", 1}, {"未分布", "未分布", 0}, {"分布", "分布", 0},
        {"不明", "1990", 0}, {"不明", "未分布", 0}, {"不明", "分布", 0},     {"Arrived", "NotYetArrived", 1},
    };
    for (const Case& c : cases) {
        // Both texts go through Value, so a text that fails to parse shows up as a failure inside
        // it rather than as a wrong code.
        const int forward = OrderCode(Value(c.a), Value(c.b));
        const int backward = OrderCode(Value(c.b), Value(c.a));
        EXPECT_EQ(forward, c.code) << c.a << " " << c.b;
        // The other way round 1 and 3 swap, 2 and 0 stay.
        EXPECT_EQ(backward, c.code == 0 ? 0 : 4 - c.code) << c.b << " " << c.a;
    }
}

// A region against itself is 2 only when the species has a year there. Species 1 in region 1
// (1990) gives 2, while 未分布, 分布 and Arrived all give 0.
TEST(PairCodes, ARegionAgainstItselfOnlyWithAYear) {
    // Rows are regions and columns are species: region 3 holds 2001 for species 1 and Arrived for
    // species 2.
    const ValueTable t = Table({{"1990", "分布"}, {"未分布", "不明"}, {"2001", "Arrived"}});
    const PairCodes codes(t);
    EXPECT_EQ(codes.code(1, 1, 1), 2);
    EXPECT_EQ(codes.code(1, 2, 2), 0);
    EXPECT_EQ(codes.code(2, 1, 1), 0);
    EXPECT_EQ(codes.code(2, 3, 3), 0);
    // Any pair, either order, as OrderCode gives it.
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= 3; ++i)
            for (int l = 1; l <= 3; ++l) {
                // Self-pairs are checked above, so the loop covers only distinct regions.
                if (i == l) continue;
                EXPECT_EQ(codes.code(k, i, l), OrderCode(t.value(i, k), t.value(l, k))) << k << i << l;
            }
}

// The three spellings null, NULL and Null each become Unknown and each raise the notice once. The
// notice text is English even though the Japanese text set is passed.
TEST(CodeValues, MissingValuesAreUnknownWithOneNoticeEach) {
    const VectorData d = Regions({"a", "b", "c"}, {{"r1", {"null", "1990", "NULL"}}, {"r2", {"Null", "分布", "2000"}}});
    std::vector<std::string> notices, shown;
    Feedback::Hooks h;
    h.notice = [&](const std::string& t) { notices.push_back(t); };
    // Only channel 1 is recorded, and messages on any other channel are dropped.
    h.showOn = [&](int channel, const std::string& t) {
        if (channel == 1) shown.push_back(t);
    };
    ValueTable t;
    ASSERT_TRUE(CodeValues(d, {1, 2, 3}, {"a", "b", "c"}, 0, JapaneseTexts(), t, Feedback(h)));
    EXPECT_EQ(notices, std::vector<std::string>(3, "Missing value is considered to be Unknown"));
    // The stored text of a missing value is the keyword Unknown, not the spelling found in the
    // file.
    EXPECT_EQ(t.text(1, 1), "Unknown");
    EXPECT_EQ(t.text(1, 3), "Unknown");
    EXPECT_EQ(t.text(2, 1), "Unknown");
    // A real year next to missing values is kept as read.
    EXPECT_EQ(t.value(2, 3).year, 2000);
    // Each value as it is read (region by region), then the label emptied.
    EXPECT_EQ(shown, (std::vector<std::string>{"null", "1990", "NULL", "Null", "分布", "2000", ""}));
}

// The failure comes back in the returned RunStatus, whose message uses the Japanese text set to
// name region 北区, species b and the value 多い.
TEST(CodeValues, AValueNeitherKeywordNorNumberStopsNamingRegionAndSpecies) {
    const VectorData d = Regions({"a", "b"}, {{"r1", {"1990", "1991"}}, {"北区", {"2000", "多い"}}});
    ValueTable t;
    const RunStatus r = CodeValues(d, {1, 2}, {"a", "b"}, 0, JapaneseTexts(), t, Feedback());
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, "地域 北区 の種 b の値「多い」は年でもキーワード（未分布，分布，不明）でもありません");
}

// Round(ratio × regions) regions stay for training and the rest are hidden in the target column. A
// hidden year becomes 未分布, a hidden 分布 or Arrived becomes 不明, and a hidden 未分布 stays as it is. The
// return value is the number of regions hidden, so ratios of 1 or more return 0.
TEST(ValidationSplit, HidesKeywordsFirstThenTheLatestYears) {
    // Target column 2; three keyword values, seven years.
    std::vector<std::vector<std::string>> rows = {
        {"1", "1995"}, {"1", "分布"},    {"1", "2003"}, {"1", "未分布"}, {"1", "1990"},
        {"1", "2003"}, {"1", "Arrived"}, {"1", "2001"}, {"1", "1985"},   {"1", "1999"},
    };
    struct Case {
        double ratio;
        int hidden;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        // Ten regions, ratio 0.5: the three keywords, then 2003 twice (the earlier region first).
        {0.5, 5, {"1995", "不明", "未分布", "未分布", "1990", "未分布", "不明", "2001", "1985", "1999"}},
        // 0.55 x 10 = 5.5 rounds to the even 6: four hidden.
        {0.55, 4, {"1995", "不明", "未分布", "未分布", "1990", "2003", "不明", "2001", "1985", "1999"}},
        // 4.5 rounds to the even 4: six hidden.
        {0.45, 6, {"1995", "不明", "未分布", "未分布", "1990", "未分布", "不明", "未分布", "1985", "1999"}},
        {1, 0, {"1995", "分布", "2003", "未分布", "1990", "2003", "Arrived", "2001", "1985", "1999"}},
        {1.7, 0, {"1995", "分布", "2003", "未分布", "1990", "2003", "Arrived", "2001", "1985", "1999"}},
        {0, 10, {"未分布", "不明", "未分布", "未分布", "未分布", "未分布", "不明", "未分布", "未分布", "未分布"}},
        // Below 0 one region stays: the earliest year.
        {-0.3, 9, {"未分布", "不明", "未分布", "未分布", "未分布", "未分布", "不明", "未分布", "1985", "未分布"}},
    };
    for (const Case& c : cases) {
        // Each case builds a fresh table, because ValidationSplit rewrites it in place.
        ValueTable t = Table(rows, 2);
        EXPECT_EQ(ValidationSplit(t, c.ratio), c.hidden) << c.ratio;
        for (int i = 1; i <= 10; ++i) {
            EXPECT_EQ(t.text(i, 2), c.after[static_cast<std::size_t>(i - 1)]) << c.ratio << " region " << i;
            // The original target text stays readable through unmaskedText, and column 1 is never
            // touched.
            EXPECT_EQ(t.unmaskedText(i), rows[static_cast<std::size_t>(i - 1)][1]);
            EXPECT_EQ(t.text(i, 1), "1");
        }
    }
}

// At (hayai, i, l), (onaji, i, l) and (osoi, i, l), CountOrders holds how many species give code
// 1, 2 and 3 for regions i and l. Swapping the regions swaps hayai with osoi and leaves onaji as
// it is.
TEST(OrderCounts, CountSpeciesByCode) {
    // Three species over three regions.
    const ValueTable t = Table({{"1990", "分布", "2000"}, {"1995", "未分布", "2000"}, {"不明", "1980", "1990"}});
    const PairCodes codes(t);
    const OrderCounts c = CountOrders(codes);
    // (1, 2): 1990 < 1995, 分布 before 未分布, 2000 = 2000.
    EXPECT_EQ(c.at(c.hayai, 1, 2), 2);
    EXPECT_EQ(c.at(c.onaji, 1, 2), 1);
    EXPECT_EQ(c.at(c.osoi, 1, 2), 0);
    EXPECT_EQ(c.at(c.osoi, 2, 1), 2);
    EXPECT_EQ(c.at(c.onaji, 2, 1), 1);
    // (2, 3): 未分布 against 1980 is later; 2000 after 1990.
    EXPECT_EQ(c.at(c.osoi, 2, 3), 2);
    EXPECT_EQ(c.at(c.hayai, 3, 2), 2);
    // A region against itself: its years.
    EXPECT_EQ(c.at(c.onaji, 1, 1), 2);
    EXPECT_EQ(c.at(c.onaji, 3, 3), 2);
    // A region against itself never counts in hayai or osoi, because a value is never earlier than
    // itself.
    EXPECT_EQ(c.at(c.hayai, 3, 3), 0);
}

// Pairs of regions are unordered here. validPairs(k, m) counts pairs with a nonzero code for both
// species, and sameOrderPairs counts those where both codes match. Species 2 has four years,
// giving C(4,2) = 6 pairs, and species 1 has three, giving 3.
TEST(SpeciesAgreement, ValidAndSameOrderPairs) {
    // Species 1 and 2 agree on (1,2), disagree on (1,3); species 3 compares nothing.
    const ValueTable t =
        Table({{"1990", "1980", "不明"}, {"1995", "1985", "不明"}, {"1991", "1970", "分布"}, {"不明", "1999", "分布"}});
    const SpeciesAgreement a = AgreementOf(PairCodes(t));
    EXPECT_EQ(a.validPairs(1, 1), 3);
    EXPECT_EQ(a.sameOrderPairs(1, 1), 3);
    EXPECT_EQ(a.validPairs(2, 2), 6);
    EXPECT_EQ(a.validPairs(1, 2), 3);
    EXPECT_EQ(a.validPairs(2, 1), 3);
    // (1,2) earlier both; (1,3) 1990 < 1991 but 1980 > 1970; (2,3) 1995 > 1991, 1985 > 1970.
    EXPECT_EQ(a.sameOrderPairs(1, 2), 2);
    // Species 3 holds only 不明 and 分布, and every pair of these gives code 0, so it has no valid
    // pair even with itself.
    EXPECT_EQ(a.validPairs(3, 3), 0);
    EXPECT_EQ(a.validPairs(1, 3), 0);
}

// ValidCounts gives, for each region, how many nonzero codes it has against every region, itself
// included, over all species except the target; 0 leaves out none. For region 3, species 2 has
// 1995 against 未分布 and against itself, giving 2, while species 1 is 不明 there and adds 0.
TEST(ValidCounts, ComparisonsOfEachRegionWithoutTheTarget) {
    const ValueTable t = Table({{"1990", "未分布"}, {"2000", "分布"}, {"不明", "1995"}});
    const PairCodes codes(t);
    // Species 1: (1,1), (2,2) and the pair (1,2) both ways; species 2: the
    // pairs (1,2) and (1,3) both ways and (3,3).
    EXPECT_EQ(ValidCounts(codes, 0), (std::vector<int>{4, 3, 2}));
    // Target 2 leaves only species 1, and target 1 leaves only species 2.
    EXPECT_EQ(ValidCounts(codes, 2), (std::vector<int>{2, 2, 0}));
    EXPECT_EQ(ValidCounts(codes, 1), (std::vector<int>{2, 1, 2}));
}

}  // namespace
}  // namespace tv
