#include "stats/logi_reg.h"

#include <gtest/gtest.h>

#include <cmath>

#include "merge_fixtures.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

// Ten figures with a presence/absence response and two explanatory variables.
const std::vector<std::string> kY = {"0", "0", "1", "0", "1", "0", "1", "1", "0", "1"};
const std::vector<std::string> kX1 = {"1", "2", "3", "4", "5", "6", "7", "8", "2.5", "6.5"};
const std::vector<std::string> kX2 = {"3", "1", "4", "1.5", "2", "5", "2.5", "6", "2", "3.5"};

VectorData Sites(std::vector<std::string> y = kY, std::vector<std::string> x1 = kX1, std::vector<std::string> x2 = kX2,
                 std::vector<std::string> key = {}) {
    std::vector<testdata::Fig> figs;
    for (std::size_t i = 0; i < y.size(); ++i)
        figs.push_back(Point("s" + std::to_string(i + 1), {y[i], x1[i], x2[i], key.empty() ? "k" : key[i]}));
    return Make({"y", "x1", "x2", "key$"}, figs);
}

LogiRegSettings LogiSettings(std::vector<int> explanatory = {2, 3}, int maxVars = 2) {
    LogiRegSettings s;
    s.file = "d/sites.csv";
    s.response = 1;
    s.responseName = "y";
    for (int k : explanatory) {
        s.explanatory.push_back(k);
        s.explanatoryNames.push_back(k == 2 ? "x1" : k == 3 ? "x2" : "key$");
    }
    s.maxVars = maxVars;
    return s;
}

// The fields of a log row after "n, r".
std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> out;
    std::size_t a = 0;
    while (true) {
        std::size_t b = row.find(',', a);
        out.push_back(row.substr(a, b - a));
        if (b == std::string::npos) break;
        a = b + 1;
    }
    return out;
}

double Num(const std::string& s) { return std::stod(s); }

TEST(LogiReg, AllDataAgainstIrls) {
    // Reference: a Newton (IRLS) fit of the same data in numpy.
    UniformSource u;
    LogiRegResult r = LogiRegRun(Sites(), LogiSettings(), u);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.lines.size(), 11u);
    EXPECT_EQ(r.lines[0], "Logistic回帰");
    EXPECT_EQ(r.lines[1], "ファイル： d/sites.csv");
    EXPECT_EQ(r.lines[2], "全資料数：　 10");
    EXPECT_EQ(r.lines[3], "従属変数（目的変数）：　y");
    EXPECT_EQ(r.lines[4], "独立変数（説明変数）：　x1, x2");
    EXPECT_EQ(r.lines[5], "パラメータ値：");
    EXPECT_EQ(r.lines[6], "変数の数, 繰返, x1, x2, 定数項, 尤度/資料数, 検証尤度/資料数");
    EXPECT_EQ(r.lines[9], " ");
    EXPECT_EQ(r.lines[10], " ");

    // Size 1 keeps x1 (x2 alone gives -.622837943701351 per row).
    std::vector<std::string> one = Cells(r.lines[7]);
    ASSERT_EQ(one.size(), 7u);
    EXPECT_EQ(one[0], " 1");
    EXPECT_EQ(one[1], "  1");
    EXPECT_NEAR(Num(one[2]), .751940580800998, 1e-7);
    EXPECT_EQ(one[3], "     ");
    EXPECT_NEAR(Num(one[4]), -3.38373261360449, 1e-7);
    EXPECT_NEAR(Num(one[5]), -.468658623370455, 1e-12);
    EXPECT_EQ(one[6], " 0");

    std::vector<std::string> two = Cells(r.lines[8]);
    ASSERT_EQ(two.size(), 7u);
    EXPECT_EQ(two[0], " 2");
    EXPECT_NEAR(Num(two[2]), .732743272762403, 1e-7);
    EXPECT_NEAR(Num(two[3]), .0543151441162079, 1e-7);
    EXPECT_NEAR(Num(two[4]), -3.45214379236802, 1e-7);
    EXPECT_NEAR(Num(two[5]), -.46833062808461, 1e-12);
}

