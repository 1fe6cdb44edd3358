/*
 * Runs the invasion-order analysis end to end on small region files built in code. The tests check
 * the log's header and per-species blocks, forecasting and validating a target species,
 * reproducibility weights and species matrices, and exclusion of regions by comparison count with
 * the extended output file. They also cover refusals and their messages, missing values, and trial
 * values carried over from an earlier run. RunOrder feeds each run a fixed sequence of uniform
 * numbers and collects the table lines and notices along with the result; Has and Count then match
 * whole lines or line prefixes. The last tests cover the weight search over pairs of exponents and
 * reading the pattern boxes into settings.
 */
#include "invasion/invasion_order.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/numform.h"
#include "core/variables.h"
#include "tests/invasion/invasion_fixtures.h"

namespace tv {
namespace {

using testdata::Regions;

// Everything one run produces: the result with its log, the lines handed to the table writer, and
// the notices told through the feedback.
struct Outcome {
    InvasionOrderResult result;
    std::vector<std::string> table;
    std::vector<std::string> notices;
};

// Builds settings from the chosen species and the target box text, where an empty target box means
// no target. The file name and date set here appear in the log header and in the table's first
// line.
InvasionOrderSettings Plain(std::vector<std::string> species, std::string target = "") {
    InvasionOrderSettings s;
    s.species = std::move(species);
    s.targetBox = std::move(target);
    s.fileName = "vector.csv";
    s.date = "04-01-2025";
    return s;
}

// Fixed uniform numbers make trial runs repeatable, so two runs with the same settings write the
// same log. previous, when given, offers the trial values of an earlier run.
Outcome RunOrder(const VectorData& d, const InvasionOrderSettings& s, const ReliabilityValues* previous = nullptr) {
    Outcome o;
    UniformSource uniform({0.15, 0.85, 0.5, 0.35, 0.65});
    Feedback::Hooks h;
    // Keeps every notice in order, so a test can count them.
    h.notice = [&](const std::string& t) { o.notices.push_back(t); };
    o.result = InvasionOrderRun(
        d, s, JapaneseTexts(), previous, uniform, [&](const std::string& line) { o.table.push_back(line); },
        Feedback(h));
    return o;
}

// Matches a whole line exactly.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts lines that begin with prefix; rfind at position 0 looks only at the start, so "R1, "
// matches "R1, 1990, ...".
long Count(const std::vector<std::string>& lines, const std::string& prefix) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Four regions, three species; every pair of regions shares a year somewhere.
VectorData FourRegions() {
    // R1 has no year for c and R4 none for a, so a target a has one region without a year.
    return Regions({"a", "b", "c"}, {{"R1", {"1990", "1985", "未分布"}},
                                     {"R2", {"1995", "1990", "2001"}},
                                     {"R3", {"2000", "1992", "1999"}},
                                     {"R4", {"未分布", "2000", "2005"}}});
}

TEST(InvasionOrderRun, WithoutATargetEverySpeciesGetsItsForecast) {
    const Outcome o = RunOrder(FourRegions(), Plain({"a", "b", "c"}));
    ASSERT_TRUE(o.result) << o.result.message;
    const std::vector<std::string>& log = o.result.log;
    const std::vector<std::string> head = {"外来生物の侵入順序解析",
                                           "",
                                           "ファイル名： vector.csv",
                                           "計算年月日： 04-01-2025",
                                           "",
                                           "解析に使った種 ",
                                           "a",
                                           "b",
                                           "c",
                                           "予測対象種やweightなし",
                                           "",
                                           "weight指数：当たり比： 6.65　　サンプル数： 0",
                                           ""};
    ASSERT_GE(log.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + static_cast<long>(head.size())), head);
    // No weight lines, one block per species, the table of other species.
    EXPECT_EQ(Count(log, "種,予測weight"), 0);
    // One block per species; with no target, each of the three species gets its own forecast
    // table.
    EXPECT_EQ(Count(log, "種名：　"), 3);
    EXPECT_EQ(Count(log, "地域名, 侵入状況, 推定侵入年"), 3);
    EXPECT_EQ(Count(log, "相関係数（validation"), 0);
    EXPECT_EQ(log.back(), "気候などによる制限は考慮していません．");
    // Without trial values the trial columns are empty.
    EXPECT_EQ(Count(log, "R1, "), 4);
    EXPECT_TRUE(Has(log, "試行標準偏差の地域平均: "));
    // Without the search, nothing goes to the table writer.
    EXPECT_TRUE(o.table.empty());
}

TEST(InvasionOrderRun, TheTargetAloneIsForecastAndValidated) {
    InvasionOrderSettings s = Plain({"a", "b", "c"}, "a");
    const Outcome whole = RunOrder(FourRegions(), s);
    ASSERT_TRUE(whole.result);
    const std::vector<std::string>& log = whole.result.log;
    // The target is named in the settings part and in the forecast part, and its weight line reads
    // "a,  0".
    EXPECT_TRUE(Has(log, "予測対象種：a"));
    EXPECT_TRUE(Has(log, "予測対象種 a"));
    EXPECT_TRUE(Has(log, "a,  0"));
    EXPECT_EQ(Count(log, "種名：　"), 1);
    // With the whole set used for training, nothing is hidden, so validation has no regions and
    // reports -10.
    EXPECT_TRUE(Has(log, "相関係数（validation予測地域のみ）:-10  地域数： 0"));
    EXPECT_EQ(Count(log, "地域名, 教師データ侵入状況, 推定侵入年, 実侵入状況,  試行ゆらぎSD"), 1);
    // Training ratio 0.5: the "未分布" first, then the latest year.
    s.ratio = 0.5;
    const Outcome half = RunOrder(FourRegions(), s);
    ASSERT_TRUE(half.result);
    EXPECT_TRUE(Has(half.result.log, "相関係数（validation予測地域のみ）:-10  地域数： 1"));
    EXPECT_EQ(Count(half.result.log, "R3, 未分布, "), 1);
    EXPECT_EQ(Count(half.result.log, "R4, 未分布, "), 1);
    EXPECT_EQ(Count(half.result.log, "相関係数（training地域のみ）:"), 1);
}

TEST(InvasionOrderRun, ReproducibilityWeightsAndSpeciesMatrices) {
    // Species "z" compares no pair of regions: weight 0, shown as -1E+300,
    // and -1 against every species in both matrices.
    const VectorData d =
        Regions({"a", "b", "z"},
                {{"R1", {"1990", "1985", "不明"}}, {"R2", {"1995", "1990", "分布"}}, {"R3", {"2000", "1980", "不明"}}});
    // Turns on weights by data reproducibility, which the log names.
    InvasionOrderSettings s = Plain({"a", "b", "z"});
    s.reproducibility = true;
    // Both matrix kinds are checked on the same data.
    for (SpeciesMatrix m : {SpeciesMatrix::Distance, SpeciesMatrix::Similarity}) {
        s.speciesMatrix = m;
        const Outcome o = RunOrder(d, s);
        ASSERT_TRUE(o.result);
        const std::vector<std::string>& log = o.result.log;
        EXPECT_TRUE(Has(log, "データ再現性をweightに"));
        EXPECT_TRUE(Has(log, "z, -1E+300"));
        EXPECT_TRUE(Has(log, "  , a, b, z"));
        // a and b agree on (1,2) only: similarity 1/3, distance 2/3.
        const std::string ab = m == SpeciesMatrix::Distance ? NumberText(1 - 1.0 / 3) : NumberText(1.0 / 3);
        // The diagonal is 0 as a distance and 1 as a similarity.
        EXPECT_TRUE(Has(log, "a, " + NumberText(m == SpeciesMatrix::Distance ? 0 : 1) + ", " + ab + ", -1"));
        EXPECT_TRUE(Has(log, "z, -1, -1, -1"));
        // The count matrix: a is compared over 3 region pairs with itself and with b, and over
        // none with z.
        EXPECT_TRUE(Has(log, "a,  3,  3,  0"));
        EXPECT_TRUE(Has(log, "z,  0,  0,  0"));
    }
}

// Six regions whose comparison counts are 11, 10, 10, 10, 5 and 6.
VectorData CountedRegions() {
    return Regions({"p", "q", "r"}, {{"R1", {"1990", "2000", "未分布"}},
                                     {"R2", {"1991", "2001", "不明"}},
                                     {"R3", {"1992", "2002", "不明"}},
                                     {"R4", {"1993", "2003", "不明"}},
                                     {"R5", {"1994", "不明", "不明"}},
                                     {"R6", {"不明", "未分布", "2010"}}});
}

TEST(InvasionOrderRun, ExclusionAtTheThresholdAndTheExtendedFile) {
    InvasionOrderSettings s = Plain({"p", "q", "r"});
    s.exclusion = true;
    // Threshold 5 removes regions whose count is 5 or less, which here is R5 alone, leaving five.
    s.threshold = 5;
    s.vectorOutput = true;
    const Outcome o = RunOrder(CountedRegions(), s);
    ASSERT_TRUE(o.result) << o.result.message;
    EXPECT_TRUE(Has(o.result.log, "当初対象地域数： 6"));
    EXPECT_TRUE(Has(o.result.log, "条件合致地域数： 5"));
    EXPECT_EQ(Count(o.result.log, "R5, "), 0);
    EXPECT_EQ(Count(o.result.log, "R6, "), 4);
    ASSERT_TRUE(o.result.hasOutput);
    const VectorData& out = o.result.output;
    // Eight values: the three species, the comparison count (4), the relative score (5) and one
    // forecast year per species (6 to 8); the header column after them is the figure type.
    ASSERT_EQ(out.valn(), 8);
    EXPECT_EQ(out.valname(4), "星取行列の非欠損値数");
    EXPECT_EQ(out.valname(5), "侵入時期の相対スコア");
    EXPECT_EQ(out.valname(6), "予測年_p");
    EXPECT_EQ(out.valname(8), "予測年_r");
    EXPECT_EQ(out.valname(9), "type$");
    const char* counts[] = {"11", "10", "10", "10", "5", "6"};
    // The counts come in region order and include the removed R5.
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(out.val(j, 4), counts[j - 1]) << j;
    // The removed region keeps its values and count and has no score or forecasts.
    EXPECT_EQ(out.val(5, 1), "1994");
    for (int k = 5; k <= 8; ++k) EXPECT_EQ(out.val(5, k), "null");
    // A kept region: its score in plain text, a forecast or "推定不能" (r has one year).
    EXPECT_EQ(out.val(1, 5).substr(0, 2), "0.");
    EXPECT_EQ(out.val(1, 6).substr(0, 1), " ");
    EXPECT_EQ(out.val(1, 8), "推定不能");
    // Threshold 4 keeps all six.
    s.threshold = 4;
    // Threshold 4 keeps R5, whose count is 5.
    EXPECT_TRUE(Has(RunOrder(CountedRegions(), s).result.log, "条件合致地域数： 6"));
}

TEST(InvasionOrderRun, RefusalsBeforeAnythingIsWritten) {
    InvasionOrderSettings s = Plain({"p", "q", "r"});
    s.exclusion = true;
    // Every count is 11 or less, so all regions go. The log already holds the count line with 0,
    // but no output file is made.
    s.threshold = 11;
    s.vectorOutput = true;
    Outcome o = RunOrder(CountedRegions(), s);
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.result.message, "除外の条件ですべての地域が除かれました");
    EXPECT_FALSE(o.result.hasOutput);
    EXPECT_TRUE(Has(o.result.log, "条件合致地域数： 0"));

