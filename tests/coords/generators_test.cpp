// Generated values with a scripted uniform source, the probability tables
// against their running products, and the runs of the generator windows read
// back through the shared readers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numeric>
#include <sstream>
#include <vector>

#include "coords/generated_value.h"
#include "core/pi.h"
#include "coords/generators.h"
#include "core/numform.h"
#include "core/raster_data.h"
#include "core/raster_file.h"
#include "core/vector_data.h"
#include "core/vector_file.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

::testing::AssertionResult Written(const RunStatus& s) {
    // Turns a RunStatus into a gtest result, so a failed write reports the run's own message
    // instead of a bare false.
    if (s.ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << s.message;
}

// Uniform draws in the order given, then the last one again.
UniformFn Script(std::vector<double> u) {
    // The counter sits behind a shared pointer, so every copy of the returned lambda advances the
    // same position.
    auto i = std::make_shared<std::size_t>(0);
    // The index is capped at the last entry, so draws past the end repeat it: Script({0.1, 0.9})
    // yields 0.1, 0.9, 0.9, and so on.
    return [u, i] { return u[std::min(u.size() - 1, (*i)++)]; };
}

// Weights each value lo + i by its own probability, the step cum[i] − cum[i−1]. For example, {3,
// {0.25, 0.5, 0.999}} gives 0.25·3 + 0.25·4 + 0.499·5 = 4.245. A last entry below 1 leaves its
// shortfall unweighted.
double Mean(const ProbabilityTable& t) {
    double m = 0, prev = 0;
    for (std::size_t i = 0; i < t.cum.size(); ++i) {
        m += (t.cum[i] - prev) * static_cast<double>(t.lo + static_cast<std::int64_t>(i));
        prev = t.cum[i];
    }
    return m;
}

// An empty string from prepare means the settings were taken. A refusal fails the test without
// stopping it, and the drawer is still returned.
ValueDrawer Prepared(ValueSettings s) {
    ValueDrawer d;
    EXPECT_EQ(d.prepare(s), "");
    return d;
}

// The running products of the tables, term by term, then normalised.
std::vector<double> RunningBinomial(int n, double p) {
    // Builds C(n,k)·p^k·(1−p)^(n−k) for each k as a plain running product, a reference that holds
    // only while these factors stay inside the double range.
    std::vector<double> out;
    for (int k = 0; k <= n; ++k) {
        double v = 1;
        for (int i = 1; i <= k; ++i) v *= p;
        // The factors (k+j)/j over j = 1..n−k multiply to C(n,k). For n = 2, k = 1, p = 0.5: v =
        // 0.5, then 0.5·2/1·0.5 = 0.5.
        for (int j = 1; j <= n - k; ++j) v = v * (k + j) / j * (1 - p);
        out.push_back(v);
    }
    return out;
}
// Each term is C(t−1, s−1)·p^s·(1−p)^(t−s), the chance that the s-th success of trials with
// probability p comes on trial t. For t from s to last: s = 1, p = 0.2 gives 0.2, 0.16, and so on.
std::vector<double> RunningDiceWalk(int s, int last, double p) {
    std::vector<double> out;
    for (int t = s; t <= last; ++t) {
        double v = 1;
        for (int i = 1; i <= s - 1; ++i) v *= p;
        // The factors (s−1+j)/j over j = 1..t−s multiply to C(t−1, s−1). The last factor p is
        // applied once, at the push.
        for (int j = 1; j <= t - s; ++j) v = v * (s - 1 + j) / j * (1 - p);
        out.push_back(v * p);
    }
    return out;
}
// Builds λ^k/k!·e^−λ for k = 0..m. The factor λ/i is folded in step by step, so no factorial is
// formed on its own.
std::vector<double> RunningPoisson(int m, double lambda) {
    std::vector<double> out;
    for (int k = 0; k <= m; ++k) {
        double v = 1;
        for (int i = 1; i <= k; ++i) v *= lambda / i;
        out.push_back(v * std::exp(-lambda));
    }
    return out;
}
void ExpectClose(std::vector<double> want, const std::vector<double>& got) {
    // Both sides are normalised by the sum of the reference. The tables are cut at a last entry,
    // so only their shape is compared, not their raw mass.
    const double sum = std::accumulate(want.begin(), want.end(), 0.0);
    ASSERT_EQ(want.size(), got.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const double w = want[i] / sum;
        // The tolerance is relative, 1e-12 of the expected entry, and the tiny absolute floor lets
        // entries that are zero on both sides pass.
        EXPECT_NEAR(got[i], w, 1e-12 * w + 1e-300) << "entry " << i;
    }
}

// Every parameter here keeps the running products clear of underflow. With p = 0.5 and n = 500,
// the smallest factor is 0.5^500 ≈ 3e-151.
TEST(ProbabilityTables, AgreeWithRunningProductsWhereTheyHold) {
    struct {
        int n;
        double p;
    } binomial[] = {{10, 0.5}, {0, 0.3}, {1, 0.9}, {50, 0.1}, {200, 0.7}, {500, 0.5}};
    for (auto c : binomial) ExpectClose(RunningBinomial(c.n, c.p), BinomialProbabilities(c.n, c.p));
    struct {
        int s;
        double p;
    } dice[] = {{10, 0.5}, {1, 0.2}, {3, 0.9}, {40, 0.3}};
    for (auto c : dice) {
        // The dice-walk table is checked up to a hundred times the value s/p. For s = 10, p = 0.5
        // that is round(2000) = 2000, the same range whose 1991 entries the defaults test expects.
        const int last = static_cast<int>(RoundHalfEven(1 / c.p * c.s * 100));
        ExpectClose(RunningDiceWalk(c.s, last, c.p), DiceWalkProbabilities(c.s, last, c.p));
    }
    // The Poisson tables run to round(10·λ). For λ = 4.5 that is 45, and for λ = 0.3 it is 3.
    for (double lambda : {1.0, 0.3, 4.5, 60.0})
        ExpectClose(RunningPoisson(static_cast<int>(RoundHalfEven(10 * lambda)), lambda),
                    PoissonProbabilities(static_cast<int>(RoundHalfEven(10 * lambda)), lambda));
}

// Here running products would leave the double range. 0.5^3000 ≈ 1e-903, and e^−760 is below the
// smallest subnormal, so a correct mean shows the tables are built another way.
TEST(ProbabilityTables, LargeParametersNeitherUnderflowNorOverflow) {
    ValueSettings b{ValueKind::Binomial};
    b.n = 3000;
    // With p at its default, the expected binomial mean is n·0.5 = 1500.
    EXPECT_NEAR(Mean(Prepared(b).table()), 1500, 1e-6);
    ValueSettings po{ValueKind::Poisson};
    po.lambda = 760;
    const auto pt = Prepared(po).table();
    EXPECT_NEAR(Mean(pt), 760, 1e-6);
    EXPECT_NEAR(pt.cum.back(), 1, 1e-12);
    ValueSettings dw{ValueKind::DiceWalk};
    // With p at 0.5, the expected dice-walk mean is s/p = 1100/0.5 = 2200. The looser tolerance
    // allows for the table being cut off at its last entry.
    dw.n = 1100;
    const auto dt = Prepared(dw).table();
    EXPECT_NEAR(dt.cum.back(), 1, 1e-12);
    EXPECT_NEAR(Mean(dt), 2200, 1e-3);
}

// The expected entry counts follow round-half-even. For Poisson, λ = 0.25 gives 10·0.25 = 2.5 → 2,
// so 3 entries, while 0.75 gives 7.5 → 8, so 9 entries. Binomial n = 2.5 gives 2, so 3 entries.
TEST(ProbabilityTables, DefaultsAndSmallCases) {
    struct Case {
        ValueKind kind;
        double p, n, lambda;
        std::int64_t lo;
        std::size_t entries;
    } cases[] = {
        {ValueKind::Binomial, 0.5, 10, 1, 0, 11},  {ValueKind::DiceWalk, 0.5, 10, 1, 10, 1991},
        {ValueKind::Poisson, 0.5, 10, 1, 0, 11},   {ValueKind::Poisson, 0.5, 10, 0.04, 0, 1},
        {ValueKind::Poisson, 0.5, 10, 0.25, 0, 3}, {ValueKind::Poisson, 0.5, 10, 0.75, 0, 9},
        {ValueKind::Binomial, 0.5, 0, 1, 0, 1},    {ValueKind::Binomial, 0.5, 2.5, 1, 0, 3},
    };
    for (const Case& c : cases) {
        ValueSettings s{c.kind};
        s.p = c.p;
        s.n = c.n;
        s.lambda = c.lambda;
        const auto t = Prepared(s).table();
        EXPECT_EQ(t.lo, c.lo);
        EXPECT_EQ(t.cum.size(), c.entries);
    }
    ValueSettings b{ValueKind::Binomial};
    // With every setting left at its default, the binomial mean is 5.
    EXPECT_NEAR(Mean(Prepared(b).table()), 5, 1e-12);
}

// A draw equal to a cumulative entry is not below it, so it moves on. u = 0.25 gives index 1,
// value 3 + 1 = 4. Draws at or beyond the last entry, 0.999, stay at the last value, 5.
TEST(ProbabilityTables, IndexIsTheFirstCumulativeAboveTheDraw) {
    ProbabilityTable t{3, {0.25, 0.5, 0.999}};
    struct {
        double u;
        std::int64_t want;
    } cases[] = {{0, 3}, {0.2499, 3}, {0.25, 4}, {0.7, 5}, {0.999, 5}, {0.9999, 5}};
    for (auto c : cases) EXPECT_EQ(TableIndex(t, c.u), c.want) << c.u;
}

// The uniform cases show the value a + u·(b − a): a = 1, b = 0, u = 0.25 gives 1 − 0.25 = .75.
// Numbers are written with a space in place of a plus sign and without the leading zero.
TEST(GeneratedValues, TextsOfEachKind) {
    struct Case {
        ValueSettings s;
        std::vector<double> u;
        std::string want;
    } cases[] = {
        {{ValueKind::Constant, "abc"}, {0.3}, "abc"},
        {{ValueKind::Constant, ""}, {0.3}, ""},
        {{ValueKind::Uniform, "", 0, 0, 0, 1}, {0.25}, " .25"},
        {{ValueKind::Uniform, "", 0, 0, 0, -1}, {0.5}, "-.5"},
        {{ValueKind::Uniform, "", 0, 0, 1, 0}, {0.25}, " .75"},  // a above b
        {{ValueKind::Binomial, "", 0.5, 10}, {0.5}, " 5"},
        {{ValueKind::Binomial, "", 0.5, 0}, {0.99}, " 0"},
        {{ValueKind::DiceWalk, "", 1, 10}, {0.999}, " 1"},
        {{ValueKind::Poisson, "", 0, 0, 0, 1, 0, 1, 0.04}, {0.9}, " 0"},
    };
    for (const Case& c : cases) {
        ValueDrawer d = Prepared(c.s);
        EXPECT_EQ(d.draw(Script(c.u)), c.want);
    }
    // The binomial mid draw lands where u first falls below C.
    ValueSettings b{ValueKind::Binomial};
    b.n = 10;
    ValueDrawer d = Prepared(b);
    // u equal to cum[2] is not below that entry, so the first cumulative above it is index 3, and
    // the value is 0 + 3.
    EXPECT_EQ(d.draw(Script({d.table().cum[2]})), " 3");
}

// sqrt(192)/2 ≈ 6.93 is 8/sqrt(16/12), half the range of a sum of sixteen uniforms over that sum's
// standard deviation. With μ = 10 and σ = 2, the ends are 10 ∓ 13.86.
TEST(GeneratedValues, NormalTakesSixteenDrawsAndStaysInItsRange) {
    ValueSettings s{ValueKind::Normal};
    s.mu = 10;
    s.sigma = 2;
    ValueDrawer d = Prepared(s);
    int calls = 0;
    // Counting the calls shows how many uniforms a single normal value consumes.
    const std::string low = d.draw([&] {
        ++calls;
        return 0.0;
    });
    EXPECT_EQ(calls, 16);
    EXPECT_NEAR(LeadingNumber(low), 10 - 2 * std::sqrt(192.0) / 2, 1e-9);
    // A draw just under 1 at every call must land just inside the top end, between 23.8 and
    // 23.856.
    const double high = LeadingNumber(d.draw([] { return 0.99999999; }));
    EXPECT_LT(high, 10 + 2 * std::sqrt(192.0) / 2);
    EXPECT_GT(high, 23.8);
}

// The cases give a p above 1, a negative n, a negative λ, a dice-walk p or n of 0, and very large
// n, very large λ or a tiny dice-walk p. Each must come back as a non-empty message.
TEST(GeneratedValues, RefusesParametersOutsideTheirLimits) {
    struct Case {
        ValueKind kind;
        double p, n, lambda;
    } cases[] = {{ValueKind::Binomial, 1.5, 10, 1},   {ValueKind::Binomial, 0.5, -1, 1},
                 {ValueKind::Binomial, 0.5, 1e12, 1}, {ValueKind::DiceWalk, 0, 10, 1},
                 {ValueKind::DiceWalk, 0.5, 0, 1},    {ValueKind::DiceWalk, 1e-9, 10, 1},
                 {ValueKind::Poisson, 0.5, 1, -1},    {ValueKind::Poisson, 0.5, 1, 1e12}};
    for (const Case& c : cases) {
        ValueSettings s{c.kind};
        s.p = c.p;
        s.n = c.n;
        s.lambda = c.lambda;
        ValueDrawer d;
        EXPECT_NE(d.prepare(s), "") << static_cast<int>(c.kind) << " " << c.p << " " << c.n << " " << c.lambda;
    }
}

TEST(GeneratedValues, SettingsThatWouldDrawNoFiniteNumberAreRefused) {
    const double big = std::numeric_limits<double>::max();
    struct Case {
        ValueSettings s;
        bool refused;
    } cases[] = {
        {{ValueKind::Constant, "1e999"}, true},
        {{ValueKind::Constant, "nan"}, true},
        {{ValueKind::Constant, " -Inf"}, true},
        {{ValueKind::Constant, "1.#INF"}, true},
        {{ValueKind::Constant, "1E+308"}, false},
        {{ValueKind::Constant, "1E-400"}, false},  // reads as 0
        {{ValueKind::Constant, "abc"}, false},
        {{ValueKind::Constant, ""}, false},
        {{ValueKind::Uniform, "", 0, 0, -1e308, 1e308}, true},
        {{ValueKind::Uniform, "", 0, 0, 1e308, -1e308}, true},
        {{ValueKind::Uniform, "", 0, 0, -big, 0}, false},
        {{ValueKind::Uniform, "", 0, 0, 0, big}, false},
        {{ValueKind::Normal, "", 0, 0, 0, 1, 0, 1e308}, true},
        {{ValueKind::Normal, "", 0, 0, 0, 1, 0, -1e308}, true},
        {{ValueKind::Normal, "", 0, 0, 0, 1, 1.7e308, 2e307}, true},
        {{ValueKind::Normal, "", 0, 0, 0, 1, 0, 1e307}, false},
        {{ValueKind::Normal, "", 0, 0, 0, 1, -1e308, 1e307}, false},
    };
    for (const Case& c : cases) {
        ValueDrawer d;
        const std::string m = d.prepare(c.s);
        EXPECT_EQ(!m.empty(), c.refused) << c.s.constant << " " << c.s.a << " " << c.s.b << " " << c.s.mu << " "
                                         << c.s.sigma << ": " << m;
        // Only accepted settings are drawn. Both ends of u are tried, so an overflow at either
        // extreme of the range would show.
        if (!m.empty()) continue;
        // Every draw the settings allow is a finite number, at both ends of u.
        for (double u : {0.0, 0.99999994})
            EXPECT_FALSE(NonFiniteNumberText(d.draw(Script({u})))) << c.s.a << " " << c.s.b << " " << u;
    }
    // A text variable keeps any text as its value.
    ValueSettings text{ValueKind::Constant, "nan"};
    // A name ending in $ marks a text variable, so "nan", refused for view above, is kept as text
    // here.
    text.variable = "label$";
    EXPECT_EQ(Prepared(text).draw(Script({0.5})), "nan");
    // The messages name the boxes and the values.
    ValueDrawer d;
    // The refusal messages carry the typed text and, for ranges, the two bounds in the writer's
    // number form.
    EXPECT_EQ(d.prepare({ValueKind::Constant, "1e999"}),
              "変数 view の「値」が数値になりません：1e999　文字の値には変数名の末尾を $ "
              "にしてください．ファイルは書き出していません");
    EXPECT_EQ(d.prepare({ValueKind::Uniform, "", 0, 0, -1e308, 1e308}),
              "「一様乱数の最少」（-1E+308）と「一様乱数の最大」（1E+308）では値が数値になりません（差が大きすぎます）"
              "　ファイルは書き出していません");
}

// refresh swaps the settings used mid-run. Settings that draw no finite number are ignored and the
// last good ones stay, while a good change is taken at once.
TEST(GeneratedValues, AChangeDuringARunToSettingsThatDrawNoFiniteNumberIsNotTaken) {
    ValueDrawer d = Prepared({ValueKind::Constant, "7"});
    d.refresh({ValueKind::Constant, "-1e999"});
    EXPECT_EQ(d.draw(Script({0.5})), "7");
    d.refresh({ValueKind::Constant, "8"});
    EXPECT_EQ(d.draw(Script({0.5})), "8");
    ValueDrawer u = Prepared({ValueKind::Uniform, "", 0, 0, 0, 1});
    // The overflowing range is not taken, so the drawer still uses 0..1 and u = 0.5 gives .5.
    u.refresh({ValueKind::Uniform, "", 0, 0, -1e308, 1e308});
    EXPECT_EQ(u.draw(Script({0.5})), " .5");
}

// The expected counts sit one above the number of whole angles in a circle: 90° gives 5, and 10°
// gives 37. 120° would give 4, below the minimum of 5 named in the refusal messages, so it fails.
TEST(CircleDivision, SidesFromAngleAndChord) {
    struct {
        double deg;
        std::int64_t sides;
    } angles[] = {{1, 361}, {10, 37}, {45, 9}, {72, 6}, {90, 5}, {120, 0}, {-5, 0}};
    for (auto c : angles) {
        CircleDivision d;
        EXPECT_EQ(DivideByAngle(100, c.deg, d) ? d.sides : 0, c.sides) << c.deg;
    }
    struct {
        double r, h;
        std::int64_t sides;
    } chords[] = {{100, 1, 629}, {100, 50, 13}, {100, 99, 7}, {100, 100, 0}, {100, 120, 0}, {0, 1, 0}};
    // Chord h on radius r = 100: h = 1 gives 629, h = 50 gives 13 and h = 99 gives 7. A chord
    // equal to or above the radius, or a zero radius, is refused.
    for (auto c : chords) {
        CircleDivision d;
        EXPECT_EQ(DivideByChord(c.r, c.h, d) ? d.sides : 0, c.sides) << c.h;
    }
    CircleDivision d;
    ASSERT_TRUE(DivideByChord(100, 1, d));
    // The chord is recomputed from the whole division. The expected angle 0.57234° is 360/629, and
    // 200·sin(0.28617°) ≈ 0.99891, slightly under the 1 asked for.
    EXPECT_NEAR(d.chord, 0.99891, 1e-5);
    EXPECT_NEAR(d.angle / kPi9 * 180, 0.57234, 1e-5);
    ASSERT_TRUE(DivideByChord(100, 50, d));
    EXPECT_NEAR(d.chord, 47.863, 1e-3);
}

TEST(CircleDivision, ADivisionThatCannotBeMadeSaysWhy) {
    const std::string tooMany = "．線分の中心角か線分長を大きくしてください";
    const std::string tooFew = "分割数が少なすぎます（5 以上）．線分の中心角か線分長を小さくしてください";
    struct {
        bool byAngle;
        double r, v;
        std::string why;
    } cases[] = {
        {true, 100, 0.00001, "分割数が 36000000 になり，多すぎます（ 10000000 まで）" + tooMany},
        {true, 100, 120, tooFew},
        {true, 100, -5, "線分の中心角は0より大きい値を指定してください"},
        {true, 0, 10, "半径は0より大きい値を指定してください"},
        {false, 100, 1e-5, "分割数が 62831853 になり，多すぎます（ 10000000 まで）" + tooMany},
        {false, 100, 100, "線分長は0より大きく半径より小さい値を指定してください"},
        {false, -1, 1, "半径は0より大きい値を指定してください"},
    };
    for (const auto& c : cases) {
        CircleDivision d;
        std::string why;
        // Each refusal fills the message through the optional pointer and leaves sides at 0,
        // whichever of the two divisions was asked for.
        EXPECT_FALSE(c.byAngle ? DivideByAngle(c.r, c.v, d, &why) : DivideByChord(c.r, c.v, d, &why));
        EXPECT_EQ(why, c.why) << c.r << " " << c.v;
        EXPECT_EQ(d.sides, 0);
    }
}

TEST(CircleDivision, HugeAndTinyCirclesDivideAsTheirRatioDoes) {
    // The square of the radius overflows above 1E+154 and vanishes below
    // 1E-154: the division still follows the chord's ratio to the radius.
    CircleDivision unit, d;
    // The unscaled division is the reference. Scaling both radius and chord by the same factor
    // must give the same sides and a chord scaled by that factor.
    ASSERT_TRUE(DivideByChord(100, 10, unit));
    for (double scale : {1e200, 1e-200, 1e306}) {
        std::string why;
        ASSERT_TRUE(DivideByChord(100 * scale, 10 * scale, d, &why)) << scale << " " << why;
        EXPECT_EQ(d.sides, unit.sides) << scale;
        EXPECT_NEAR(d.chord / scale, unit.chord, 1e-9) << scale;
        EXPECT_TRUE(std::isfinite(d.chord)) << scale;
    }
}

// 360/0.000036 is exactly 1e7, and that is reported as 10000001, one past kMaxCircleSides. The
// slightly larger angle gives a quotient just under 1e7 and is accepted at the maximum.
TEST(CircleDivision, TheLargestDivisionIsMade) {
    CircleDivision d;
    ASSERT_TRUE(DivideByAngle(100, 0.000036000002, d));
    EXPECT_EQ(d.sides, kMaxCircleSides);
    std::string why;
    EXPECT_FALSE(DivideByAngle(100, 0.000036, d, &why));
    EXPECT_EQ(why.rfind("分割数が 10000001 になり", 0), 0u) << why;
}

// Each run works in its own temporary directory, named with the process id and made the current
// directory, so the relative file names in the tests land there.
class GeneratorRuns : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("tovelari_generators_" + std::to_string(::getpid()));
        // Clears whatever an earlier process with the same id left behind before the directory is
        // made again.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    // The old directory is restored first, so the process does not keep the directory being
    // removed as its current one.
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    // Collects every progress text a run reports, in order, for the count-down and count-up
    // checks.
    std::vector<std::string> labels;
    Feedback progress() {
        return Feedback([this](const std::string& t) { labels.push_back(t); });
    }
    // Reads a vector file in two steps, first its size and then its data using that size. Failures
    // are recorded without stopping, so the caller still gets whatever was read.
    static VectorData ReadVector(const std::string& name) {
        int erf = 0;
        VectorSize size;
        erf = Told(VectorFileSize(name, size, WindowFeedback()));
        EXPECT_EQ(erf, 0);
        VectorData d;
        erf = Told(VectorFileRead(name, d, size, FileContext{}));
        EXPECT_EQ(erf, 0);
        return d;
    }
    fs::path old_, dir_;
};