TEST(LogiReg, SingleVariableFitsAgainstIrls) {
    struct Case {
        int column;
        double loglikPerRow;
    };
    for (Case c : {Case{0, -.468658623370455}, Case{1, -.622837943701351}}) {
        RepetitionData data;
        FigureValues v;
        ASSERT_TRUE(ReadFigureValues(Sites(), 1, {2, 3}, v));
        UniformSource u;
        AssembleModelData(v, DrawUnitCounts(SampleScheme::All, 10, 1, 0, u), 1, false, data);
        LogitData m;
        SelectColumns(data.model, {c.column}, m);
        LogitFit fit = FitLogistic(m);
        EXPECT_EQ(fit.status, 0);
        EXPECT_NEAR(fit.loglik / 10, c.loglikPerRow, 1e-12) << c.column;
    }
}

TEST(LogiReg, ModelSizes) {
    // Three variables and no maximum: sizes 1, 2 and 3, the last with every
    // coefficient; a maximum above the number of variables counts as it.
    std::vector<testdata::Fig> figs;
    for (std::size_t i = 0; i < kY.size(); ++i)
        figs.push_back(Point("s" + std::to_string(i + 1), {kY[i], kX1[i], kX2[i], std::to_string((i * 3) % 4)}));
    VectorData d = Make({"y", "x1", "x2", "x3"}, figs);
    for (int maxVars : {3, 9}) {
        LogiRegSettings s = LogiSettings({2, 3, 4}, maxVars);
        s.explanatoryNames = {"x1", "x2", "x3"};
        UniformSource u;
        LogiRegResult r = LogiRegRun(d, s, u);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.lines.size(), 7u + 3 + 2);
        for (int n = 1; n <= 3; ++n) {
            std::vector<std::string> cells = Cells(r.lines[static_cast<std::size_t>(6 + n)]);
            ASSERT_EQ(cells.size(), 8u);
            EXPECT_EQ(cells[0], " " + std::to_string(n));
            int blank = 0;
            for (int k = 2; k <= 4; ++k) blank += cells[static_cast<std::size_t>(k)] == "     ";
            EXPECT_EQ(blank, 3 - n);
            EXPECT_NE(cells[5], "     ");
        }
    }
}

// A stop asked during the run (the window closed) ends it after the fit in
// work, without a message and without lines.
TEST(LogiReg, StopsAfterTheFitInWork) {
    LogiRegSettings s = LogiSettings();
    s.resampling.repetitions = 40;
    testing::StoppingFeedback stop(6);
    UniformSource u;
    const LogiRegResult r = LogiRegRun(Sites(), s, u, stop.feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "");
    EXPECT_TRUE(r.lines.empty());
    EXPECT_TRUE(stop.told());
    EXPECT_LE(stop.yieldsAfterStop(), 1);
}

TEST(LogiReg, RepetitionWithoutUsableRowsIsShownWithoutAResult) {
    UniformSource u;
    LogiRegResult r = LogiRegRun(Sites(std::vector<std::string>(10, "null")), LogiSettings({2, 3}, 1), u);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines[7], " 1,  1,     ,     ,     ,-1E+300, 0");
    LogiRegSettings s = LogiSettings({2, 3}, 1);
    s.resampling.scheme = SampleScheme::Split;
    r = LogiRegRun(Sites(std::vector<std::string>(10, "null")), s, u);
    EXPECT_EQ(r.lines[7], " 1,  1,     ,     ,     ,-1E+300,-1E+300");
}

