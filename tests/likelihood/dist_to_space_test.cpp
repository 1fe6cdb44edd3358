#include "likelihood/dist_to_space.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "likelihood_fixture.h"
#include "platform/random.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

// The sweeps as they are told: while an interior class is missing, every
// missing interior class takes the mean of its known neighbours of before
// the sweep; then the ends.
std::vector<double> Sweeps(std::vector<double> v) {
    const std::size_t j = v.size();
    auto missingInside = [&] {
        for (std::size_t t = 1; t + 1 < j; ++t)
            if (v[t] < 0) return true;
        return false;
    };
    while (missingInside()) {
        const std::vector<double> before = v;
        for (std::size_t t = 1; t + 1 < j; ++t) {
            if (before[t] >= 0) continue;
            double s = 0;
            int c = 0;
            for (std::size_t u : {t - 1, t + 1})
                if (before[u] >= 0) {
                    s += before[u];
                    ++c;
                }
            if (c > 0) v[t] = s / c;
        }
    }
    if (v[0] < 0) v[0] = v[1];
    if (v[j - 1] < 0) v[j - 1] = v[j - 2];
    return v;
}

TEST(DistToSpaceParts, MissingClassesFilledAsTheSweepsFillThem) {
    std::vector<std::vector<double>> rows = {
        {-1, 0.5},
        {0.5, -1},
        {0.2, -1, 0.6},
        {0.2, -1, -1, 0.6},
        {0.2, -1, -1, -1, 0.6},
        {-1, -1, -1, 0.3},
        {0.3, -1, -1, -1},
        {-1, 0.4, -1, -1, 0.8, -1},
        {-5, 0, -1, 1e-300, -1, -1, 7},
    };
    std::mt19937 g(9);
    for (int i = 0; i < 300; ++i) {
        std::vector<double> r(static_cast<std::size_t>(2 + g() % 40));
        for (double& x : r) x = g() % 3 == 0 ? -1 : (g() % 1000) / 997.0;
        r[g() % r.size()] = 0.25;
        rows.push_back(r);
    }
    for (const std::vector<double>& r : rows) {
        std::vector<double> filled = r;
        FillMissingClasses(filled);
        EXPECT_EQ(filled, Sweeps(r));
    }
}

TEST(DistToSpaceParts, Boxes) {
    struct Case {
        std::string d, res, passes, gain, message;
    };
    const Case cases[] = {
        {"1", "1000", "10", "0.00001", ""},
        {"2", "46340", "10", "0", ""},
        {"1.5", "10", "0", "-1", ""},
        {"x", "1000", "10", "0.00001", "再構成する空間の次元数を半角の数値で指定してください"},
        {"0", "1000", "10", "0.00001", "再構成する空間の次元数は1以上にしてください"},
        {"1", "", "10", "0.00001", "座標計算の精度を半角の数値で指定してください"},
        {"1", "9", "10", "0.00001", "座標計算の精度は10以上にしてください（尤度マップの刻みが精度／10です）"},
        {"2", "46341", "10", "0.00001", "探索の回数（精度の次元数乗）が多すぎます．精度か次元数を小さくしてください"},
        {"4", "1000", "10", "0.00001", "探索の回数（精度の次元数乗）が多すぎます．精度か次元数を小さくしてください"},
        {"1", "1000", "a", "0.00001", "探索回数の上限を半角の数値で指定してください"},
        {"1", "1000", "10", "", "尤度向上幅を半角の数値で指定してください"},
    };
    for (const Case& c : cases) {
        DistToSpaceSettings s;
        EXPECT_EQ(DistToSpaceBoxes(c.d, c.res, c.passes, c.gain, s), c.message) << c.d << " " << c.res;
    }
    DistToSpaceSettings s;
    ASSERT_EQ(DistToSpaceBoxes("2.5", "1000", "7", "-0.5", s), "");
    EXPECT_EQ(s.dims, 2);
    EXPECT_EQ(s.dimsText, "2.5");
    EXPECT_EQ(s.resolution, 1000);
    EXPECT_EQ(s.passes, 7);
    EXPECT_EQ(s.threshold, -0.5);
    EXPECT_EQ(LikelihoodMapName("MapVector.csv"), "LikelihoodMapVector.csv");
    EXPECT_EQ(LikelihoodMapName("out/map.csv"), "out/Likelihoodmap.csv");
}

