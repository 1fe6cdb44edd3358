#include "spatial/statistics.h"
#include "kit/category_label.h"

#include <gtest/gtest.h>

#include "core/numform.h"

namespace tv {
namespace {

// A category list made as the windows make it.
CategoryList ListOf(const std::vector<std::string>& texts, bool numeric) {
    Categories c;
    EXPECT_TRUE(category(
        numeric ? "v" : "v$", static_cast<int>(texts.size()),
        [&](int i) { return std::string_view(texts[static_cast<std::size_t>(i - 1)]); }, c,
        static_cast<int>(texts.size()) + 1, nullptr));
    return CategoryList(c, numeric, "null");
}

struct StatCase {
    std::vector<std::string> values;
    std::array<std::string, 5> summary;  // mean, max, min, sd, n
    std::array<std::string, 4> order;    // q1, median, q3, mode
};

TEST(SpatialStatistics, NumericSummaryAndOrderStatistics) {
    const std::vector<StatCase> cases = {
        {{"4", "1", "3", "2"}, {" 2.5", " 4", " 1", " 1.29099444873581", " 4"}, {" 1.5", " 2.5", " 3.5", " 2.5"}},
        {{"7"}, {" 7", " 7", " 7", "null", " 1"}, {" 7", " 7", " 7", " 7"}},
        {{"2", "2", "5"}, {" 3", " 5", " 2", " 1.73205080756888", " 3"}, {" 2", " 2", " 5", " 2"}},
        {{"1", "1", "3", "3"}, {" 2", " 3", " 1", " 1.15470053837925", " 4"}, {" 1", " 2", " 3", " 2"}},
        {{"5", "5", "5"}, {" 5", " 5", " 5", " 0", " 3"}, {" 5", " 5", " 5", " 5"}},
        {{}, {"null", "null", "null", "null", " 0"}, {"null", "null", "null", "null"}},
        {{"-3", "10"}, {" 3.5", " 10", "-3", " 9.19238815542512", " 2"}, {"-3", " 3.5", " 10", " 3.5"}},
    };
    for (const StatCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        std::vector<double> xs;
        for (const std::string& v : c.values) {
            double x = 0;
            ASSERT_TRUE(StrictNumber(v, x));
            xs.push_back(x);
        }
        EXPECT_EQ(SummaryTexts(xs, "null"), c.summary);
        // The order statistics count over the list of every value of the
        // source; this target collected all of them.
        CategoryList list = ListOf(c.values, true);
        Tally tally(list.size());
        for (const std::string& v : c.values) tally.add(list.find(v));
        const OrderStats o = OrderStatistics(list, tally, -1, "null");
        EXPECT_EQ((std::array<std::string, 4>{o.q1, o.median, o.q3, o.mode}), c.order);
    }
}

TEST(SpatialStatistics, DeviationKeepsItsDigitsForLargeCloseValues) {
    const std::vector<double> a = {100000001, 100000002, 100000003};
    EXPECT_EQ(SummaryTexts(a, "null")[3], " 1");
    const std::vector<double> b = {-35123.41, -35123.42, -35123.43, -35123.44};
    EXPECT_EQ(SummaryTexts(b, "null")[3], " .0129099444871702");
}

// Values near the top of the double range: the sum and the squared
// deviations overflow, yet mean and deviation exist and are written; a
// deviation beyond the range is written as the missing value.
TEST(SpatialStatistics, SummaryOfValuesNearTheTopOfTheRange) {
    struct Case {
        std::vector<double> values;
        std::array<std::string, 5> summary;
    };
    const Case cases[] = {
        {{1e308, 1e308}, {" 1E+308", " 1E+308", " 1E+308", " 0", " 2"}},
        {{1e308, 1.7e308}, {" 1.35E+308", " 1.7E+308", " 1E+308", " 4.94974746830583E+307", " 2"}},
        {{-1e308, -1.7e308, -1.3e308},
         {"-1.33333333333333E+308", "-1E+308", "-1.7E+308", " 3.51188458428425E+307", " 3"}},
        {{-1.7e308, 1.7e308}, {" 0", " 1.7E+308", "-1.7E+308", "null", " 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.values));
        EXPECT_EQ(SummaryTexts(c.values, "null"), c.summary);
    }
}

TEST(SpatialStatistics, TextModeTakesTheFirstOfTheListOnATie) {
    // The source met "a" before "b"; this target collected b, a, b, a.
    CategoryList list = ListOf({"a", "b", "b"}, false);
    Tally tally(list.size());
    for (const char* v : {"b", "a", "b", "a"}) tally.add(list.find(v));
    EXPECT_EQ(TextMode(list, tally, "null"), "a");
    tally.clear();
    EXPECT_EQ(TextMode(list, tally, "null"), "null");
    tally.add(list.find("b"));
    EXPECT_EQ(TextMode(list, tally, "null"), "b");
}

TEST(SpatialStatistics, MissingCategoryIsLastAndCanBeLeftOut) {
    CategoryList list = ListOf({"3", "null", " 1", "2"}, true);
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.text(0), " 1");
    EXPECT_EQ(list.text(3), "null");
    EXPECT_EQ(list.missing(), 3);
    Tally tally(list.size());
    for (const char* v : {"null", "null", "null", "2"}) tally.add(list.find(v));
    const OrderStats o = OrderStatistics(list, tally, list.missing(), "null");
    EXPECT_EQ(o.n, 1);
    EXPECT_EQ(o.median, " 2");
    EXPECT_EQ(o.mode, " 2");
    // Counting reaches the categories in list order however they were met.
    EXPECT_EQ(tally.met(), (std::vector<int>{1, 3}));
}

TEST(SpatialStatistics, NamesAndDistanceText) {
    struct Case {
        double d;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{0.5, ".5"}, Case{100, "100"}, Case{-5, "5"}, Case{2.5e-7, "2.5E-07"}})
        EXPECT_EQ(DistanceText(c.d), c.text) << c.d;
    EXPECT_EQ(StatColumnName("h", StatColumn::Mean, ".5"), "h_avr_.5");
    EXPECT_EQ(StatColumnName("H", StatColumn::Q2, ".5"), "H_2qtr_.5");
    EXPECT_EQ(StatColumnName("k$", StatColumn::TextMode, "10"), "k$_mode_10$");
    EXPECT_EQ(FrequencyColumnName("h", " 12", true, "0"), "h_12_0");
    EXPECT_EQ(FrequencyColumnName("k$", " x", false, "0"), "k$_ x_0");
}

}  // namespace
}  // namespace tv