TEST_F(GeneratorRuns, RasterCountsDownAndReadsBack) {
    GridJob job;
    job.nx = 3;
    job.ny = 4;
    job.xLine = "x,  3 , 0 , 1 ";
    job.yLine = "y,  4 , 0 , 1 ";
    job.comment = "c";
    job.name = "view";
    ValueDrawer values = Prepared({ValueKind::Uniform});
    ASSERT_TRUE(Written(WriteGeneratedRaster(job, values, Script({0.5}), "r.csv", progress())));
    // The raster reports one text per row, counting down from 100 %: four rows give 100, 75, 50,
    // 25.
    EXPECT_EQ(labels, (std::vector<std::string>{" 100 %", " 75 %", " 50 %", " 25 %"}));
    int erf = 0;
    RasterSize size;
    erf = Told(RasterFileSize("r.csv", size, FileContext{}));
    ASSERT_EQ(erf, 0);
    RasterData d;
    erf = Told(RasterFileRead("r.csv", d, FileContext{}));
    ASSERT_EQ(erf, 0);
    EXPECT_EQ(d.pixelx(), 3);
    EXPECT_EQ(d.pixely(), 4);
}

// Random points report the share still left after each point, rounded: for 3 points, 2/3 → 67, 1/3
// → 33, then 0.
TEST_F(GeneratorRuns, RandomPointsCountDown) {
    struct {
        std::int64_t n;
        std::vector<std::string> want;
    } cases[] = {{3, {" 67 %", " 33 %", " 0 %"}},
                 {10, {" 90 %", " 80 %", " 70 %", " 60 %", " 50 %", " 40 %", " 30 %", " 20 %", " 10 %", " 0 %"}}};
    for (auto& c : cases) {
        labels.clear();
        GridJob job;
        job.nx = c.n;
        job.name = "view";
        int draws = 0;
        ValueDrawer values = Prepared({ValueKind::Normal});
        ASSERT_TRUE(Written(WriteRandomPoints(
            job, values, [&] { return ++draws, 0.5; }, "p.csv", progress())));
        EXPECT_EQ(labels, c.want);
        // Each point takes 18 uniform draws, 16 of which the normal test shows one normal value
        // consumes.
        EXPECT_EQ(draws, 18 * c.n);
        EXPECT_EQ(ReadVector("p.csv").objn(), c.n);
    }
}