class DistToSpaceRunTest : public testing::LikelihoodTest {
protected:
    DistToSpaceResult Run(UniformSource& u, const std::string& res = "10", const std::string& passes = "10",
                          const std::string& gain = "0.00001", const std::string& dims = "1", bool directed = true) {
        DistToSpaceSettings s;
        EXPECT_EQ(DistToSpaceBoxes(dims, res, passes, gain, s), "");
        s.input = "pairs.csv";
        s.directed = directed;
        s.vectorFile = "MapVector.csv";
        s.mapFile = LikelihoodMapName(s.vectorFile);
        s.memoryLimit = memory;
        return DistToSpaceRun(s, u, Feedback());
    }
    // The list from its line `from` on.
    static std::vector<std::string> After(const DistToSpaceResult& r, const std::string& from) {
        for (std::size_t i = 0; i < r.list.size(); ++i)
            if (r.list[i] == from)
                return std::vector<std::string>(r.list.begin() + static_cast<long>(i) + 1, r.list.end());
        ADD_FAILURE() << "no line " << from;
        return {};
    }
    double memory = 0;
};

// Two samples on classes -2 .. 2: B lies most likely one class above A.
// The scripted numbers give B the tries -1.6, -.8, 0, 1.6, -1.2, .4, 1,
// 1.2, 1.8, -2 in turn; the first strictly better one wins.
TEST_F(DistToSpaceRunTest, PlacementFollowsTheScriptedNumbers) {
    Write("pairs.csv", {"a$,b$,-2,-1,0,1,2", "A,A,.1,.1,.6,.1,.1", "A,B,.1,.1,.1,.6,.1", "B,A,.1,.6,.1,.1,.1",
                        "B,B,.1,.1,.6,.1,.1"});
    UniformSource u({0.1, 0.3, 0.5, 0.9, 0.2, 0.6, 0.75, 0.8, 0.95, 0.0});
    const DistToSpaceResult r = Run(u);
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<std::string> head = {"距離の尤度分布から地図を再構築",
                                           " ",
                                           "データファイル： pairs.csv",
                                           "データ数:  4",
                                           "種　数： 2",
                                           "欠損組合数： 0",
                                           "距離レンジ： -2　～　 2",
                                           "距離ステップ数： 5",
                                           " ",
                                           "種の位置のあやふや度（標準偏差の平均）"};
    ASSERT_GE(r.list.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(r.list.begin(), r.list.begin() + static_cast<long>(head.size())), head);
    const double l6 = std::log(0.6), l1 = std::log(0.1);
    const double best = ((l6 + l6) + l6) + l6;  // the pairs in their order: AA, AB, BA, BB
    const std::vector<std::string> tail = {"",
                                           "乱数による暫定的な空間座標の探索",
                                           "A,  0",
                                           "B,  1",
                                           "尤度 " + NumberText(best),
                                           "",
                                           "座標のローカルな最適化",
                                           "終了理由：尤度の改善が指定値  2E-05 に達した",
                                           "A,  0",
                                           "B,  1",
                                           "尤度 " + NumberText(best)};
    EXPECT_EQ(std::vector<std::string>(r.list.end() - static_cast<long>(tail.size()), r.list.end()), tail);
    // The spreads of A (1 and 1.25) and B (1.25 and 1): equal, A first.
    for (int i : {10, 11}) {
        const std::string& l = r.list[static_cast<std::size_t>(i)];
        EXPECT_EQ(l.rfind(i == 10 ? "A　" : "B　", 0), 0u) << l;
        EXPECT_NEAR(std::stod(l.substr(l.find("　") + 3)), std::sqrt(2.25 / 2), 1e-12) << l;
    }

    const std::vector<std::string> vec = Lines("MapVector.csv");
    ASSERT_EQ(vec.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(vec.begin(), vec.begin() + 3),
              (std::vector<std::string>{"vector", "pairs.csvについて 1次元　の再構築",
                                        "a$, 距離標準偏差, 座標1, type$, objname$, NodeNum, 座標1, 座標2"}));
    for (int i : {3, 4}) {
        std::vector<std::string> f = SplitLine(vec[static_cast<std::size_t>(i)]);
        ASSERT_EQ(f.size(), 8u);
        EXPECT_NEAR(std::stod(f[1]), std::sqrt(1.125), 1e-12);
        f[1] = "";
        const std::string x = i == 3 ? "0" : "1", n = i == 3 ? "A" : "B";
        EXPECT_EQ(f, (std::vector<std::string>{n, "", x, "point", n, "1", x, "0"}));
    }
    // The map: one step (-2 and 2) for each sample, the rejected points
    // numbered but not written (A at -2 puts B 3 above it, out of range),
    // the second coordinate of a point 0.
    const std::string v = NumberPrint(((l6 + l1) + l1) + l6);
    EXPECT_EQ(
        Lines("LikelihoodMapVector.csv"),
        (std::vector<std::string>{"vector", "多次元空間のpoint", "種名$, 対数尤度, type$, objname$, NodeNum, x1, x2",
                                  "A, " + v + ", point, A1, 1,  2 , 0", "B, " + v + ", point, B0, 1, -2 , 0",
                                  "B, " + v + ", point, B1, 1,  2 , 0"}));
}