    // A value that is neither a year nor a keyword stops the run before any species block, and the
    // message names the region, species and value.
    const VectorData bad = Regions({"a"}, {{"R1", {"1990"}}, {"R2", {"一九九五"}}});
    o = RunOrder(bad, Plain({"a"}));
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.result.message,
              "地域 R2 の種 a の値「一九九五」は年でもキーワード（未分布，分布，不明）でもありません");
    EXPECT_EQ(Count(o.result.log, "種名"), 0);

    // A file with no figures is refused.
    o = RunOrder(Regions({"a"}, {}), Plain({"a"}));
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.result.message, "ファイルに地域（図形）がありません");

    // A species or a target the file does not hold is refused by name before
    // the log starts, and so is a target that is a variable but no chosen
    // species: the run never goes on without the target typed.
    o = RunOrder(bad, Plain({"a", "gone"}));
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.result.message,
              "解析外来種 gone は読み込んだファイルの属性変数にありません．変数リストから選び直してください");
    EXPECT_TRUE(o.result.log.empty());
    o = RunOrder(bad, Plain({"a"}, "gone"));
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.result.message,
              "予測対象種 gone は読み込んだファイルの属性変数にありません．変数リストから選び直してください");
    EXPECT_TRUE(o.result.log.empty());
    // a is a variable of the file but not one of the chosen species.
    o = RunOrder(FourRegions(), Plain({"b", "c"}, "a"));
    EXPECT_FALSE(o.result);
    EXPECT_EQ(
        o.result.message,
        "予測対象種 a を解析外来種にも入れてください（変数リストで選んで「解析外来種（変数）」の「→」を押します）");
    EXPECT_TRUE(o.result.log.empty());

    // Two groups without a common species.
    const VectorData apart = Regions(
        {"a", "b"},
        {{"R1", {"1990", "不明"}}, {"R2", {"1991", "不明"}}, {"R3", {"不明", "1980"}}, {"R4", {"不明", "1982"}}});
    // a links R1 and R2, and b links R3 and R4. No species has a year or keyword in both groups,
    // so some pair of regions lacks a common species, and the run refuses with a title of two
    // spaces.
    o = RunOrder(apart, Plain({"a", "b"}));
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.result.message, "共通種のない地域の対があります");
    EXPECT_EQ(o.result.title, "  ");
}

