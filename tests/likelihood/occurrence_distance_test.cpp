#include "likelihood/occurrence_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "likelihood_fixture.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using Curve = std::vector<double>;

Curve CurveOf(long long browsed, long long unbrowsed) {
    Curve c(kAxisPoints);
    LogisticCurve(browsed, unbrowsed, c.data());
    return c;
}

// The partial sum of a product as the rule states it: Int(-ln P / 10) + 1
// held to 1..10, a product of 0 in the tenth.
int RuleIndex(double p) {
    if (p == 0) return 10;
    const double k = std::floor(-std::log(p) / 10) + 1;
    return static_cast<int>(std::clamp(k, 1.0, 10.0));
}

// The site likelihood straight from its definition: every pair (a, b), a
// outer, its product into the partial sum of the rule, the ten sums added
// in order and divided by the number of pairs of the class.
Curve PlainSite(const Curve& f, const Curve& s) {
    std::vector<std::array<double, 10>> sums(2001, std::array<double, 10>{});
    for (int a = 0; a < kAxisPoints; ++a)
        for (int b = 0; b < kAxisPoints; ++b) {
            const double p = f[a] * s[b];
            sums[static_cast<std::size_t>(b - a + 1000)][static_cast<std::size_t>(RuleIndex(p) - 1)] += p;
        }
    Curve m(kDistanceClasses);
    for (int t0 = 0; t0 < kDistanceClasses; ++t0) {
        double total = 0;
        for (double v : sums[static_cast<std::size_t>(t0)]) total += v;
        m[static_cast<std::size_t>(t0)] = total / (1001 - std::abs(t0 - 1000));
    }
    return m;
}

Curve FastSite(const Curve& f, const Curve& s) {
    SiteLikelihood k;
    Curve m(kDistanceClasses);
    k.run(f.data(), s.data(), SiteLikelihood::ShapeOf(s.data()), m.data());
    return m;
}

TEST(LogisticLikelihood, BinomialProbabilityAndCurves) {
    struct Case {
        double p;
        long long k, m;
        double expected;
    };
    const Case cases[] = {
        {0.5, 0, 0, 1},
        {0.5, 1, 1, 0.5},
        {0.2, 2, 0, 0.04},
        {0.2, 0, 3, 0.512},
        {0.3, 2, 3, 10 * 0.09 * 0.343},
        {0.9, 10, 0, std::pow(0.9, 10)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(BinomialProbability(c.p, c.k, c.m), c.expected, 1e-14 * c.expected)
            << c.p << " " << c.k << " " << c.m;

    // The curve of a record is the probability at every position of the
    // axis, to the last bit; counts of 0 and 0 give 1 everywhere.
    for (auto [k, m] : {std::pair{0LL, 0LL}, {6LL, 10LL}, {0LL, 5LL}, {37LL, 2LL}}) {
        const Curve c = CurveOf(k, m);
        for (int a = 1; a <= kAxisPoints; a += 50) {
            const double e = std::exp(AxisPosition(a));
            EXPECT_EQ(c[static_cast<std::size_t>(a - 1)], BinomialProbability(e / (e + 1), k, m))
                << k << " " << m << " " << a;
        }
        if (k == 0 && m == 0) {
            EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](double v) { return v == 1; }));
        }
    }
    EXPECT_EQ(AxisPosition(1), -10);
    EXPECT_EQ(AxisPosition(1001), 10);
    EXPECT_EQ(ClassDistance(1), -20);
    EXPECT_NEAR(ClassDistance(2000), 19.98, 1e-12);
}

TEST(LogisticLikelihood, PartialSumIndexFollowsTheRule) {
    std::vector<double> values = {0, 1, 2, 1e300, 5e-324, 1e-310, 0.5};
    for (int j = 1; j <= 12; ++j)
        for (int k = -4; k <= 4; ++k) values.push_back(std::exp(-10.0 * j) * (1 + k * std::ldexp(1.0, -52)));
    std::mt19937_64 g(5);
    std::uniform_real_distribution<double> u(0, 130);
    for (int i = 0; i < 20000; ++i) values.push_back(std::exp(-u(g)));
    for (double v : values) EXPECT_EQ(PartialSumIndex(v), RuleIndex(v)) << v;
}