// A pass whose gain stays within h n D ends the moves without its move; a
// smaller h lets the move be made, the first of equal candidates.
TEST_F(DistToSpaceRunTest, PassesAndTheirThreshold) {
    // A is placed first (its own distances are the sharper); B goes to -.5.
    // Moving A to -1 or B to .5 puts the pairs in the classes of .31.
    Write("pairs.csv", {"a$,b$,-2,-1,0,1,2", "A,A,.01,.01,.9,.01,.01", "A,B,.1,.3,.31,.1,.1", "B,A,.1,.31,.3,.1,.1",
                        "B,B,.1,.1,.5,.1,.1"});
    const double l9 = std::log(0.9), l5 = std::log(0.5), l3 = std::log(0.3), l31 = std::log(0.31);
    const double before = ((l9 + l3) + l3) + l5, after = ((l9 + l31) + l31) + l5;
    {
        UniformSource u({0.375});  // B at -.5
        const DistToSpaceResult r = Run(u, "10", "10", "0.05");
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(After(r, "座標のローカルな最適化"),
                  (std::vector<std::string>{"終了理由：尤度の改善が指定値  .1 に達した", "A,  0", "B, -.5",
                                            "尤度 " + NumberText(after)}));
        EXPECT_EQ(r.list[r.list.size() - 7], "尤度 " + NumberText(before));
    }
    {
        UniformSource u({0.375});
        const DistToSpaceResult r = Run(u, "10", "10", "0.01");
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(After(r, "座標のローカルな最適化"),
                  (std::vector<std::string>{"終了理由：尤度の改善が指定値  .02 に達した", "A, -1", "B, -.5",
                                            "尤度 " + NumberText(after)}));
    }
    {
        // A negative h never stops the moves: all K passes run.
        UniformSource u({0.375});
        const DistToSpaceResult r = Run(u, "10", "3", "-1");
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(After(r, "座標のローカルな最適化").front(), "終了理由：試行回数が上限の 3 回に達した");
    }
}

