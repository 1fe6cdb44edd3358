/*
 * Tests AssignmentRun. It takes the data that was read (which may be null), an optional weight
 * file and an AssignmentRequest naming the individuals, the bound columns and the text boxes. It
 * checks these inputs, builds the presence table, and runs either the sequential placement or,
 * when combination is set, the ranked combination search, writing everything to one log. The tests
 * check the shared header lines and that both methods agree on the worked case. They also check
 * refusal messages given before the model with an empty log, the limit on the number of
 * assignments, and refusals that come later and keep the log.
 */
#include "invasion/assignment_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/attributes/merge_fixtures.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

// A (3, 1), B (1, 3) at P1 and P2 with bounds 1 to 1, and a text column.
VectorData Places(const std::string& up2 = "1", const std::string& lo2 = "1") {
    // P2's bounds can be replaced per test, while P1 always allows exactly one. kind$ is a column
    // that no request names.
    return Make({"A", "B", "up", "lo", "kind$"},
                {Point("P1", {"3", "1", "1", "1", "x"}), Point("P2", {"1", "3", up2, lo2, "y"})});
}

// The base request: no weights, no smoothing, and the sequential method unless a test sets
// combination.
AssignmentRequest Request() {
    AssignmentRequest r;
    r.individuals = {"A", "B"};
    r.upperName = "up";
    r.lowerName = "lo";
    r.dataFile = "vector.csv";
    r.useWeights = false;
    r.spread = SpreadOption::AsInput;
    r.spreadText = "";
    return r;
}

struct Ran {
    AssignmentOutcome outcome;
    std::vector<std::string> log;
};

// A null data pointer means nothing was read.
Ran RunAll(const VectorData* d, const AssignmentRequest& r, const VectorData* weights = nullptr) {
    Ran out;
    out.outcome = AssignmentRun(d, weights, r, out.log, Feedback());
    return out;
}

TEST(AssignmentRun, BothMethodsOnTheWorkedCase) {
    const VectorData d = Places();
    AssignmentRequest r = Request();
    Ran seq = RunAll(&d, r);
    ASSERT_TRUE(seq.outcome.ok) << seq.outcome.message;
    r.combination = true;
    Ran comb = RunAll(&d, r);
    ASSERT_TRUE(comb.outcome.ok) << comb.outcome.message;
    // The first five log lines are the same for both methods and end with the first count line.
    const std::vector<std::string> head = {"変数（個体）を図形（場所）に自動配属", " ", "ファイル名：vector.csv",
                                           "変数ウェイトなし", "サンプル数： 2"};
    for (const Ran* run : {&seq, &comb}) EXPECT_TRUE(std::equal(head.begin(), head.end(), run->log.begin()));
    // The summary of the sequential method is the first rank of the search.
    auto tail = [](const std::vector<std::string>& log, const std::string& from) {
        auto at = std::find(log.begin(), log.end(), from);
        // Takes the five lines after the heading, or nothing if the heading is missing.
        return at == log.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, at + 6);
    };
    // The sequential summary must equal the first-ranked combination of the search.
    EXPECT_EQ(tail(seq.log, "配属結果のまとめ"), tail(comb.log, "全体尤度での順位：  1"));
    // Each individual sits at its .75 place with weight 1, so the total is 2 * log .75 =
    // -.575364144903562.
    EXPECT_EQ(tail(seq.log, "配属結果のまとめ")[0], "対数尤度： -.575364144903562");
}

TEST(AssignmentRun, WeightHeaderLines) {
    const VectorData d = Places();
    // Weights 1 and 2 with a top of 4 become 1 for A and 4 for B.
    const VectorData weights = Make({"A", "B"}, {Point("w", {"1", "2"})});
    AssignmentRequest r = Request();
    r.useWeights = true;
    r.weightFile = "変数ウェイトvector.csv";
    r.weightTop = "4";
    Ran run = RunAll(&d, r, &weights);
    ASSERT_TRUE(run.outcome.ok);
    EXPECT_EQ(run.log[3], "変数ウェイトのファイル名：変数ウェイトvector.csv");
    EXPECT_EQ(run.log[4], "変数ウェイトの範囲：　1 － 4");
    // The individuals' lines end with their weights: A 1, B the top.
    auto at = std::find(run.log.begin(), run.log.end(), "変数名,固有ベクトル,PCA軸平均位置,PCA軸標準偏差,ウェイト");
    ASSERT_NE(at, run.log.end());
    // Keeps the name and the last column of the line, which holds the weight.
    EXPECT_EQ(at[1].substr(0, 3) + at[1].substr(at[1].size() - 4), "A, ,  1");
    EXPECT_EQ(at[2].substr(0, 3) + at[2].substr(at[2].size() - 4), "B, ,  4");
    // Check1 ticked with no weight file read: every weight 1, the header lines still written.
    Ran none = RunAll(&d, r);
    ASSERT_TRUE(none.outcome.ok);
    EXPECT_EQ(none.log[4], "変数ウェイトの範囲：　1 － 4");
}