TEST(InvasionOrderRun, MissingValuesAreToldOncePerCell) {
    // Both "null" and "NULL" count as missing.
    const VectorData d =
        Regions({"a", "b"}, {{"R1", {"1990", "null"}}, {"R2", {"NULL", "1980"}}, {"R3", {"2000", "1985"}}});
    const Outcome o = RunOrder(d, Plain({"a", "b"}));
    ASSERT_TRUE(o.result);
    // One notice per missing cell, two here, and each cell is read as Unknown, as R2's line for a
    // shows.
    EXPECT_EQ(o.notices, std::vector<std::string>(2, "Missing value is considered to be Unknown"));
    EXPECT_EQ(Count(o.result.log, "R2, Unknown, "), 1);
}

TEST(InvasionOrderRun, RegionsOfOneNameKeepTheirOwnValues) {
    // The two regions named A stay separate rows, each with its own year, and all three regions
    // enter the training correlation.
    const VectorData d = Regions({"a"}, {{"A", {"1990"}}, {"A", {"2000"}}, {"B", {"1995"}}});
    const Outcome o = RunOrder(d, Plain({"a"}));
    ASSERT_TRUE(o.result);
    EXPECT_EQ(Count(o.result.log, "A, 1990, "), 1);
    EXPECT_EQ(Count(o.result.log, "A, 2000, "), 1);
    const auto line = std::find_if(o.result.log.begin(), o.result.log.end(), [](const std::string& l) {
        return l.rfind("相関係数（training地域のみ）:", 0) == 0;
    });
    ASSERT_NE(line, o.result.log.end());
    EXPECT_TRUE(line->ends_with("  地域数： 3")) << *line;
}