// Curves that rise to one peak and fall (binomial curves, of every size of
// count), and curves that do not, against the definition bit for bit.
TEST(LogisticLikelihood, SiteLikelihoodEqualsTheDefinition) {
    std::vector<Curve> curves;
    for (auto [k, m] :
         {std::pair{0LL, 0LL}, {5LL, 5LL}, {10LL, 0LL}, {0LL, 10LL}, {3LL, 7LL}, {40LL, 2LL}, {60LL, 0LL}}) {
        curves.push_back(CurveOf(k, m));
        // The curves of counts rise to one peak and fall: the runs between
        // the bounds are what the site likelihood adds up.
        EXPECT_TRUE(SiteLikelihood::ShapeOf(curves.back().data()).single) << k << " " << m;
    }
    std::mt19937_64 g(11);
    std::uniform_real_distribution<double> u(0, 1);
    Curve noise(kAxisPoints), bumps(kAxisPoints), zeros(kAxisPoints, 0.0), edges(kAxisPoints);
    for (int a = 0; a < kAxisPoints; ++a) {
        noise[static_cast<std::size_t>(a)] = std::pow(u(g), 40);
        bumps[static_cast<std::size_t>(a)] =
            std::exp(-0.002 * (a - 300) * (a - 300)) + 1e-3 * std::exp(-0.002 * (a - 700) * (a - 700));
    }
    // Values next to the bounds of the partial sums, rising then falling.
    for (int a = 0; a < kAxisPoints; ++a) {
        const int from = std::abs(a - 500);
        edges[static_cast<std::size_t>(a)] =
            std::exp(-10.0 * (from / 50)) * (1 + ((from % 9) - 4) * std::ldexp(1.0, -52));
    }
    std::sort(edges.begin(), edges.begin() + 501);
    std::sort(edges.begin() + 501, edges.end(), std::greater<>());
    for (Curve* c : {&noise, &bumps, &zeros, &edges}) curves.push_back(*c);
    const Curve ones(kAxisPoints, 1.0);
    curves.push_back(ones);
    for (const Curve& f : curves)
        for (const Curve& s : curves) {
            const Curve fast = FastSite(f, s), plain = PlainSite(f, s);
            for (int t = 0; t < kDistanceClasses; ++t)
                ASSERT_EQ(fast[static_cast<std::size_t>(t)], plain[static_cast<std::size_t>(t)])
                    << "class " << t + 1 << " of curves " << (&f - curves.data()) << ", " << (&s - curves.data());
        }
}

// Where no product underflows, the site likelihood is the correlation of the
// two curves divided by the number of pairs of each class.
TEST(LogisticLikelihood, SiteLikelihoodIsTheMeanCorrelation) {
    for (auto [f, s] :
         {std::pair{CurveOf(3, 4), CurveOf(6, 2)}, {CurveOf(0, 0), CurveOf(2, 9)}, {CurveOf(1, 1), CurveOf(1, 1)}}) {
        const Curve m = FastSite(f, s);
        for (int t0 = 0; t0 < kDistanceClasses; ++t0) {
            long double c = 0;
            for (int a = 0; a < kAxisPoints; ++a) {
                const int b = a + t0 - 1000;
                if (b >= 0 && b < kAxisPoints) c += static_cast<long double>(f[a]) * s[static_cast<std::size_t>(b)];
            }
            const double want = static_cast<double>(c / (1001 - std::abs(t0 - 1000)));
            ASSERT_NEAR(m[static_cast<std::size_t>(t0)], want, 1e-12 * want) << t0;
        }
    }
}

class OccurrenceRun : public testing::LikelihoodTest {
protected:
    OccurrenceResult Run(bool directed = true, int threads = 0, double memory = 0) {
        OccurrenceSettings s;
        s.input = "counts.csv";
        s.directed = directed;
        s.threads = threads;
        s.memoryLimit = memory;
        return OccurrenceToDistanceRun(s, Feedback());
    }
    // The values of the pair line "f, s" of the pair file (or the site line
    // "site, f, s" of the site file).
    std::vector<double> Values(const std::string& file, const std::string& key, std::size_t names) {
        for (const std::string& l : Lines(file))
            if (l.compare(0, key.size() + 1, key + ",") == 0) return Numbers(l, names);
        ADD_FAILURE() << "no line " << key << " in " << file;
        return {};
    }
    // The list line of a pair.
    static std::string ListLine(const OccurrenceResult& r, const std::string& pair) {
        for (const std::string& l : r.list)
            if (l.compare(0, pair.size() + 2, pair + ", ") == 0) return l;
        return {};
    }
};

const std::vector<std::string> kHeader = {"種名$,サイト名$,不食数,被食数"};