// Missing pairs, pairs of -1 only and of 0 only are uniform and counted.
TEST_F(DistToSpaceRunTest, MissingPairsAreUniform) {
    Write("pairs.csv", {"a$,b$,-1,0,1", "A,A,-1,-1,-1", "A,B,0,0,0", "B,B,.2,.5,-1", "A,A,.3,.4,.3", "A,A,-1,-1,-1"});
    UniformSource u({0.5});
    const DistToSpaceResult r = Run(u);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.list[3], "データ数:  5");
    EXPECT_EQ(r.list[5], "欠損組合数： 3");
    // Uniform rows have the spread of the classes, sqrt(2/3); B, B is
    // filled to .2 .5 .5.
    const double uniform = std::sqrt(2.0 / 3);
    const double c = 1.2, mu = (-0.2 + 0.5) / c,
                 var = ((-1 - mu) * (-1 - mu) * 0.2 + mu * mu * 0.5 + (1 - mu) * (1 - mu) * 0.5) / c;
    // B is the sharper and comes first.
    const std::vector<std::string> spread = After(r, "種の位置のあやふや度（標準偏差の平均）");
    ASSERT_EQ(spread[0].rfind("B　", 0), 0u);
    ASSERT_EQ(spread[1].rfind("A　", 0), 0u);
    EXPECT_NEAR(std::stod(spread[0].substr(spread[0].find("　") + 3)), std::sqrt((uniform * uniform + var) / 2), 1e-12);
    EXPECT_NEAR(std::stod(spread[1].substr(spread[1].find("　") + 3)), std::sqrt((uniform * uniform * 2) / 2), 1e-12);
}

// Every configuration holds the self pairs at distance 0: classes without 0,
// or a self likelihood of 0 there, reject them all, and every sample keeps
// the coordinates remembered last (the origin).
TEST_F(DistToSpaceRunTest, RejectedConfigurations) {
    for (const std::vector<std::string>& table :
         {std::vector<std::string>{"a$,b$,1,2,3", "A,B,.2,.5,.3", "B,A,.2,.5,.3"},
          std::vector<std::string>{"a$,b$,-1,0,1", "A,B,.2,.5,.3", "B,A,.2,.5,.3", "B,B,.5,0,.5"}}) {
        Write("pairs.csv", table);
        UniformSource u({0.7, 0.1});
        const DistToSpaceResult r = Run(u);
        ASSERT_TRUE(r.ok) << r.message;
        const std::vector<std::string> placed = After(r, "乱数による暫定的な空間座標の探索");
        EXPECT_EQ(std::vector<std::string>(placed.begin(), placed.begin() + 3),
                  (std::vector<std::string>{placed[0].substr(0, 1) + ",  0", placed[1].substr(0, 1) + ",  0",
                                            "尤度 -1E+200"}));
        EXPECT_EQ(Lines("LikelihoodMapVector.csv").size(), 3u);
    }
}

// In two dimensions a try farther than the last class is rejected however
// likely the last class is: B ends at the try in class 2.
TEST_F(DistToSpaceRunTest, DistancesBeyondTheClassesReject) {
    Write("pairs.csv", {"a$,b$,0,1,2", "A,A,.8,.1,.1", "B,B,.8,.1,.1", "A,B,.2,.3,.9", "B,A,.2,.3,.9"});
    UniformSource u({0.975, 0.975, 0.875, 0.5, 0.5, 0.5});  // (1.9, 1.9), (1.5, 0), (0, 0)
    const DistToSpaceResult r = Run(u, "10", "0", "0", "2");
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<std::string> placed = After(r, "乱数による暫定的な空間座標の探索");
    EXPECT_EQ(placed[0], "A,  0,  0");
    EXPECT_EQ(placed[1], "B,  1.5,  0");
}