TEST(InvasionOrderRun, TrialValuesOfThisRunOrOfAnEarlierOneOnTheSameData) {
    InvasionOrderSettings s = Plain({"a", "b", "c"});
    // Three trials; the trial values hold one mean and standard deviation per region, four here.
    s.reliability = true;
    s.trials = 3;
    const Outcome first = RunOrder(FourRegions(), s);
    ASSERT_TRUE(first.result.hasReliability);
    ASSERT_EQ(first.result.reliability.eigenmean.size(), 4u);
    const std::string trialLine = "試行標準偏差の地域平均: ";
    // The trial line right after species a's name carries values beyond its bare prefix.
    EXPECT_GT(
        first.result
            .log[static_cast<std::size_t>(std::find(first.result.log.begin(), first.result.log.end(), "種名：　a") -
                                          first.result.log.begin()) +
                 1]
            .size(),
        trialLine.size());
    s.reliability = false;
    // Runs without trials but is given the first run's values on the same four regions. The log
    // repeats the first run's exactly, trial values included, and no new values are made.
    const Outcome again = RunOrder(FourRegions(), s, &first.result.reliability);
    EXPECT_FALSE(again.result.hasReliability);
    EXPECT_EQ(again.result.log, first.result.log);
    // Values of another file (another number of regions) are not shown.
    ReliabilityValues other = first.result.reliability;
    // One extra entry gives five values for four regions, so they are not shown and the trial line
    // stays bare.
    other.eigenmean.push_back(0.1);
    other.eigensd.push_back(0.1);
    const Outcome foreign = RunOrder(FourRegions(), s, &other);
    EXPECT_TRUE(Has(foreign.result.log, trialLine));
}

