/*
 * Tests BuildPresenceTable and ScoreAssignment. Frequency tables are written as figures P1, P2 and
 * so on, with one column per individual, and are passed with PresenceSettings and an optional
 * weight file. Each test checks the resulting probabilities q, the weights w, the axis scores and
 * exact log lines. In q, each individual's frequencies are divided by their row sum, and entry i *
 * places + p is individual i at place p. Refusal cases also check whether the result asks for the
 * log to be cleared.
 */
#include "invasion/assignment_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/numform.h"
#include "tests/attributes/merge_fixtures.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

// Places P1.. with one column per individual: rows[p][i] is individual i's
// frequency at place p.
VectorData Frequencies(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows) {
    // Figure p is named P(p + 1), so the first row becomes P1, the name that refusal messages and
    // log rows use.
    std::vector<testdata::Fig> figs;
    for (std::size_t p = 0; p < rows.size(); ++p) figs.push_back(Point("P" + std::to_string(p + 1), rows[p]));
    return Make(names, figs);
}

// Columns are the 1-based positions of the names in the data, in order; a test can overwrite them
// to leave a column out.
PresenceSettings Settings(const std::vector<std::string>& names, SpreadOption o = SpreadOption::AsInput,
                          double value = 0, const std::string& text = "") {
    PresenceSettings s;
    for (std::size_t i = 0; i < names.size(); ++i) {
        s.columns.push_back(static_cast<int>(i) + 1);
        s.names.push_back(names[i]);
    }
    s.spread = o;
    s.spreadValue = value;
    s.spreadText = text;
    return s;
}

// The weight file: one figure holding the values.
VectorData WeightFile(const std::vector<std::string>& names, const std::vector<std::string>& values) {
    // The single figure is named w, which is how a refusal can name the weight file's figure.
    return Make(names, {Point("w", values)});
}

// Holds the returned status, the table filled in place and the log, so that one call yields all
// three.
struct Built {
    PresenceResult result;
    PresenceTable table;
    std::vector<std::string> log;
};

// A null weights pointer means no weight file was read, and the weights stay 1.
Built Build(const VectorData& d, const PresenceSettings& s, const VectorData* weights = nullptr) {
    Built b;
    b.result = BuildPresenceTable(d, weights, s, b.table, b.log, Feedback());
    return b;
}

