#include "population/disp_kernel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../attributes/merge_fixtures.h"
#include "core/numform.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

const std::vector<std::string> kCounts = {"14", "9", "8", "5", "4", "2", "1", "0"};
const std::vector<std::string> kD1 = {"2", "5", "8", "12", "15", "20", "30", "45"};
const std::vector<std::string> kD2 = {"30", "22", "9", "4", "18", "25", "40", "50"};

VectorData Traps(std::vector<std::string> counts = kCounts, const std::vector<std::string>& d1 = kD1) {
    std::vector<testdata::Fig> figs;
    for (std::size_t i = 0; i < counts.size(); ++i)
        figs.push_back(Point("t" + std::to_string(i + 1), {counts[i], d1[i], kD2[i], i % 2 ? "B" : "A"}));
    return Make({"seeds", "d1", "d2", "key$"}, figs);
}

DispKernelSettings Settings(std::vector<int> distances, double area = 1) {
    DispKernelSettings s;
    s.file = "d/traps.csv";
    s.count = 1;
    s.countName = "seeds";
    for (int k : distances) {
        s.distances.push_back(k);
        s.distanceNames.push_back(k == 2 ? "d1" : "d2");
    }
    s.area = area;
    return s;
}

std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> out;
    std::size_t a = 0;
    for (std::size_t b; (b = row.find(',', a)) != std::string::npos; a = b + 1) out.push_back(row.substr(a, b - a));
    out.push_back(row.substr(a));
    return out;
}

TEST(DispKernel, AgainstThePoissonMaximum) {
    // K = 1: a Poisson GLM (IRLS in numpy); K = 2: scipy on the exact
    // likelihood. With a hundredth of the central difference as its gradient
    // the fit stops early on the flat top: the likelihood within 1e-9, the
    // parameters within a few 1e-6 (relative) depending on the best start.
    struct Case {
        std::vector<int> distances;
        double a, b, loglik;
    };
    const Case cases[] = {
        {{2}, -.101768474436936, 2.82107080237124, -12.22859095817},
        {{2, 3}, -.114625693918791, 2.47255554200036, -14.9861753807371},
    };
    for (const Case& c : cases) {
        SeedRandom(5);
        UniformSource u;
        DispKernelResult r = DispKernelRun(Traps(), Settings(c.distances), u);
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(r.lines.size(), 11u);
        std::vector<std::string> f = Fields(r.lines[8]);
        ASSERT_EQ(f.size(), 7u);
        EXPECT_EQ(f[0], " 1");
        EXPECT_NEAR(std::stod(f[1]), c.a, 1e-5 * std::fabs(c.a));
        EXPECT_NEAR(std::stod(f[2]), c.b, 1e-5 * std::fabs(c.b));
        EXPECT_NEAR(std::stod(f[3]), c.loglik, 1e-9);
        EXPECT_EQ(f[4], " 8");
        EXPECT_EQ(f[5], " 0");
        EXPECT_EQ(f[6], " 0");
    }
    SeedRandom(0, false);
}

TEST(DispKernel, LogLines) {
    SeedRandom(5);
    UniformSource u;
    DispKernelResult r = DispKernelRun(Traps(), Settings({2, 3}, 4), u);
    SeedRandom(0, false);
    ASSERT_TRUE(r.ok);
    const std::vector<std::string> head = {
        "散布カーネル(最尤法)  ",
        "ファイル： d/traps.csv",
        "全トラップ数：　 8",
        "トラップ面積：　 4",
        "種子・幼樹数の変数：　seeds",
        "母樹距離：　d1 d2",
        "パラメータ値：",
        "繰返, 母樹距離項係数(a), 定数項(b), 尤度, サンプル数, 検証尤度, 検証サンプル数"};
    EXPECT_EQ(std::vector<std::string>(r.lines.begin(), r.lines.begin() + 8), head);
    // The printed constant is b - ln 4.
    EXPECT_NEAR(std::stod(Fields(r.lines[8])[2]), 2.47255554200036 - std::log(4.0), 1e-5);
    EXPECT_EQ(r.lines[9], "終了");
    EXPECT_EQ(r.lines[10], " ");
}

TEST(DispKernel, LinesAsTheyAreMadeAndAStopAfterARepetition) {
    // Each line reaches the sink as soon as it is made: the starts of a
    // repetition are shown with it in the progress text once the rows before
    // it are out. A stop asked for ends the run after the repetition in work.
    DispKernelSettings s = Settings({2});
    s.resampling.scheme = SampleScheme::Bootstrap;
    s.resampling.repetitions = 3;
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::size_t>> starts;
    bool stop = false;
    Feedback::Hooks h;
    h.show = [&](const std::string& text) {
        if (text.ends_with("初期値 1")) starts.emplace_back(text, lines.size());
    };
    h.stop = [&] { return stop; };
    SeedRandom(5);
    UniformSource u;
    DispKernelResult r = DispKernelRun(Traps(), s, u, Feedback(h), [&](const std::string& line) {
        lines.push_back(line);
        stop = lines.size() == 10;
    });
    SeedRandom(0, false);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "");
    EXPECT_TRUE(r.lines.empty());
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "散布カーネル(最尤法)  ");
    EXPECT_EQ(Fields(lines[9])[0], " 2");
    const std::vector<std::pair<std::string, std::size_t>> want = {{"繰返： 1 / 3  初期値 1", 8},
                                                                   {"繰返： 2 / 3  初期値 1", 9}};
    EXPECT_EQ(starts, want);
}

