#include "invasion/assignment_placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "tests/invasion/assignment_fixtures.h"

namespace tv {
namespace {

using testdata::Table;

struct Placed {
    RunStatus status;
    std::vector<std::string> log;
};

Placed Place(const PresenceTable& t, const PlaceBounds& b, bool stepReport = false, bool largestFirst = false) {
    PlacementSettings s;
    s.stepReport = stepReport;
    s.largestFirst = largestFirst;
    std::vector<std::string> places, names;
    for (int p = 1; p <= t.places; ++p) places.push_back("P" + std::to_string(p));
    for (int i = 0; i < t.individuals; ++i) names.push_back(std::string(1, static_cast<char>('A' + i)));
    Placed out;
    out.status = SequentialPlacement(t, b, s, places, names, out.log, Feedback());
    return out;
}

// The lines between "図形と所属変数" of the summary and its closing blanks.
std::vector<std::string> Summary(const std::vector<std::string>& log) {
    auto at = std::find(log.begin(), log.end(), "図形と所属変数");
    if (at == log.end()) return {};
    return std::vector<std::string>(at + 1, log.end() - 2);
}

TEST(SequentialPlacement, WorkedCase) {
    const PresenceTable t = Table(2, 2, {.75, .25, .25, .75});
    Placed r = Place(t, {{1, 1}, {1, 1}}, true);
    ASSERT_TRUE(r.status.ok) << r.status.message;
    const std::vector<std::string> want = {
        " ", " ", "順次配分", "小ウェイトの変数から配属", "図形名,配分数", "P1,  1", "P2,  1", " ",
        // Step 1: P1 takes A and fills; B's probabilities are spread over P2 alone.
        " ", "ステップ 1", "新規所属図形：　P1", "新所属変数：　A", "図形名, 最優先変数, ウェイト, 評価値",
        "P1, A,  1,  0", "P2, B,  1,  1", "配属後の出現確率（Point spread関数適用済み）", "図形名, A, B", "P1,  0,  0",
        "P2,  1,  1",
        // Step 2: P1, full since step 1, is reported as placed.
        " ", "ステップ 2", "新規所属図形：　P2", "新所属変数：　B", "図形名, 最優先変数, ウェイト, 評価値",
        "P1, 既配属", "P2, B,  1,  0", "配属後の出現確率（Point spread関数適用済み）", "図形名, A, B", "P1,  0,  0",
        "P2,  0,  0",
        // The summary scores the probabilities from before the steps.
        " ", " ", " ", "配属結果のまとめ", "対数尤度： -.575364144903562", "最不適合変数の対数尤度： -.287682072451781",
        "図形と所属変数", "P1, A", "P2, B", " ", " "};
    EXPECT_EQ(r.log, want);
}

TEST(SequentialPlacement, Quotas) {
    struct Case {
        const char* what;
        int n, p;
        std::vector<double> q;
        PlaceBounds b;
        std::vector<int> quota;
        int passes;  // 0: not checked
    };
    const Case cases[] = {
        // Column sums 1.5, 1.5, 1 already fit: one pass, then the first of
        // the two largest remainders.
        {"inside the bounds", 4, 3, {.5, .5, 0, .5, .5, 0, .5, 0, .5, 0, .5, .5}, {{0, 0, 0}, {3, 3, 3}}, {2, 1, 1}, 1},
        // Everything at P1, which holds one: the rest is shifted evenly.
        {"shifted", 4, 3, {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}, {{0, 0, 0}, {1, 2, 2}}, {1, 2, 1}, 1},
        // Equal bounds fix a place's count.
        {"lower equals upper",
         4,
         3,
         {.6, .2, .2, .6, .2, .2, .6, .2, .2, .6, .2, .2},
         {{0, 2, 0}, {4, 2, 4}},
         {2, 2, 0},
         0},
        // A place held at its lower bound while its shadow value is below it.
        {"shadow below a bound", 3, 3, {.9, .1, 0, .9, .1, 0, .9, .1, 0}, {{0, 0, 1}, {1, 3, 3}}, {1, 1, 1}, 0},
        {"too much expected", 2, 3, {.5, .5, 0, .5, .5, 0}, {{0, 0, 1}, {2, 2, 2}}, {1, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        const PresenceTable t = Table(c.n, c.p, c.q);
        const PlaceQuotas q = PlaceQuota(t, c.b, Feedback());
        EXPECT_EQ(q.quota, c.quota) << c.what;
        if (c.passes) {
            EXPECT_EQ(q.passes, c.passes) << c.what;
        }
        EXPECT_EQ(std::accumulate(q.quota.begin(), q.quota.end(), 0), c.n) << c.what;
        for (int p = 0; p < c.p; ++p) {
            EXPECT_GE(q.quota[static_cast<std::size_t>(p)], c.b.lower[static_cast<std::size_t>(p)]) << c.what;
            EXPECT_LE(q.quota[static_cast<std::size_t>(p)], c.b.upper[static_cast<std::size_t>(p)]) << c.what;
        }
    }
}

TEST(SequentialPlacement, ChoiceByWeight) {
    // P1 proposes B (.9), P2 proposes A (.8).
    const std::vector<double> q = {.2, .8, .9, .1};
    const PlaceBounds b = {{1, 1}, {1, 1}};
    struct Case {
        std::vector<double> w;
        bool largestFirst;
        std::string first;  // the place line of step 1
    };
    const Case cases[] = {
        {{1, 1}, false, "新規所属図形：　P1"},  // equal weights: the first open place's proposal
        {{1, 1}, true, "新規所属図形：　P1"},
        {{1, 2}, false, "新規所属図形：　P2"},  // A, the smaller weight, at P2
        {{1, 2}, true, "新規所属図形：　P1"},   // B, the larger, at P1
    };
    for (const Case& c : cases) {
        Placed r = Place(Table(2, 2, q, c.w), b, true, c.largestFirst);
        ASSERT_TRUE(r.status.ok);
        auto at = std::find(r.log.begin(), r.log.end(), "ステップ 1");
        ASSERT_NE(at, r.log.end());
        EXPECT_EQ(at[1], c.first) << c.w[1] << c.largestFirst;
        EXPECT_EQ(r.log[3], c.largestFirst ? "大ウェイトの変数から配属" : "小ウェイトの変数から配属");
    }
}

// B has nothing left at the open places once P1 fills: it gets the even
// share there, is placed at P2, where it had 0 before the steps, and the run
// stops before the summary without a message.
TEST(SequentialPlacement, EvenShareAndZeroAtTheEnd) {
    const PresenceTable t = Table(3, 3, {1, 0, 0, 1, 0, 0, 0, .5, .5});
    Placed r = Place(t, {{1, 1, 1}, {1, 1, 1}}, true);
    EXPECT_FALSE(r.status.ok);
    EXPECT_EQ(r.status.message, "");
    EXPECT_EQ(std::find(r.log.begin(), r.log.end(), "配属結果のまとめ"), r.log.end());
    const std::vector<std::string> afterStep1 = {"図形名, A, B, C", "P1,  0,  0,  0", "P2,  .5,  .5,  .5",
                                                 "P3,  .5,  .5,  .5"};
    EXPECT_NE(std::search(r.log.begin(), r.log.end(), afterStep1.begin(), afterStep1.end()), r.log.end());
}

TEST(SequentialPlacement, Refusals) {
    const PresenceTable t = Table(2, 2, {.5, .5, .5, .5});
    for (const PlaceBounds& b : {PlaceBounds{{0, 0}, {1, 0}}, PlaceBounds{{2, 1}, {2, 2}}}) {
        Placed r = Place(t, b);
        EXPECT_FALSE(r.status.ok);
        EXPECT_EQ(r.status.message, "上限と下限の設定範囲を超えているため配分できません");
        EXPECT_TRUE(r.log.empty());
    }
}

TEST(SequentialPlacement, QuotaZeroPlaceIsAlwaysPlaced) {
    const PresenceTable t = Table(2, 3, {.5, .5, 0, .5, .5, 0});
    Placed r = Place(t, {{0, 0, 0}, {1, 1, 0}}, true);
    ASSERT_TRUE(r.status.ok);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "P3, 既配属"), 2);
    EXPECT_EQ(Summary(r.log), (std::vector<std::string>{"P1, A", "P2, B", "P3"}));
}

}  // namespace
}  // namespace tv