TEST(WeightSearch, ExponentsByRepeatedAddition) {
    // 200 exponents built from 0 by adding .1 over and over. Rounding accumulates, so the last one
    // prints as 19.9 but is not exactly 19.9.
    const std::vector<double> x = SearchExponents();
    ASSERT_EQ(x.size(), 200u);
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(NumberText(x[1]), " .1");
    EXPECT_EQ(NumberText(x.back()), " 19.9");
    EXPECT_NE(x.back(), 19.9);
}

TEST(WeightSearch, OneRecordPerPairOfExponents) {
    InvasionOrderSettings s = Plain({"a", "b", "c"}, "a");
    s.search = true;
    s.threads = 1;
    const Outcome o = RunOrder(FourRegions(), s);
    ASSERT_TRUE(o.result) << o.result.message;
    // One header line plus one record per pair of exponents, 200 × 200 = 40,000. The second
    // exponent turns fastest: record 2 is (0, .1) and record 201 is (.1, 0).
    ASSERT_EQ(o.table.size(), 40001u);
    EXPECT_EQ(o.table[0], "ファイル名： vector.csv　　計算年月日： 04-01-2025");
    const std::string label =
        "種名，当たり比weight，サンプル数weight，training相関係数，validation相関係数，全相関係数,a,";
    EXPECT_EQ(o.table[1].substr(0, label.size() + 6), label + " 0, 0,");
    EXPECT_EQ(o.table[2].substr(0, label.size() + 7), label + " 0, .1,");
    EXPECT_EQ(o.table[201].substr(0, label.size() + 7), label + " .1, 0,");
    EXPECT_EQ(o.table.back().substr(0, label.size() + 12), label + " 19.9, 19.9,");
    // Only the header lines in the log.
    EXPECT_EQ(o.result.log.size(), 5u);
    // The same records on several threads.
    s.threads = 4;
    // Four threads must give the same records in the same order.
    EXPECT_EQ(RunOrder(FourRegions(), s).table, o.table);
}