TEST(DispKernel, ObjectiveTerms) {
    // One distance a trap: a zero count adds -lambda only; a trap beyond
    // underflow adds y (a d_min + b) - ln y!; a positive a is reflected.
    ModelData m;
    m.rows = 3;
    m.columns = 2;
    m.y = {0, 3, 2.7};
    m.X = {1,   2,    //
           1e6, 2e6,  //
           3,   1};
    KernelTraps t = KernelTrapsOf(m);
    EXPECT_EQ(t.dmin, (std::vector<double>{1, 1e6, 1}));
    EXPECT_DOUBLE_EQ(t.lnFactorial[1], std::log(6.0));
    EXPECT_DOUBLE_EQ(t.lnFactorial[2], std::log(2.0));
    const double a = -.5, b = .25;
    double f = 0, g[2];
    const double x[2] = {a, b};
    DispKernelObjective(t, f, x, g);
    const double l1 = std::exp(a + b) + std::exp(2 * a + b);
    const double l3 = std::exp(3 * a + b) + std::exp(a + b);
    const double want = -(-l1 + 3 * (a * 1e6 + b) - std::log(6.0) + 2.7 * std::log(l3) - l3 - std::log(2.0));
    EXPECT_DOUBLE_EQ(f, want);
    // The gradient is a hundredth of the central difference; the trap beyond
    // underflow keeps the unshifted b in both shifted sums.
    const double h = 1.0 / 65536;
    auto at = [&](double aa, double bb) {
        double v, gg[2];
        const double y[2] = {aa, bb};
        DispKernelObjective(t, v, y, gg);
        return v;
    };
    EXPECT_NEAR(g[1], (at(a, b + h) + 3 * h - (at(a, b - h) - 3 * h)) / 2 / h / 100, 1e-9);
    EXPECT_NEAR(g[0], (at(a + h, b) - at(a - h, b)) / 2 / h / 100 + 3 * 1e6 / 100, 1e-6);
    const double reflected[2] = {.5, b};
    double fr, gr[2];
    DispKernelObjective(t, fr, reflected, gr);
    EXPECT_DOUBLE_EQ(fr, f + .25);
}

TEST(DispKernel, SplitAndEmptyRepetitions) {
    // Split at 50 %: four fitting and four test traps; the test likelihood is
    // not divided by their number.
    SeedRandom(9);
    UniformSource u;
    DispKernelSettings s = Settings({2});
    s.resampling.scheme = SampleScheme::Split;
    s.resampling.repetitions = 2;
    DispKernelResult r = DispKernelRun(Traps(), s, u);
    ASSERT_TRUE(r.ok);
    for (int row : {8, 9}) {
        std::vector<std::string> f = Fields(r.lines[static_cast<std::size_t>(row)]);
        EXPECT_EQ(f[4], " 4");
        EXPECT_EQ(f[6], " 4");
        EXPECT_LT(std::stod(f[5]), 0);
    }
    // Every count missing: no usable trap, written without a fit.
    u = UniformSource();
    r = DispKernelRun(Traps(std::vector<std::string>(8, "null")), Settings({2}), u);
    SeedRandom(0, false);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.lines[8], " 1,,,-1E+300, 0, 0, 0");
}

// Distances near the ends of the double range overflow every start: no fit
// gives a finite estimate, and the run stops at the repetition with a message
// instead of logging a row of a fit it never had; the lines made before it
// stay, without "終了".
TEST(DispKernel, FitsWithoutAFiniteEstimate) {
    const std::vector<std::string> huge = {"1E+308", "-1E+308", "1.5E+308", "-1.2E+308",
                                           "9E+307", "-9E+307", "1E+308",   "-1E+308"};
    UniformSource u;
    DispKernelResult r = DispKernelRun(Traps(kCounts, huge), Settings({2}), u);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message,
              "繰返 1 のモデルは有限の推定値が得られませんでした（種子・幼樹数や母樹距離の値の桁が極端です）．"
              "単位を変えるなどして値の大きさを変えてから実行してください");
    ASSERT_EQ(r.lines.size(), 8u);
    EXPECT_EQ(r.lines.back(), "繰返, 母樹距離項係数(a), 定数項(b), 尤度, サンプル数, 検証尤度, 検証サンプル数");
    // The same traps with the other distances fit, every number finite.
    r = DispKernelRun(Traps(kCounts, huge), Settings({3}), u);
    ASSERT_TRUE(r.ok) << r.message;
    for (const std::string& f : Fields(r.lines[8])) EXPECT_FALSE(NonFiniteNumberText(f)) << r.lines[8];
}

// A count far beyond any trap's, whose ln y! no pass over its units could
// sum, is taken at once.
TEST(DispKernel, HugeCountsTakeTheirFactorialAtOnce) {
    ModelData m;
    m.rows = 3;
    m.columns = 1;
    m.y = {1e300, 1e18, 5};
    m.X = {1, 2, 3};
    const KernelTraps t = KernelTrapsOf(m);
    EXPECT_EQ(t.lnFactorial[0], std::lgamma(1e300 + 1));
    EXPECT_EQ(t.lnFactorial[1], std::lgamma(1e18 + 1));
    EXPECT_DOUBLE_EQ(t.lnFactorial[2], std::log(120.0));
}

TEST(DispKernel, Refusals) {
    UniformSource u;
    std::vector<std::string> counts = kCounts;
    counts[2] = "many";
    DispKernelResult r = DispKernelRun(Traps(counts), Settings({2}), u);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "図形 t3 の変数 seeds の値が数値ではありません：many");
    DispKernelSettings s = Settings({2});
    s.resampling.byGroup = true;
    s.resampling.key = "zone$";
    r = DispKernelRun(Traps(), s, u);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "変数名が正しくありません");
    EXPECT_TRUE(r.lines.empty());
}

}  // namespace
}  // namespace tv