// Cells are 0.5 wide over the default 0..1 extent. Polygon 1 starts at x = 0 with its second
// vertex on the top edge y = 1, and polygon 2 starts at x = 0.5, so numbering runs west to east
// from the north-west.
TEST_F(GeneratorRuns, GridPolygonsFromTheNorthWest) {
    GridJob job;
    job.nx = 2;
    job.ny = 4;
    job.name = "view";
    ASSERT_TRUE(Written(WriteGridPolygons(
        job, [] { return std::string("1"); }, "g.csv", progress())));
    // Unlike the raster, the grid writers count up from 0 % by row.
    EXPECT_EQ(labels, (std::vector<std::string>{" 0 %", " 25 %", " 50 %", " 75 %"}));
    VectorData d = ReadVector("g.csv");
    ASSERT_EQ(d.objn(), 8);
    EXPECT_EQ(d.objname(1), "g1");
    EXPECT_EQ(d.figureX(1)[0], 0);
    EXPECT_EQ(d.figureY(1)[1], 1);
    EXPECT_EQ(d.figureX(2)[0], 0.5);
}

TEST_F(GeneratorRuns, PointGridAndCircleReadBack) {
    GridJob job;
    job.nx = 4;
    job.ny = 3;
    job.name = "view";
    ValueDrawer values = Prepared({ValueKind::Binomial});
    // Binomial values take the scripted draws 0.1, then 0.9 for every later draw.
    ASSERT_TRUE(Written(WritePointGrid(job, values, Script({0.1, 0.9}), "pg.csv", progress())));
    EXPECT_EQ(labels, (std::vector<std::string>{" 0 %", " 25 %", " 50 %", " 75 %"}));
    VectorData d = ReadVector("pg.csv");
    ASSERT_EQ(d.objn(), 12);
    EXPECT_DOUBLE_EQ(d.figureX(12)[0], 1);
    EXPECT_DOUBLE_EQ(d.figureY(12)[0], 1);
    // Four columns over 0..1 sit 1/3 apart. Point 4 opens the second column at x = 1/3, so the
    // points run through the three of a column before moving east, ending at (1, 1).
    EXPECT_NEAR(d.figureX(4)[0], 1.0 / 3, 1e-14);

    CircleJob circle;
    ASSERT_TRUE(DivideByChord(100, 50, circle.division));
    for (bool lines : {false, true}) {
        circle.lines = lines;
        circle.figure = "c";
        circle.name = "view";
        circle.value = "1";
        ASSERT_TRUE(Written(WriteCircle(circle, "c.csv")));
        VectorData c = ReadVector("c.csv");
        // As a polygon the circle is one object. As lines it is one object per side, 13 for chord
        // 50 on radius 100, and both start at x = r on the default centre.
        EXPECT_EQ(c.objn(), lines ? 13 : 1);
        EXPECT_DOUBLE_EQ(c.figureX(1)[0], 100);
    }
}