// Each refusal before the model runs: its message, naming the box or the
// variable that is missing, and an empty log.
TEST(AssignmentRun, RefusalsBeforeTheModel) {
    struct Case {
        const char* what;
        VectorData data;
        std::function<void(AssignmentRequest&)> change;
        std::string message;
    };
    // The cases cover each box and column in turn, including " ", which counts as empty, a lower
    // bound above the upper, and a candidate count of 0.5, which parses as a number but lies below
    // 1.
    const Case cases[] = {
        {"no individual", Places(), [](AssignmentRequest& r) { r.individuals.clear(); },
         "計算に使う属性変数（個体）を選んでください"},
        {"individual not found", Places(), [](AssignmentRequest& r) { r.individuals.push_back("C"); },
         "計算に使う属性変数 C がファイルにありません"},
        {"empty upper box", Places(), [](AssignmentRequest& r) { r.upperName.clear(); },
         "上限配属数の変数を選んでください"},
        {"blank upper box", Places(), [](AssignmentRequest& r) { r.upperName = " "; },
         "上限配属数の変数を選んでください"},
        {"upper not found", Places(), [](AssignmentRequest& r) { r.upperName = "top"; },
         "上限配属数の変数 top がファイルにありません"},
        {"empty lower box", Places(), [](AssignmentRequest& r) { r.lowerName.clear(); },
         "下限配属数の変数を選んでください"},
        {"lower not found", Places(), [](AssignmentRequest& r) { r.lowerName = "low"; },
         "下限配属数の変数 low がファイルにありません"},
        {"upper bound missing", Places("null"), [](AssignmentRequest&) {},
         "図形 P2 の変数 up の値が数値ではありません：null"},
        {"lower bound text", Places("1", "one"), [](AssignmentRequest&) {},
         "図形 P2 の変数 lo の値が数値ではありません：one"},
        {"lower above upper", Places("1", "2"), [](AssignmentRequest&) {},
         "図形 P2 の下限配属数が上限配属数を超えています"},
        {"negative bound", Places("-1", "-1"), [](AssignmentRequest&) {}, "図形 P2 の配属数の上限か下限が負の値です"},
        {"weight top", Places(),
         [](AssignmentRequest& r) {
             r.useWeights = true;
             r.weightTop = "four";
         },
         "ウェイト幅の上限が半角の数値ではありません：four"},
        {"axis factor", Places(),
         [](AssignmentRequest& r) {
             r.spread = SpreadOption::AxisSpread;
             r.spreadText = "";
         },
         "PCA軸上での標準偏差の倍数が半角の数値ではありません："},
        {"standard deviation", Places(),
         [](AssignmentRequest& r) {
             r.spread = SpreadOption::NormalSd;
             r.spreadText = "null";
         },
         "正規分布の標準偏差が半角の数値ではありません：null"},
        {"radius", Places(),
         [](AssignmentRequest& r) {
             r.spread = SpreadOption::UniformRadius;
             r.spreadText = "1m";
         },
         "一様分布の半径が半角の数値ではありません：1m"},
        {"background", Places(),
         [](AssignmentRequest& r) {
             r.spread = SpreadOption::Background;
             r.spreadText = "x";
         },
         "全域加算の倍数が半角の数値ではありません：x"},
        {"candidates not a number", Places(),
         [](AssignmentRequest& r) {
             r.combination = true;
             r.candidates = "ten";
         },
         "表示候補数が半角の数値ではありません：ten"},
        {"candidates below 1", Places(),
         [](AssignmentRequest& r) {
             r.combination = true;
             r.candidates = "0.5";
         },
         "表示候補数は 1 から 10000 までにしてください"},
        {"candidates too many", Places(),
         [](AssignmentRequest& r) {
             r.combination = true;
             r.candidates = "10001";
         },
         "表示候補数は 1 から 10000 までにしてください"},
        {"one figure", Make({"A", "B", "up", "lo"}, {Point("P1", {"3", "1", "1", "1"})}), [](AssignmentRequest&) {},
         "図形（場所）が２個以上必要です"},
    };
    // Each case starts from the base request and changes one thing.
    for (const Case& c : cases) {
        AssignmentRequest r = Request();
        c.change(r);
        Ran run = RunAll(&c.data, r);
        EXPECT_FALSE(run.outcome.ok) << c.what;
        EXPECT_EQ(run.outcome.message, c.message) << c.what;
        EXPECT_TRUE(run.log.empty()) << c.what;
    }
    // Nothing read.
    Ran nothing = RunAll(nullptr, Request());
    EXPECT_FALSE(nothing.outcome.ok);
    EXPECT_EQ(nothing.outcome.message, "先にファイルを読み込んでください");
    // The unused boxes are not read.
    AssignmentRequest r = Request();
    // These boxes belong to options that are off (weights, combination, smoothing), so their bad
    // text is never parsed.
    r.weightTop = "x";
    r.candidates = "x";
    r.spreadText = "x";
    const VectorData d = Places();
    EXPECT_TRUE(RunAll(&d, r).outcome.ok);
}