// x1 near the ends of the double range overflows its fits: parameters that
// are not numbers and a likelihood that means nothing. Such a fit is no
// estimate: it never stands as the best of its size, and a size without any
// estimate stops the run with a message and no log line.
TEST(LogiReg, FitsWithoutAFiniteEstimate) {
    const std::vector<std::string> huge = {"1E+308",  "-1E+308", "1.5E+308", "-1.2E+308", "9E+307",
                                           "-9E+307", "1E+308",  "-1E+308",  "1.1E+308",  "-1.1E+308"};
    UniformSource u;
    LogiRegResult r = LogiRegRun(Sites(kY, huge), LogiSettings({2}, 1), u);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message,
              "変数の数 1，繰返 1 のモデルは有限の推定値が得られませんでした（説明変数の値の桁が極端です）．"
              "単位を変えるなどして値の大きさを変えてから実行してください");
    EXPECT_TRUE(r.lines.empty());

    // With x2 beside it, size 1 is x2's model, as x2 alone gives it.
    r = LogiRegRun(Sites(kY, huge), LogiSettings({2, 3}, 1), u);
    ASSERT_TRUE(r.ok) << r.message;
    LogiRegResult alone = LogiRegRun(Sites(kY, huge), LogiSettings({3}, 1), u);
    ASSERT_TRUE(alone.ok) << alone.message;
    const std::vector<std::string> both = Cells(r.lines[7]), x2 = Cells(alone.lines[7]);
    ASSERT_EQ(both.size(), 7u);
    EXPECT_EQ(both[2], "     ");
    EXPECT_EQ(std::vector<std::string>(both.begin() + 3, both.end()),
              std::vector<std::string>(x2.begin() + 2, x2.end()));
    EXPECT_NE(both[5], "-1E+300");

    // Size 2 holds x1: no estimate.
    r = LogiRegRun(Sites(kY, huge), LogiSettings({2, 3}, 2), u);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("変数の数 2，繰返 1 のモデル"), std::string::npos) << r.message;
    EXPECT_TRUE(r.lines.empty());
}

TEST(LogiReg, ColexOrder) {
    std::vector<int> c = {0, 1};
    std::vector<std::vector<int>> seen = {c};
    while (NextColex(c, 4)) seen.push_back(c);
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 3}}));
    c = {0, 1, 2};
    EXPECT_FALSE(NextColex(c, 3));
}

TEST(LogiReg, StartRule) {
    // Coefficients +-SD_y / SD_i by the sign of the covariance; the constant
    // -sum mean_i b_i. Zero spread (of x or of y) starts at 0.
    const std::vector<double> rows = {1, 4, 7,  //
                                      2, 3, 7,  //
                                      3, 2, 7,  //
                                      4, 1, 7};
    LogitData d = MakeLogitData(4, 3, rows, {0, 1, 0, 1});
    std::vector<double> s = LogiRegStart(d);
    const double sy = std::sqrt(1.0 / 3), sx = std::sqrt(5.0 / 3);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_DOUBLE_EQ(s[0], sy / sx);
    EXPECT_DOUBLE_EQ(s[1], -sy / sx);
    EXPECT_EQ(s[2], 0);
    EXPECT_DOUBLE_EQ(s[3], -(2.5 * sy / sx - 2.5 * sy / sx));
    for (double v : LogiRegStart(MakeLogitData(4, 3, rows, {1, 1, 1, 1}))) EXPECT_EQ(v, 0);
    for (double v : LogiRegStart(MakeLogitData(1, 3, {1, 4, 7}, {1}))) EXPECT_EQ(v, 0);
}

TEST(LogiReg, ObjectiveClampsAndCountsAnyNonZeroAsPresence) {
    LogitData d = MakeLogitData(4, 1, {1, 1, 1000, -1000}, {2, -1, 1, 0});
    std::vector<double> beta = {1, 0}, g(2);
    double f;
    LogiRegObjective(d, f, beta, g);
    // Rows 1 and 2 are presences at z = 1; rows 3 and 4 clamp to +-700.
    const double e = std::exp(1.0), big = std::exp(700.0);
    const double want = -(2 * std::log(e / (e + 1)) + std::log(big / (big + 1)) - std::log(std::exp(-700.0) + 1));
    EXPECT_NEAR(f, want, 1e-13);
    EXPECT_TRUE(std::isfinite(g[0]) && std::isfinite(g[1]));
    EXPECT_NEAR(g[1], -(2 / (e + 1) + 1 / (big + 1) - std::exp(-700.0) / (std::exp(-700.0) + 1)), 1e-15);

    // The same data with 1 for each presence give the same value.
    LogitData ones = MakeLogitData(4, 1, {1, 1, 1000, -1000}, {1, 1, 1, 0});
    double f1;
    LogiRegObjective(ones, f1, beta, g);
    EXPECT_EQ(f, f1);
}

}  // namespace
}  // namespace tv