// The defaults: (1000)^1 tries for every sample after the first, at most 10
// passes, 101 points of the map for each sample.
// A stop asked during the run (the window closed) ends it at the next yield
// of the step in work, without a message and without the two files.
TEST_F(DistToSpaceRunTest, StopsInEveryStepAndWritesNeitherFile) {
    std::string head = "a$,b$";
    for (int t = 0; t <= 40; ++t) head += "," + PlainText(-10 + t * 0.5);
    std::vector<std::string> table = {head};
    for (int f = 0; f < 6; ++f)
        for (int g = 0; g < 6; ++g) {
            std::string l = "S" + std::to_string(f) + ",S" + std::to_string(g);
            for (int t = 0; t <= 40; ++t) l += "," + PlainText(1.0 / (1 + std::abs(t - 20 - (g - f))));
            table.push_back(l);
        }
    Write("pairs.csv", table);
    DistToSpaceSettings s;
    ASSERT_EQ(DistToSpaceBoxes("2", "200", "20", "-1", s), "");
    s.input = "pairs.csv";
    s.vectorFile = "MapVector.csv";
    s.mapFile = LikelihoodMapName(s.vectorFile);
    testing::StoppingFeedback never(1LL << 60);
    UniformSource u0({.3, .7, .1, .9, .5});
    const DistToSpaceResult whole = DistToSpaceRun(s, u0, never.feedback());
    ASSERT_TRUE(whole.ok) << whole.message;
    const long long total = never.yields();
    ASSERT_GT(total, 200);
    for (long long after : {total / 20, total / 4, total / 2, 3 * total / 4, total - 3}) {
        SCOPED_TRACE(after);
        RemoveFile(s.vectorFile);
        RemoveFile(s.mapFile);
        testing::StoppingFeedback stop(after);
        UniformSource u({.3, .7, .1, .9, .5});
        const DistToSpaceResult r = DistToSpaceRun(s, u, stop.feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "");
        EXPECT_TRUE(stop.told());
        EXPECT_LE(stop.yieldsAfterStop(), 2);
        EXPECT_FALSE(Exists(s.vectorFile));
        EXPECT_FALSE(Exists(s.mapFile));
    }
}

TEST_F(DistToSpaceRunTest, DefaultsOfTheSearch) {
    Write("pairs.csv", {"a$,b$,-20,0,20", "A,B,-1,-1,-1", "B,C,-1,-1,-1"});
    SeedRandom(17);
    UniformSource u;
    const DistToSpaceResult r = Run(u, "1000", "10", "-1");
    ASSERT_TRUE(r.ok) << r.message;
    RandomState expect = [] {
        SeedRandom(17);
        for (int i = 0; i < 2 * 1000; ++i) Rnd();
        return SaveRandom();
    }();
    EXPECT_TRUE(SaveRandom() == expect);
    EXPECT_EQ(After(r, "座標のローカルな最適化").front(), "終了理由：試行回数が上限の 10 回に達した");
    Write("pairs.csv", {"a$,b$,-20,0,20", "A,A,.1,.1,.1"});
    const DistToSpaceResult one = Run(u, "1000");
    ASSERT_TRUE(one.ok) << one.message;
    const std::vector<std::string> map = Lines("LikelihoodMapVector.csv");
    ASSERT_EQ(map.size(), 3u + 101u);
    EXPECT_EQ(map[3], "A, " + NumberPrint(std::log(0.1)) + ", point, A0, 1, -20 , 0");
    EXPECT_EQ(map[103], "A, " + NumberPrint(std::log(0.1)) + ", point, A100, 1,  20 , 0");
}