std::vector<std::string> Table(std::vector<std::string> records) {
    std::vector<std::string> t = kHeader;
    t.insert(t.end(), records.begin(), records.end());
    return t;
}

TEST_F(OccurrenceRun, ListAndFiles) {
    Write("counts.csv", Table({"A,s1,6,10", "B,s1,0,5", "A,s2,3,3", "C,s2,1,4", "A,s1,9,9"}));
    const OccurrenceResult r = Run();
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<std::string> head = {"シカ食害調査の解析(被食個体数)",
                                           " ",
                                           "データファイル： counts.csv",
                                           "データ数:  5",
                                           "種　数： 3",
                                           "地点数： 2",
                                           "有方向の距離",
                                           " ",
                                           " ",
                                           "種間の方向付き距離の最尤推定",
                                           "距離の値の幅：-20 ～ +20",
                                           "種１ → 種２  プラスの場合は種２が食べられやすい",
                                           "種１, 種２, 最尤距離（方向付き）"};
    ASSERT_EQ(r.list.size(), head.size() + 9);
    EXPECT_EQ(std::vector<std::string>(r.list.begin(), r.list.begin() + static_cast<long>(head.size())), head);
    // Every ordered pair is listed, the self pairs too; B and C never met.
    std::vector<std::string> pairs;
    for (std::size_t i = head.size(); i < r.list.size(); ++i)
        pairs.push_back(r.list[i].substr(0, r.list[i].rfind(", ")));
    EXPECT_EQ(pairs,
              (std::vector<std::string>{"A, A", "A, B", "A, C", "B, A", "B, B", "B, C", "C, A", "C, B", "C, C"}));
    EXPECT_EQ(ListLine(r, "B, C"), "B, C, 同所で未観察");
    EXPECT_EQ(ListLine(r, "C, B"), "C, B, 同所で未観察");
    for (const std::string& v : {std::string("B, C"), std::string("C, B")})
        for (double x : Values(kPairFile, v, 2)) ASSERT_EQ(x, -1) << v;

    // Every record on the logistic axis; the site file holds the pairs of
    // each site in list order, the first record of A at s1 only.
    const std::vector<std::string> logistic = Lines(kLogisticFile);
    ASSERT_EQ(logistic.size(), 6u);
    EXPECT_EQ(logistic[0].rfind("種名$, サイト名$,-10 ,-9.98 ,", 0), 0u);
    EXPECT_EQ(logistic[5].rfind("A, s1,", 0), 0u);
    const std::vector<std::string> site = Lines(kBySiteFile);
    ASSERT_EQ(site.size(), 9u);
    EXPECT_EQ(site[0].rfind("地点, 種１, 種２,-20,-19.98,", 0), 0u);
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < site.size(); ++i) {
        const std::vector<std::string> f = SplitLine(site[i]);
        keys.push_back(f[0] + ", " + f[1] + ", " + f[2]);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"s1, A, A", "s1, A, B", "s1, B, A", "s1, B, B", "s2, A, A", "s2, A, C",
                                              "s2, C, A", "s2, C, C"}));
    const Curve a1 = CurveOf(10, 6), b1 = CurveOf(5, 0);
    const std::vector<double> ab = Values(kBySiteFile, "s1, A, B", 3);
    const Curve want = FastSite(a1, b1);
    ASSERT_EQ(ab.size(), 2000u);
    for (int t = 0; t < 2000; ++t)
        ASSERT_NEAR(ab[static_cast<std::size_t>(t)], want[static_cast<std::size_t>(t)],
                    1e-14 * want[static_cast<std::size_t>(t)])
            << t;

    // One shared site: the combined value is that site's value; two shared
    // sites: their geometric mean (compared where the values are normal
    // doubles, whose logarithms keep their digits).
    const std::vector<double> combinedAB = Values(kPairFile, "A, B", 2);
    for (int t = 0; t < 2000; ++t) {
        const double v = ab[static_cast<std::size_t>(t)];
        if (v > 1e-290) ASSERT_NEAR(combinedAB[static_cast<std::size_t>(t)], v, 1e-13 * v) << t;
        else ASSERT_LE(combinedAB[static_cast<std::size_t>(t)], 1e-280) << t;
    }
    const std::vector<double> aa1 = Values(kBySiteFile, "s1, A, A", 3), aa2 = Values(kBySiteFile, "s2, A, A", 3);
    const std::vector<double> aa = Values(kPairFile, "A, A", 2);
    for (int t = 0; t < 2000; ++t) {
        const double x = aa1[static_cast<std::size_t>(t)], y = aa2[static_cast<std::size_t>(t)];
        if (x < 1e-290 || y < 1e-290) continue;
        const double g = std::exp((std::log(x) + std::log(y)) / 2);
        ASSERT_NEAR(aa[static_cast<std::size_t>(t)], g, 1e-13 * g) << t;
    }
    // The most likely distance of A to B: the class of the largest value.
    const long best = std::max_element(combinedAB.begin(), combinedAB.end()) - combinedAB.begin();
    EXPECT_EQ(ListLine(r, "A, B"), "A, B, " + NumberText(ClassDistance(static_cast<int>(best) + 1)));
}