// Every writer is run against an extent whose span overflows, and each must give the same message
// while leaving the existing file byte for byte.
TEST_F(GeneratorRuns, ExtentsWhosePositionsOverflowAreRefusedBeforeWriting) {
    // The output holds a user's file that must stay as it was.
    const std::string mine = "mine\r\n";
    const auto keep = [&] { std::ofstream("out.csv", std::ios::binary) << mine; };
    const auto kept = [] {
        std::ifstream in("out.csv", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    ValueDrawer values = Prepared({ValueKind::Constant, "1"});
    const auto one = [] { return std::string("1"); };
    // The four writers share one extent check, so each case is run through all of them with the
    // same job.
    const std::function<RunStatus(const GridJob&)> runs[] = {
        [&](const GridJob& j) { return WriteGeneratedRaster(j, values, Script({0.5}), "out.csv", progress()); },
        [&](const GridJob& j) { return WritePointGrid(j, values, Script({0.5}), "out.csv", progress()); },
        [&](const GridJob& j) { return WriteGridPolygons(j, one, "out.csv", progress()); },
        [&](const GridJob& j) { return WriteRandomPoints(j, values, Script({0.99999994}), "out.csv", progress()); },
    };
    const double big = std::numeric_limits<double>::max();
    struct Case {
        double x0, x1, y0, y1;
        std::string axis;  // the boxes named
    } cases[] = {
        {-1e308, 1e308, 0, 1, "「Ｘ軸 から」（-1E+308）と「Ｘ軸 まで」（1E+308）"},
        {0, 1, -big, big, "「Ｙ軸 から」（-1.79769313486231E+308）と「Ｙ軸 まで」（1.79769313486231E+308）"},
    };
    for (const Case& c : cases)
        for (std::size_t i = 0; i < std::size(runs); ++i) {
            keep();
            GridJob job;
            job.x0 = c.x0, job.x1 = c.x1, job.y0 = c.y0, job.y1 = c.y1;
            const RunStatus st = runs[i](job);
            ASSERT_FALSE(st.ok) << i;
            EXPECT_EQ(st.message,
                      c.axis + "では座標が数値になりません（範囲が大きすぎます）　ファイルは書き出していません")
                << i;
            // The check runs before the file is opened, so the user's content survives the
            // refusal.
            EXPECT_EQ(kept(), mine) << i;
        }
    // Extents over the whole range that the counts still divide are written,
    // every coordinate a finite number as the reader takes it.
    for (std::size_t i = 1; i < std::size(runs); ++i)
        for (double x1 : {big, 1e308}) {
            // The raster, index 0, is skipped because these files are read back through the vector
            // reader. A span of 0 to max is still finite and is written.
            GridJob job;
            job.x0 = 0, job.x1 = x1, job.y0 = -big, job.y1 = 0;
            ASSERT_TRUE(Written(runs[i](job))) << i << " " << x1;
            const VectorData d = ReadVector("out.csv");
            ASSERT_GT(d.objn(), 0) << i;
            for (int f = 1; f <= d.objn(); ++f)
                for (double v : d.figureX(f)) EXPECT_TRUE(std::isfinite(v)) << i;
        }
}

TEST_F(GeneratorRuns, AValueTheVariableCannotHoldStopsTheGridPolygonsAndWritesNothing) {
    std::ofstream("g.csv", std::ios::binary) << "mine\r\n";
    GridJob job;
    job.nx = job.ny = 2;
    job.name = "view";
    // The value box is read for each polygon: the third reads "nan".
    int n = 0;
    // The value box is read anew for each polygon, so the check is made per value and not once for
    // the run.
    const RunStatus st = WriteGridPolygons(
        job, [&] { return std::string(++n == 3 ? "nan" : "1"); }, "g.csv", progress());
    ASSERT_FALSE(st.ok);
    EXPECT_EQ(st.message,
              "変数 view の「値」が数値になりません：nan　文字の値には変数名の末尾を $ "
              "にしてください．ファイルは書き出していません");
    std::ifstream in("g.csv", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "mine\r\n");
    // Under a text variable name the same "nan" is accepted as text.
    job.name = "label$";
    EXPECT_TRUE(Written(WriteGridPolygons(
        job, [] { return std::string("nan"); }, "g.csv", progress())));
}

// The circle fault is found before writing: the centre plus or minus the radius must stay finite.
// 1e308 + 1e308 overflows, and a text variable again accepts "-inf".
TEST_F(GeneratorRuns, ACircleBeyondTheRangeOrWithAValueTheVariableCannotHoldIsRefused) {
    CircleJob ok;
    ok.name = "view";
    ok.value = "1";
    ok.r = 1e308;
    // The ratio 0.1 between chord and radius gives the division; the huge radius on its own is no
    // fault.
    ASSERT_TRUE(DivideByChord(ok.r, 1e307, ok.division));
    EXPECT_EQ(CircleFault(ok), "");
    struct Case {
        double cx, cy, r;
        std::string name, value, why;
    } cases[] = {
        {1e308, 0, 1e308, "view", "1",
         "「中心 Ｘ座標」（1E+308）と「半径」（1E+308）では座標が数値になりません（値が大きすぎます）"
         "　ファイルは書き出していません"},
        {0, -1e308, 1e308, "view", "1",
         "「中心 Ｙ座標」（-1E+308）と「半径」（1E+308）では座標が数値になりません（値が大きすぎます）"
         "　ファイルは書き出していません"},
        {0, 0, 100, "view", "-inf",
         "変数 view の「値」が数値になりません：-inf　文字の値には変数名の末尾を $ "
         "にしてください．ファイルは書き出していません"},
        {0, 0, 100, "view$", "-inf", ""},
    };
    for (const Case& c : cases) {
        std::ofstream("c.csv", std::ios::binary) << "mine";
        CircleJob job = ok;
        job.cx = c.cx, job.cy = c.cy, job.r = c.r, job.name = c.name, job.value = c.value;
        EXPECT_EQ(CircleFault(job), c.why);
        const RunStatus st = WriteCircle(job, "c.csv");
        EXPECT_EQ(st.ok, c.why.empty());
        EXPECT_EQ(st.message, c.why);
        if (!st.ok) {
            // Four bytes is "mine", so a refused circle leaves the file untouched.
            EXPECT_EQ(fs::file_size("c.csv"), 4u);
        }
    }
    // The vertices of the largest circle are finite numbers as written.
    ok.cx = -7e307;
    ASSERT_TRUE(Written(WriteCircle(ok, "c.csv")));
    const VectorData d = ReadVector("c.csv");
    ASSERT_EQ(d.objn(), 63);
    for (int f = 1; f <= d.objn(); ++f) EXPECT_TRUE(std::isfinite(d.figureX(f)[0]) && std::isfinite(d.figureY(f)[0]));
}

// Typed texts holding a comma go into the files quoted and read back as
// typed: the constant value of every generator, the circle's figure name and
// the comment line. A text no read gives back is refused naming its box, and
// the file there stays as it was.
TEST_F(GeneratorRuns, TypedTextsWithACommaReadBackAndOnesNoReadTakesAreRefused) {
    // Each typed text with a comma must survive a write and a read: the constant value, the
    // comment line, and the circle's figure name.
    GridJob job;
    job.xLine = "x, 2 , 0 , 1 ";
    job.yLine = "y, 2 , 0 , 1 ";
    job.name = "view";
    job.comment = "plot 3, north";
    ValueDrawer values = Prepared({ValueKind::Constant, "1,000"});
    const auto typed = [] { return std::string("1,000"); };
    ASSERT_TRUE(Written(WriteGeneratedRaster(job, values, Script({0.5}), "r.csv", progress())));
    ASSERT_TRUE(Written(WritePointGrid(job, values, Script({0.5}), "pg.csv", progress())));
    ASSERT_TRUE(Written(WriteRandomPoints(job, values, Script({0.5}), "p.csv", progress())));
    ASSERT_TRUE(Written(WriteGridPolygons(job, typed, "g.csv", progress())));
    for (const char* name : {"pg.csv", "p.csv", "g.csv"}) {
        const VectorData d = ReadVector(name);
        ASSERT_EQ(d.objn(), name == std::string("p.csv") ? 2 : 4) << name;
        EXPECT_EQ(d.comment, "plot 3, north") << name;
        for (int j = 1; j <= d.objn(); ++j) EXPECT_EQ(d.val(j, 1), "1,000") << name;
    }
    RasterData r;
    // The raster is read back through its own reader, and its values are checked as typed too.
    ASSERT_EQ(Told(RasterFileRead("r.csv", r, FileContext{})), 0);
    EXPECT_EQ(r.comment, "plot 3, north");
    EXPECT_EQ(r.val(1, 2, 2), "1,000");

    CircleJob circle;
    ASSERT_TRUE(DivideByChord(100, 50, circle.division));
    circle.name = "view";
    circle.value = "1,000";
    circle.figure = "a,b";
    circle.comment = "c, d";
    for (bool lines : {false, true}) {
        circle.lines = lines;
        ASSERT_TRUE(Written(WriteCircle(circle, "c.csv")));
        const VectorData c = ReadVector("c.csv");
        ASSERT_EQ(c.objn(), lines ? 13 : 1);
        // In line mode each side's object takes the figure name with a running suffix, so the
        // first is "a,b-1".
        EXPECT_EQ(c.objname(1), lines ? "a,b-1" : "a,b");
        EXPECT_EQ(c.val(1, 1), "1,000");
        EXPECT_EQ(c.comment, "c, d");
    }

    const std::string mine = "mine\r\n";
    const auto kept = [&](const char* name) {
        std::ifstream in(name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()) == mine;
    };
    const std::string quote = "（カンマか改行を含む文字と \" で始まる文字には \" を使えません）：";
    const std::string tail = "　ファイルは書き出していません";
    // The constant: refused as the frame is prepared, and by Form8 as it reads its box.
    ValueDrawer drawer;
    // A text starting with a double quote is refused while the drawer is prepared, before any file
    // is touched.
    EXPECT_EQ(drawer.prepare({ValueKind::Constant, "\"7"}),
              "「値」の文字はファイルから読み戻せません" + quote + "\"7" + tail);
    // The grid polygons read their value box per polygon, so the same refusal must come from the
    // run itself, and the file must stay as it was.
    std::ofstream("g.csv", std::ios::binary) << mine;
    const RunStatus g = WriteGridPolygons(
        job, [] { return std::string("\"7"); }, "g.csv", progress());
    EXPECT_EQ(g.message, "「値」の文字はファイルから読み戻せません" + quote + "\"7" + tail);
    EXPECT_TRUE(kept("g.csv"));
    // The comment line, named by the window's box.
    job.comment = "a,\"b\"";
    // The message names the box by commentBox. The comment holds both a comma and a double quote.
    job.commentBox = "コメント";
    std::ofstream("p.csv", std::ios::binary) << mine;
    const RunStatus p = WriteRandomPoints(job, values, Script({0.5}), "p.csv", progress());
    EXPECT_EQ(p.message, "「コメント」の文字はファイルから読み戻せません" + quote + "a,\"b\"" + tail);
    EXPECT_TRUE(kept("p.csv"));
    // The circle's figure name and comment.
    struct Case {
        const char *figure, *comment, *box, *text;
    } cases[] = {{"\"7", "c", "図形名", "\"7"}, {"a", "x,\"y", "コメント", "x,\"y"}};
    // The circle checks its figure name and its comment separately, and names whichever box holds
    // the text.
    for (const Case& c : cases) {
        std::ofstream("c.csv", std::ios::binary) << mine;
        circle.figure = c.figure;
        circle.comment = c.comment;
        const RunStatus st = WriteCircle(circle, "c.csv");
        EXPECT_EQ(st.message,
                  std::string("「") + c.box + "」の文字はファイルから読み戻せません" + quote + c.text + tail);
        EXPECT_TRUE(kept("c.csv"));
    }
}

// A row of 70000 values runs well past any single buffer, yet it must come out whole, with no
// break or lost separator.
TEST_F(GeneratorRuns, RasterRowsLongerThanAPieceComeOutWhole) {
    GridJob job;
    job.nx = 70000;  // a row of 70000 "1, " pieces spans several pieces
    job.ny = 2;
    job.xLine = "x, 70000 , 0 , 1 ";
    job.yLine = "y, 2 , 0 , 1 ";
    job.comment = "c";
    job.name = "view";
    ValueDrawer values = Prepared({ValueKind::Constant, "1"});
    ASSERT_TRUE(Written(WriteGeneratedRaster(job, values, Script({0.5}), "r.csv", progress())));
    std::ifstream in("r.csv", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string row = "1";
    for (int c = 1; c < 70000; ++c) row += ", 1";
    // The expected file is the full raster form: a raster line, the comment, the variable count,
    // both axis lines, the variable name, then each row. Every line ends in CR LF.
    EXPECT_EQ(all, "raster\r\nc\r\nvariables, 1\r\nx, 70000 , 0 , 1 \r\ny, 2 , 0 , 1 \r\nview\r\n" + row + "\r\n" +
                       row + "\r\n");
}

// 2147483647² cells at two bytes each is about 9.22e18 bytes, so the space check refuses the run
// before any progress text or file.
TEST_F(GeneratorRuns, ARasterBeyondTheFreeSpaceIsRefusedBeforeWriting) {
    GridJob job;
    job.nx = job.ny = 2147483647;
    ValueDrawer values = Prepared({ValueKind::Constant});
    const RunStatus st = WriteGeneratedRaster(job, values, Script({0.5}), "huge.csv", progress());
    ASSERT_FALSE(st.ok);
    const std::string& m = st.message;
    EXPECT_EQ(m.rfind("ファイルが大きすぎて書き出せません：少なくとも 9.22337202826484E+18 バイトになり，空き", 0), 0u)
        << m;
    EXPECT_TRUE(labels.empty());
    EXPECT_FALSE(fs::exists("huge.csv"));
}

TEST_F(GeneratorRuns, UnwritableTargetGivesAMessage) {
    // A directory under the target name, or a path through directories that do not exist, cannot
    // be opened for writing, and each gives a non-empty message.
    fs::create_directory("dir.csv");
    GridJob job;
    ValueDrawer values = Prepared({ValueKind::Constant});
    for (const RunStatus& st : {WriteGeneratedRaster(job, values, Script({0.5}), "dir.csv", progress()),
                                WriteGridPolygons(
                                    job, [] { return std::string("1"); }, "no/such/dir/g.csv", progress())}) {
        EXPECT_FALSE(st.ok);
        EXPECT_NE(st.message, "");
    }
}

TEST_F(GeneratorRuns, LongRunsYieldThroughTheirFeedback) {
    // 60 x 60 values: the runs yield between values, not only at their
    // progress texts, and a run with no yield hook still writes its file.
    GridJob job;
    job.nx = job.ny = 60;
    job.xLine = "x, 60 , 0 , 1 ";
    job.yLine = "y, 60 , 0 , 1 ";
    job.name = "view";
    ValueDrawer values = Prepared({ValueKind::Constant, "1"});
    const std::function<RunStatus(const Feedback&)> runs[] = {
        [&](const Feedback& f) { return WriteGeneratedRaster(job, values, Script({0.5}), "r.csv", f); },
        [&](const Feedback& f) { return WritePointGrid(job, values, Script({0.5}), "pg.csv", f); },
        [&](const Feedback& f) {
            return WriteGridPolygons(
                job, [] { return std::string("1"); }, "g.csv", f);
        },
        [&](const Feedback& f) {
            GridJob many = job;
            // With 100000 points and only 100 percent steps, any yields seen must come from
            // between values, not only from the progress texts.
            many.nx = 100000;  // more points than percent steps
            return WriteRandomPoints(many, values, Script({0.5}), "p.csv", f);
        },
    };
    for (std::size_t i = 0; i < std::size(runs); ++i) {
        int yields = 0;
        Feedback::Hooks hooks;
        // Only the yield hook is set. The count must rise during each of the four runs.
        hooks.yield = [&] { ++yields; };
        EXPECT_TRUE(Written(runs[i](Feedback(hooks)))) << i;
        EXPECT_GT(yields, 0) << i;
        // A default Feedback with no hooks must still complete the run and write the file.
        EXPECT_TRUE(Written(runs[i](Feedback()))) << i;
    }
}

}  // namespace
}  // namespace tv