// Samples on a line, with directed likelihoods that fall off around their
// true differences, come back within two class widths after a shift.
TEST_F(DistToSpaceRunTest, PointsOnALineAreRebuilt) {
    const std::vector<double> truth = {0, 1.3, -2.1, 3.7, 0.6, -0.9};
    std::string head = "a$,b$";
    for (int t = 0; t <= 200; ++t) head += "," + PlainText(-10 + t * 0.1);
    std::vector<std::string> table = {head};
    for (std::size_t f = 0; f < truth.size(); ++f)
        for (std::size_t s = 0; s < truth.size(); ++s) {
            std::string l = "S" + std::to_string(f) + ",S" + std::to_string(s);
            for (int t = 0; t <= 200; ++t) {
                const double d = -10 + t * 0.1 - (truth[s] - truth[f]);
                l += "," + PlainText(std::exp(-d * d / (2 * 0.5 * 0.5)) + 1e-6);
            }
            table.push_back(l);
        }
    Write("pairs.csv", table);
    SeedRandom(3);
    UniformSource u;
    const DistToSpaceResult r = Run(u, "1000", "20");
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<std::string> vec = Lines("MapVector.csv");
    ASSERT_EQ(vec.size(), 3u + truth.size());
    std::vector<double> got(truth.size());
    double shift = 0;
    for (std::size_t i = 3; i < vec.size(); ++i) {
        const std::vector<std::string> f = SplitLine(vec[i]);
        const std::size_t k = static_cast<std::size_t>(std::stoi(f[0].substr(1)));
        got[k] = std::stod(f[2]);
        shift += got[k] - truth[k];
    }
    shift /= static_cast<double>(truth.size());
    for (std::size_t k = 0; k < truth.size(); ++k) EXPECT_NEAR(got[k] - shift, truth[k], 0.2) << k;
}

// The screens pass over tries and moves only where the full sum could not
// win: the plain search, every try and move summed in full, makes the same
// choices to the last digit, in two dimensions and in one undirected.
TEST_F(DistToSpaceRunTest, ScreeningKeepsTheChoices) {
    std::mt19937 g(21);
    std::uniform_real_distribution<double> at(-4, 4);
    std::vector<std::pair<double, double>> truth(8);
    for (auto& p : truth) p = {at(g), at(g)};
    std::string head = "a$,b$";
    for (int t = 0; t <= 120; ++t) head += "," + PlainText(t * 0.1);
    std::vector<std::string> table = {head};
    for (std::size_t f = 0; f < truth.size(); ++f)
        for (std::size_t s = 0; s < truth.size(); ++s) {
            std::string l = "P" + std::to_string(f) + ",P" + std::to_string(s);
            const double dist = std::hypot(truth[s].first - truth[f].first, truth[s].second - truth[f].second);
            for (int t = 0; t <= 120; ++t) {
                const double d = t * 0.1 - dist;
                l += "," + PlainText(std::exp(-d * d / 2) + (t % 7 == 0 ? 0 : 1e-3));
            }
            table.push_back(l);
        }
    Write("pairs.csv", table);
    for (const std::string dims : {"2", "1"}) {
        std::vector<std::string> lists[2], files[2];
        for (int plain = 0; plain < 2; ++plain) {
            DistToSpaceSettings s;
            ASSERT_EQ(DistToSpaceBoxes(dims, "60", "5", "0", s), "");
            s.input = "pairs.csv";
            s.directed = false;
            s.vectorFile = "MapVector.csv";
            s.mapFile = "LikelihoodMapVector.csv";
            s.screened = plain == 0;
            SeedRandom(8);
            UniformSource u;
            const DistToSpaceResult r = DistToSpaceRun(s, u, Feedback());
            ASSERT_TRUE(r.ok) << r.message;
            lists[plain] = r.list;
            files[plain] = {ReadRaw("MapVector.csv"), ReadRaw("LikelihoodMapVector.csv")};
        }
        EXPECT_EQ(lists[0], lists[1]) << dims;
        EXPECT_EQ(files[0], files[1]) << dims;
    }
}