TEST_F(OccurrenceRun, ZeroCountsTiesAndUnderflow) {
    // Z (0 and 0) has likelihood 1 everywhere, so Z with itself is 1 in every
    // class: the list names the smallest distance of the tie. Counts of tens
    // make the extreme classes of H and L fall to 0 without error.
    Write("counts.csv", Table({"Z,s1,0,0", "H,s1,0,60", "L,s1,60,0"}));
    const OccurrenceResult r = Run();
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<std::string> logistic = Lines(kLogisticFile);
    for (double v : Numbers(logistic[1], 2)) ASSERT_EQ(v, 1);
    for (double v : Values(kPairFile, "Z, Z", 2)) ASSERT_EQ(v, 1);
    EXPECT_EQ(ListLine(r, "Z, Z"), "Z, Z, -20");
    const std::vector<double> hl = Values(kPairFile, "H, L", 2);
    EXPECT_EQ(hl.back(), 0);
    EXPECT_GT(hl.front(), 0.5);

    // Undirected: from 0 on, each value the larger of +d and -d.
    const std::vector<double> dirHL = hl, dirLH = Values(kPairFile, "L, H", 2);
    const OccurrenceResult u = Run(false);
    ASSERT_TRUE(u.ok) << u.message;
    EXPECT_EQ(Lines(kPairFile)[0].rfind("種１, 種２, 0, .02, .04,", 0), 0u);
    const std::vector<double> folded = Values(kPairFile, "H, L", 2);
    ASSERT_EQ(folded.size(), 1000u);
    EXPECT_EQ(folded[0], dirHL[1000]);
    for (int m = 1; m <= 999; ++m)
        ASSERT_EQ(folded[static_cast<std::size_t>(m)],
                  std::max(dirHL[static_cast<std::size_t>(1000 - m)], dirHL[static_cast<std::size_t>(1000 + m)]))
            << m;
    EXPECT_EQ(u.list[6], "無方向の距離");
    EXPECT_EQ(ListLine(u, "Z, Z"), "Z, Z,  0");
    // The undirected maximum of L to H is the directed one of H to L folded.
    const std::vector<double> foldedLH = Values(kPairFile, "L, H", 2);
    EXPECT_EQ(*std::max_element(foldedLH.begin(), foldedLH.end()), *std::max_element(dirLH.begin(), dirLH.end()));
}

TEST_F(OccurrenceRun, HeaderOnlyGivesFirstLines) {
    Write("counts.csv", kHeader);
    const OccurrenceResult r = Run();
    ASSERT_TRUE(r.ok) << r.message;
    for (const char* f : {kLogisticFile, kBySiteFile, kPairFile}) EXPECT_EQ(Lines(f).size(), 1u) << f;
    EXPECT_EQ(r.list.back(), "種１, 種２, 最尤距離（方向付き）");
}

TEST_F(OccurrenceRun, ThreadsChangeNothing) {
    std::vector<std::string> recs;
    std::mt19937 g(3);
    for (int k = 0; k < 3; ++k)
        for (int f = 0; f < 5; ++f)
            if ((f + k) % 4 != 3)
                recs.push_back("sp" + std::to_string(f) + ",site" + std::to_string(k) + "," + std::to_string(g() % 9) +
                               "," + std::to_string(g() % 9));
    Write("counts.csv", Table(recs));
    ASSERT_TRUE(Run(true, 1).ok);
    const std::string site1 = ReadRaw(kBySiteFile), pair1 = ReadRaw(kPairFile);
    ASSERT_TRUE(Run(true, 4).ok);
    EXPECT_EQ(ReadRaw(kBySiteFile), site1);
    EXPECT_EQ(ReadRaw(kPairFile), pair1);
}