// Twelve individuals over ten places with room for all: 10^12 assignments.
TEST(AssignmentRun, TooManyAssignmentsRefusedBeforeTheModel) {
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) names.push_back("v" + std::to_string(i));
    std::vector<std::string> header = names;
    header.push_back("up");
    header.push_back("lo");
    std::vector<testdata::Fig> figs;
    for (int p = 1; p <= 10; ++p) {
        // Each individual has frequency p at place p, so no probability is zero.
        std::vector<std::string> values(12, std::to_string(p));
        // An upper bound of 12 and a lower bound of 0 at all ten places let every individual go
        // anywhere: 10^12 assignments, above the limit of 10^9.
        values.push_back("12");
        values.push_back("0");
        figs.push_back(Point("P" + std::to_string(p), values));
    }
    const VectorData d = Make(header, figs);
    AssignmentRequest r = Request();
    r.individuals = names;
    r.combination = true;
    Ran run = RunAll(&d, r);
    EXPECT_FALSE(run.outcome.ok);
    EXPECT_EQ(run.outcome.message,
              "上下限を満たす配属の組み合わせが 1000000000000 通りあり，多すぎて計算できません（10億通りまで）");
    EXPECT_TRUE(run.log.empty());
    // The sequential method takes them.
    r.combination = false;
    // Only the combination search is limited by the count.
    EXPECT_TRUE(RunAll(&d, r).outcome.ok);
}

TEST(AssignmentRun, RefusalsOfTheModelAndMethod) {
    // A negative frequency empties the log; the failed smoothing and the
    // bounds of the sequential method keep what was written.
    VectorData negative =
        Make({"A", "B", "up", "lo"}, {Point("P1", {"3", "-1", "1", "1"}), Point("P2", {"1", "3", "1", "1"})});
    // A negative frequency is refused while reading, so clearLog is set.
    Ran run = RunAll(&negative, Request());
    EXPECT_EQ(run.outcome.message, "マイナスの値が入っています");
    EXPECT_TRUE(run.outcome.clearLog);

    const VectorData d = Places();
    AssignmentRequest r = Request();
    r.spread = SpreadOption::UniformRadius;
    r.spreadText = "-1";
    // A negative radius fails in the smoothing, after lines were written, and the log is kept.
    run = RunAll(&d, r);
    EXPECT_EQ(run.outcome.message, "point spread関数の適用に失敗しました．全部ゼロです");
    EXPECT_FALSE(run.outcome.clearLog);
    EXPECT_FALSE(run.log.empty());

    // P1 and P2 each allow exactly 0 for P2 and 1 for P1, so one place remains for two
    // individuals.
    const VectorData tight = Places("0", "0");
    run = RunAll(&tight, Request());
    EXPECT_EQ(run.outcome.message, "上限と下限の設定範囲を超えているため配分できません");
    // The log still ends with the presence table's last row, because the method's refusal comes
    // after the model has written it.
    EXPECT_EQ(run.log.back(), "P2,  .25,  .75");
}

}  // namespace
}  // namespace tv