TEST_F(DistToSpaceRunTest, RefusalsWriteNothing) {
    struct Case {
        std::vector<std::string> lines;  // empty: no input file
        std::string message;
        double memory = 0;
    };
    std::vector<std::string> many = {"a$,b$,0,1"};
    for (int i = 0; i <= 500; ++i) many.push_back("x" + std::to_string(i) + ",y" + std::to_string(i) + ",1,1");
    const Case cases[] = {
        {{}, "ファイルを開けません：pairs.csv"},
        {{"a$,b$,0"}, "入力ファイルの第1行にはサンプル名の見出し2個と距離の区分の値が2個以上必要です"},
        {{"a$,b$,0,x"}, "入力ファイルの第1行の距離の値が数値ではありません：x"},
        {{"a$,b$,1,1"}, "入力ファイルの第1行の距離の値は小さい順に並べてください"},
        {{"a$,b$,0,1"}, "入力ファイルに距離の尤度のデータがありません"},
        {{"a$,b$,0,1", "A,B,1"}, "入力ファイルの2行目の項目数が第1行と違います（空の行も1件のデータです）"},
        {{"a$,b$,0,1", "A,B,1,1", ""}, "入力ファイルの3行目の項目数が第1行と違います（空の行も1件のデータです）"},
        {{"a$,b$,0,1", "A,B,1,null"}, "入力ファイルの2行目の尤度値が数値ではありません：null"},
        {{"a$,b$,-1E+308,1E+308", "A,B,1,1"},
         "入力ファイルの第1行の距離の値が大きすぎて座標が数値になりません：-1E+308　～　 1E+308"},
        {{"a$,b$,0,1E+308", "A,B,1,1"},
         "入力ファイルの第1行の距離の値が大きすぎて座標が数値になりません： 0　～　 1E+308"},
        {many, "カテゴリ数が 1000を超えました"},
        {{"a$,b$,0,1", "A,B,1,1", "B,A,1,1"}, "サンプルの組合せが多すぎて計算できません（表に1 MB 必要）", 10},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("pairs.csv");
        if (!c.lines.empty()) Write("pairs.csv", c.lines);
        memory = c.memory;
        UniformSource u({0.5});
        const DistToSpaceResult r = Run(u);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.tooManyCategories, c.message.rfind("カテゴリ数", 0) == 0);
        EXPECT_FALSE(Exists("MapVector.csv")) << c.message;
        EXPECT_FALSE(Exists("LikelihoodMapVector.csv")) << c.message;
    }
    memory = 0;
    Write("pairs.csv", {"a$,b$,0,1", "A,B,1,1"});
    DistToSpaceSettings s;
    ASSERT_EQ(DistToSpaceBoxes("1", "10", "1", "0", s), "");
    s.input = "pairs.csv";
    s.vectorFile = "pairs.csv";
    s.mapFile = "Likelihoodpairs.csv";
    UniformSource u({0.5});
    EXPECT_EQ(DistToSpaceRun(s, u, Feedback()).message,
              "書き出すファイルが読み込むファイルと同じです．別の名前にしてください：pairs.csv");
    // Nor may an output be a work name: a file of the user's under it stays.
    Write("temp1.tmp", {"mine"});
    s.vectorFile = "temp1.tmp";
    s.mapFile = "Likelihoodtemp1.tmp";
    EXPECT_EQ(DistToSpaceRun(s, u, Feedback()).message,
              "作業ファイルと同じ名前のファイルには書き込めません．別の名前にしてください：temp1.tmp");
    EXPECT_FALSE(Exists("Likelihoodtemp1.tmp"));
    s.vectorFile = "map.csv";
    s.mapFile = "VectorFileSize.log";
    EXPECT_EQ(DistToSpaceRun(s, u, Feedback()).message,
              "作業ファイルと同じ名前のファイルには書き込めません．別の名前にしてください：VectorFileSize.log");
    EXPECT_FALSE(Exists("map.csv"));
    // A name picked in another folder: the message names the path tried.
    s.vectorFile = "MapVector.csv";
    s.mapFile = "LikelihoodMapVector.csv";
    s.inputPath = "picked/pairs.csv";
    EXPECT_EQ(DistToSpaceRun(s, u, Feedback()).message, "ファイルを開けません：picked/pairs.csv");
}

}  // namespace
}  // namespace tv