// A stop asked during the run (the window closed) ends it at the next pair
// or site without a message; none of the three files is written, also where
// the stop comes after the first is complete.
TEST_F(OccurrenceRun, StopsAtTheNextPairAndWritesNoFile) {
    std::vector<std::string> recs;
    std::mt19937 g(5);
    for (int k = 0; k < 6; ++k)
        for (int f = 0; f < 8; ++f)
            recs.push_back("sp" + std::to_string(f) + ",site" + std::to_string(k) + "," + std::to_string(g() % 9) +
                           "," + std::to_string(g() % 9));
    Write("counts.csv", Table(recs));
    OccurrenceSettings s;
    s.input = "counts.csv";
    s.directed = true;
    testing::StoppingFeedback never(1LL << 60);
    ASSERT_TRUE(OccurrenceToDistanceRun(s, never.feedback()).ok);
    const long long total = never.yields();
    ASSERT_GT(total, 100);
    for (long long after : {total / 3, 2 * total / 3, total - 5}) {
        SCOPED_TRACE(after);
        for (const char* f : {kLogisticFile, kBySiteFile, kPairFile}) WriteRaw(f, "earlier run\r\n");
        testing::StoppingFeedback stop(after);
        const OccurrenceResult r = OccurrenceToDistanceRun(s, stop.feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "");
        EXPECT_TRUE(stop.told());
        // The four labels of one pair are shown together.
        EXPECT_LE(stop.yieldsAfterStop(), 4);
        for (const char* f : {kLogisticFile, kBySiteFile, kPairFile}) EXPECT_EQ(ReadRaw(f), "earlier run\r\n") << f;
    }
}

TEST_F(OccurrenceRun, RefusalsWriteNothing) {
    struct Case {
        std::vector<std::string> lines;  // empty: no input file
        std::string message;
        double memory = 0;
    };
    std::vector<std::string> many = kHeader;
    for (int i = 0; i <= 1000; ++i) many.push_back("sp" + std::to_string(i) + ",s,1,1");
    const Case cases[] = {
        {{}, "ファイルを開けません：counts.csv"},
        {{"種名$,サイト名$,不食数"},
         "入力ファイルの第1行には変数名が4個必要です（種名$，サイト名$，非食害個体数，食害個体数）"},
        {Table({"A,s1,1"}), "入力ファイルの2行目の項目数が4ではありません（空の行も1件のデータです）"},
        {Table({"A,s1,1,2", ""}), "入力ファイルの3行目の項目数が4ではありません（空の行も1件のデータです）"},
        {Table({"A,s1,2.5,1"}), "入力ファイルの2行目の非食害個体数が0以上の整数ではありません：2.5"},
        {Table({"A,s1,1,-1"}), "入力ファイルの2行目の食害個体数が0以上の整数ではありません：-1"},
        {Table({"A,s1,1,x"}), "入力ファイルの2行目の食害個体数が0以上の整数ではありません：x"},
        {{"種名,サイト名$,不食数,被食数", "A,s1,1,1"}, "変数 種名 に数値でない値があります：A"},
        {many, "カテゴリ数が 1000を超えました"},
        {Table({"A,s1,1,1", "B,s1,1,1"}), "種の組合せが多すぎて計算できません（表に1 MB 必要）", 1000},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("counts.csv");
        if (!c.lines.empty()) Write("counts.csv", c.lines);
        const OccurrenceResult r = Run(true, 0, c.memory);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.tooManyCategories, c.message.rfind("カテゴリ数", 0) == 0) << c.message;
        for (const char* f : {kLogisticFile, kBySiteFile, kPairFile}) EXPECT_FALSE(Exists(f)) << c.message << " " << f;
    }
    Write("LikelihoodOnLogistic.csv", Table({"A,s1,1,1"}));
    OccurrenceSettings s;
    s.input = "LikelihoodOnLogistic.csv";
    EXPECT_EQ(OccurrenceToDistanceRun(s, Feedback()).message,
              "結果のファイルが入力ファイルと同じです．入力ファイルの名前を変えてください：LikelihoodOnLogistic.csv");
    // A name picked in another folder: the message names the path tried.
    s.input = "counts.csv";
    s.inputPath = "picked/counts.csv";
    EXPECT_EQ(OccurrenceToDistanceRun(s, Feedback()).message, "ファイルを開けません：picked/counts.csv");
}

}  // namespace
}  // namespace tv