// Matches whole lines only, so spacing inside a line is part of what is checked.
bool LogHas(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// Individuals A (3, 1) and B (1, 3) over P1 and P2, as worked by hand.
TEST(AssignmentModel, WorkedCase) {
    // A has 3 and 1, so its row becomes 3/4 and 1/4, values that are exact in binary and let
    // EXPECT_EQ compare doubles.
    const VectorData d = Frequencies({"A", "B"}, {{"3", "1"}, {"1", "3"}});
    Built b = Build(d, Settings({"A", "B"}));
    ASSERT_TRUE(b.result.ok) << b.result.message;
    EXPECT_EQ(b.table.q, (std::vector<double>{.75, .25, .25, .75}));
    EXPECT_EQ(b.table.w, (std::vector<double>{1, 1}));
    // R(A, B) = -.5: the products of the standardised rows over P, while the
    // deviation divides by P - 1.
    EXPECT_TRUE(LogHas(b.log, "A,  1, -.5")) << ::testing::PrintToString(b.log);
    EXPECT_TRUE(LogHas(b.log, "B, -.5,  1"));
    // The log opens with the two count lines and closes with P2's probability row, .25 for A and
    // .75 for B.
    EXPECT_EQ(b.log.front(), "サンプル数： 2");
    EXPECT_EQ(b.log[1], "変数の数　： 2");
    EXPECT_EQ(b.log.back(), "P2,  .25,  .75");
    // With AsInput, the log states that no point spread function is used.
    EXPECT_TRUE(LogHas(b.log, "Point spread 関数を利用せず"));
    // The axis separates the places symmetrically.
    EXPECT_NEAR(b.table.scores[0], -b.table.scores[1], 1e-12);
}

// The detail flag adds lines to the log but leaves q unchanged.
TEST(AssignmentModel, DetailLinesFollowCheck2) {
    const VectorData d = Frequencies({"A", "B"}, {{"3", "1"}, {"1", "3"}});
    PresenceSettings s = Settings({"A", "B"});
    s.detail = false;
    Built plain = Build(d, s);
    s.detail = true;
    Built detailed = Build(d, s);
    // This heading line is present only when detail is on.
    EXPECT_FALSE(LogHas(plain.log, "相関係数行列（順番は上記の変数リストとおなじ）"));
    EXPECT_TRUE(LogHas(detailed.log, "相関係数行列（順番は上記の変数リストとおなじ）"));
    EXPECT_TRUE(LogHas(detailed.log, "変数,A, B"));
    EXPECT_TRUE(LogHas(detailed.log, "サンプルのスコア"));
    // The matrix (heading, names, a row per individual) and the axis lists
    // (contribution, heading, N values, blank, heading, P scores, blank).
    EXPECT_EQ(detailed.log.size(), plain.log.size() + (2 + 2) + (2 + 2 + 1 + 1 + 2 + 1));
    // The probabilities must not depend on how much is written to the log.
    EXPECT_EQ(plain.table.q, detailed.table.q);
}

// The descending lists take the lower index first among equal values.
TEST(AssignmentModel, DescendingListsKeepOrderOnTies) {
    // P3 repeats P1, so their scores are the same double.
    const VectorData d = Frequencies({"A", "B"}, {{"3", "1"}, {"1", "3"}, {"3", "1"}});
    Built b = Build(d, Settings({"A", "B"}));
    ASSERT_TRUE(b.result.ok);
    // Identical rows give bit-identical scores, so the order of the tie depends only on the order
    // of the indices.
    ASSERT_EQ(b.table.scores[0], b.table.scores[2]);
    auto at = std::find(b.log.begin(), b.log.end(), "サンプルのスコア");
    // Holds only if the heading was found and at least three score lines follow it.
    ASSERT_LE(at + 4, b.log.end());
    std::string order;
    // The first two characters of each score line are the place name.
    for (int k = 1; k <= 3; ++k) order += at[k].substr(0, 2);
    // With P1 above P2, the descending order is P1, P3, P2. Otherwise P2 comes first and P1 stays
    // ahead of its equal P3.
    EXPECT_EQ(order, b.table.scores[0] > b.table.scores[1] ? "P1P3P2" : "P2P1P3");
}

TEST(AssignmentModel, AllZeroIndividualBecomesUniform) {
    // Z is 0 at all three places, while A has a genuine 0 at P3.
    const VectorData d = Frequencies({"A", "Z"}, {{"3", "0"}, {"1", "0"}, {"0", "0"}});
    Built b = Build(d, Settings({"A", "Z"}));
    ASSERT_TRUE(b.result.ok) << b.result.message;
    // An all-zero row becomes 1/3 at each place, and the comparison is exact against 1.0 / 3.
    for (int p = 0; p < 3; ++p) EXPECT_EQ(b.table.at(1, p), 1.0 / 3) << p;
    // A's own zero at P3 is not replaced, because only a row that sums to 0 becomes uniform.
    EXPECT_EQ(b.table.at(0, 2), 0.0);
}

// A row that is the same at every place has no spread: it gets z = 0 and
// takes no part in the axis, even as the first individual.
TEST(AssignmentModel, FlatIndividualTakesNoPartInTheAxis) {
    // Rows are places: Z is 0 at P1, P2 and P3, so its row is uniform and flat.
    const std::vector<std::vector<std::string>> rows = {{"0", "3", "1"}, {"0", "1", "3"}, {"0", "2", "2"}};
    const VectorData d = Frequencies({"Z", "A", "B"}, rows);
    Built with = Build(d, Settings({"Z", "A", "B"}));
    ASSERT_TRUE(with.result.ok) << with.result.message;
    PresenceSettings without = Settings({"A", "B"});
    // Column 1 (Z) is skipped, so this run sees only A and B.
    without.columns = {2, 3};
    Built alone = Build(d, without);
    ASSERT_TRUE(alone.result.ok);
    // Equal scores show that Z adds nothing to the axis.
    EXPECT_EQ(with.table.scores, alone.table.scores);
    for (double s : with.table.scores) EXPECT_TRUE(std::isfinite(s));
    // Z's correlation row: 1 with itself and 0 with A and B, instead of a division by its zero
    // deviation.
    EXPECT_TRUE(LogHas(with.log, "Z,  1,  0,  0")) << ::testing::PrintToString(with.log);
    EXPECT_TRUE(LogHas(with.log, "Z,  0"));
}

TEST(AssignmentModel, Weights) {
    const VectorData d = Frequencies({"A", "B", "C"}, {{"3", "1", "2"}, {"1", "3", "2"}});
    struct Case {
        const char* what;
        std::vector<std::string> names, values;
        double top;
        std::vector<double> w;
    };
    // A found weight is mapped linearly from the lowest value, which gets 1, to the highest, which
    // gets the top. For example, 20 between 10 and 30 with a top of 4 gives 1 + .5 * 3 = 2.5.
    // Names not found keep 1, and so does every individual when all found values are equal or only
    // one is found. A top below 1 runs the line downward. When a name appears twice, its later
    // value is used: A = 5 is the highest, so it gets 4.
    const Case cases[] = {
        {"spread from 1 to the top", {"A", "B", "C"}, {"10", "30", "20"}, 4, {1, 4, 2.5}},
        {"equal values", {"A", "B", "C"}, {"5", "5", "5"}, 4, {1, 1, 1}},
        {"no name found", {"x", "y"}, {"1", "2"}, 4, {1, 1, 1}},
        {"one found", {"B"}, {"7"}, 4, {1, 1, 1}},
        {"a missing individual keeps 1", {"A", "C"}, {"0", "2"}, 3, {1, 1, 3}},
        {"a top below 1 reverses", {"A", "B", "C"}, {"1", "3", "2"}, .5, {1, .5, .75}},
        {"the last of two equal names", {"A", "B", "A"}, {"1", "3", "5"}, 4, {4, 1, 1}},
    };
    for (const Case& c : cases) {
        const VectorData weights = WeightFile(c.names, c.values);
        PresenceSettings s = Settings({"A", "B", "C"});
        s.useWeights = true;
        s.weightTop = c.top;
        Built b = Build(d, s, &weights);
        ASSERT_TRUE(b.result.ok) << c.what << ": " << b.result.message;
        // The expected weights are exact in binary, so EXPECT_EQ can compare them.
        EXPECT_EQ(b.table.w, c.w) << c.what;
    }
    // Without Check1, or with no weight file read, every weight is 1.
    const VectorData weights = WeightFile({"A", "B"}, {"1", "2"});
    PresenceSettings s = Settings({"A", "B", "C"});
    // useWeights is false, so the weight file is ignored.
    EXPECT_EQ(Build(d, s, &weights).table.w, (std::vector<double>{1, 1, 1}));
    s.useWeights = true;
    // useWeights is set but no file was read, so every weight is still 1.
    EXPECT_EQ(Build(d, s, nullptr).table.w, (std::vector<double>{1, 1, 1}));
}

TEST(AssignmentModel, Refusals) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        SpreadOption option;
        double value;
        std::string message;
        bool clearLog;
    };
    // Reading failures (a negative number, a value that is not a number) clear the log. Smoothing
    // failures keep it. With Background -1 over 2 places, -.5 is added to each entry, so A's row
    // (1, 0) becomes (.5, -.5) and sums to 0. With -.5, the row becomes (.75, -.25), and the share
    // turns negative. A width of 1e-200 is not refused as zero but leaves values that cannot be
    // computed.
    const Case cases[] = {
        {"negative frequency", {{"1", "2"}, {"-1", "1"}}, SpreadOption::AsInput, 0, "マイナスの値が入っています", true},
        {"missing frequency",
         {{"1", "null"}, {"1", "1"}},
         SpreadOption::AsInput,
         0,
         "図形 P1 の変数 B の値が数値ではありません：null",
         true},
        {"text frequency",
         {{"1", "1"}, {"x", "-1"}},
         SpreadOption::AsInput,
         0,
         "図形 P2 の変数 A の値が数値ではありません：x",
         true},
        {"negative radius",
         {{"1", "2"}, {"3", "1"}},
         SpreadOption::UniformRadius,
         -1,
         "point spread関数の適用に失敗しました．全部ゼロです",
         false},
        {"background cancelling the row",
         {{"1", "2"}, {"0", "1"}},
         SpreadOption::Background,
         -1,
         "point spread関数の適用に失敗しました．全部ゼロです",
         false},
        {"background turning a share negative",
         {{"1", "2"}, {"0", "1"}},
         SpreadOption::Background,
         -.5,
         "point spread関数を適用した出現確率に負の値か計算できない値があります",
         false},
        {"kernel width 0",
         {{"1", "2"}, {"3", "1"}},
         SpreadOption::NormalSd,
         0,
         "point spread関数の標準偏差がゼロです",
         false},
        {"axis width 0",
         {{"1", "2"}, {"3", "1"}},
         SpreadOption::AxisSpread,
         0,
         "point spread関数の標準偏差がゼロです",
         false},
        {"kernel width that underflows",
         {{"1", "2"}, {"3", "1"}},
         SpreadOption::NormalSd,
         1e-200,
         "point spread関数を適用した出現確率に負の値か計算できない値があります",
         false},
    };
    for (const Case& c : cases) {
        const VectorData d = Frequencies({"A", "B"}, c.rows);
        // The text "v" is given so that the options that read spreadText have a value.
        Built b = Build(d, Settings({"A", "B"}, c.option, c.value, "v"));
        EXPECT_FALSE(b.result.ok) << c.what;
        EXPECT_EQ(b.result.message, c.message) << c.what;
        EXPECT_EQ(b.result.clearLog, c.clearLog) << c.what;
        // The refusals of the smoothing keep the lines written before them.
        EXPECT_EQ(!b.log.empty(), !c.clearLog) << c.what;
    }
    // A weight that is no number names the weight file's figure.
    const VectorData d = Frequencies({"A", "B"}, {{"1", "2"}, {"3", "1"}});
    // B's weight is not a number, so the message names figure w and variable B.
    const VectorData weights = WeightFile({"A", "B"}, {"1", "null"});
    PresenceSettings s = Settings({"A", "B"});
    s.useWeights = true;
    Built b = Build(d, s, &weights);
    EXPECT_EQ(b.result.message, "図形 w の変数 B の値が数値ではありません：null");
    // A weight file that cannot be read clears the log, as bad frequencies do.
    EXPECT_TRUE(b.result.clearLog);
}