TEST(WeightSearch, WithoutATargetOnlyTheFirstLine) {
    // An empty target box: no target, and the table's name is the suffix alone.
    InvasionOrderSettings s = Plain({"b", "c"});
    s.search = true;
    const Outcome o = RunOrder(FourRegions(), s);
    ASSERT_TRUE(o.result) << o.result.message;
    EXPECT_EQ(o.table, std::vector<std::string>{"ファイル名： vector.csv　　計算年月日： 04-01-2025"});
    // An empty target gives only the table's first line.
    EXPECT_EQ(SearchTableName(s, JapaneseTexts()), "WeightTest.csv");
}

TEST(WeightSearch, StopsWhereTheRegionsFallApart) {
    // Only q links R3 and R4 to the others, and q disagrees with the target
    // on its one pair: its weight is 1 at x = 0 and 0 from x = 0.1 on.
    const VectorData d = Regions({"t", "p", "q"}, {{"R1", {"1990", "1990", "2000"}},
                                                   {"R2", {"2000", "1995", "1990"}},
                                                   {"R3", {"不明", "不明", "1995"}},
                                                   {"R4", {"不明", "不明", "1998"}}});
    InvasionOrderSettings s = Plain({"t", "p", "q"}, "t");
    s.search = true;
    const Outcome o = RunOrder(d, s);
    EXPECT_FALSE(o.result);
    EXPECT_EQ(o.result.message, "共通種のない地域の対があります");
    // The header and the 200 records for the first exponent 0 are written before the regions fall
    // apart at that exponent's next value.
    EXPECT_EQ(o.table.size(), 201u);
}

TEST(PatternBoxes, NumbersTheRunUses) {
    struct Case {
        PatternBoxes boxes;
        bool search, exclusion, reliability;
        std::string message;
    };
    // The boxes in order are hit ratio, samples, training ratio, threshold and trials, all valid
    // here.
    const PatternBoxes good{"6.65", "0", "1", "5", "100"};
    // Copies the valid boxes and replaces the one at index which, in the order of the fields
    // listed.
    auto with = [&](int which, const std::string& text) {
        PatternBoxes b = good;
        std::string* fields[] = {&b.hitRatio, &b.samples, &b.training, &b.threshold, &b.trials};
        *fields[which] = text;
        return b;
    };
    // A box is read only when its option needs it: the threshold only with exclusion, the trials
    // only with trials on, and the hit ratio not during the search. An empty training ratio reads
    // as 1, trials below 1 are refused, and 2.5 is accepted.
    const Case cases[] = {
        {good, false, true, true, ""},
        {with(0, "abc"), false, false, false, "「Weight指数：当たり比率」には半角の数値を入れてください"},
        {with(0, "abc"), true, false, false, ""},  // the search sets its own exponents
        {with(1, ""), false, false, false, "「サンプル数」には半角の数値を入れてください"},
        {with(2, ""), false, false, false, ""},  // an empty ratio reads 1
        {with(2, "半分"), false, false, false, "「学習地域/全地域比(1-0)」には半角の数値を入れてください"},
        {with(3, "x"), false, false, false, ""},  // no exclusion: not read
        {with(3, "x"), false, true, false, "「以下は除く」には半角の数値を入れてください"},
        {with(4, "0.4"), false, false, true, "「繰り返し数」は1以上にしてください"},
        {with(4, "many"), false, false, true, "「繰り返し数」には半角の数値を入れてください"},
        {with(4, "2.5"), false, false, true, ""},
    };
    for (const Case& c : cases) {
        InvasionOrderSettings s = Plain({"a", "b"}, "b");
        s.search = c.search;
        s.exclusion = c.exclusion;
        s.reliability = c.reliability;
        const RunStatus r = ReadPatternBoxes(c.boxes, JapaneseTexts(), s);
        EXPECT_EQ(r.message, c.message) << c.boxes.hitRatio << c.boxes.training << c.boxes.trials;
        if (c.message.empty() && c.reliability) {
            // Accepted trials are truncated, so 2.5 gives 2 and the valid box gives 100.
            EXPECT_EQ(s.trials, c.boxes.trials == "2.5" ? 2 : 100);
        }
    }
}

}  // namespace
}  // namespace tv