TEST(AssignmentModel, SpreadOptions) {
    // B is 0 at P1, which lets the smoothing show whether anything spreads into it.
    const VectorData d = Frequencies({"A", "B"}, {{"4", "0"}, {"2", "1"}, {"0", "3"}});
    Built plain = Build(d, Settings({"A", "B"}));
    ASSERT_TRUE(plain.result.ok);
    const std::vector<double>& s = plain.table.scores;

    // A place at exactly the radius counts, one a hair beyond does not.
    const double reach = std::abs(s[0] - s[1]);
    // P3 must lie farther from P1 than P2 does, so that a radius equal to the P1 to P2 distance
    // reaches P2 and not P3.
    ASSERT_LT(reach, std::abs(s[0] - s[2]));
    Built at = Build(d, Settings({"A", "B"}, SpreadOption::UniformRadius, reach, "r"));
    ASSERT_TRUE(at.result.ok);
    // The radius one step below reach is shorter than every distance between places, so no place
    // receives anything from another.
    Built short_ = Build(d, Settings({"A", "B"}, SpreadOption::UniformRadius, std::nextafter(reach, 0.0), "r"));
    ASSERT_TRUE(short_.result.ok);
    EXPECT_GT(at.table.at(1, 0), 0);  // B, absent at P1, reaches it from P2
    EXPECT_EQ(short_.table.at(1, 0), 0);
    // With nothing reached, smoothing leaves q exactly as it is without smoothing.
    EXPECT_EQ(short_.table.q, plain.table.q);

    // The axis option's width is the factor times the mean spread.
    Built axis = Build(d, Settings({"A", "B"}, SpreadOption::AxisSpread, .1, "0.1"));
    // Equal q confirms that the axis width is the factor times meanSpread, computed the same way.
    Built normal = Build(d, Settings({"A", "B"}, SpreadOption::NormalSd, .1 * plain.table.meanSpread, "x"));
    ASSERT_TRUE(axis.result.ok && normal.result.ok);
    EXPECT_EQ(axis.table.q, normal.table.q);
    EXPECT_NE(axis.table.q, plain.table.q);
    // The log line shows the factor as typed in spreadText, here "0.1".
    EXPECT_TRUE(LogHas(axis.log, "正規分布 各変数の標準偏差平均　×0.1倍"));

    // The background adds b / P everywhere before the rows are normalised again.
    Built background = Build(d, Settings({"A", "B"}, SpreadOption::Background, .3, "0.3"));
    ASSERT_TRUE(background.result.ok);
    // B's row (0, .25, .75) gains .3 / 3 = .1 at each place, sums to 1.3, and is divided by that
    // sum.
    EXPECT_DOUBLE_EQ(background.table.at(1, 0), (0 + .1) / 1.3);
    EXPECT_TRUE(LogHas(background.log, "全域にバックグラウンド加算　0.3倍"));
    for (const Built* b : {&at, &axis, &background})
        for (int i = 0; i < 2; ++i) {
            double sum = 0;
            for (int p = 0; p < 3; ++p) sum += b->table.at(i, p);
            // Each smoothed row is normalised again, so it sums to 1.
            EXPECT_NEAR(sum, 1, 1e-15);
        }
}

TEST(AssignmentModel, ScoreOfAnAssignment) {
    PresenceTable t;
    t.individuals = 3;
    t.places = 2;
    t.q = {.5, .5, 1, 0, .25, .75};
    t.w = {1, 2, 1};
    // Individuals 0 and 1 are placed at P1 and individual 2 at P2.
    AssignmentScore s = ScoreAssignment(t, {0, 0, 1});
    EXPECT_FALSE(s.zero);
    // The total is each weight times the log of the assigned probability: log .5 + 2 * log 1 + log
    // .75.
    EXPECT_EQ(s.total, (0 + std::log(.5)) + 2 * std::log(1.0) + std::log(.75));
    // The worst is the lowest single log probability, log .5 for individual 0.
    EXPECT_EQ(s.worst, std::log(.5));
    // Individual 1 at P2 has probability 0, so zero is set.
    EXPECT_TRUE(ScoreAssignment(t, {0, 1, 1}).zero);
}

}  // namespace
}  // namespace tv
