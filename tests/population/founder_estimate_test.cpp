#include "population/founder_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "core/numform.h"
#include "platform/random.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

using testing::Crlf;

// A table of lines "ploidy,locus,allele,a,b" in memory.
AlleleTable Alleles(const std::vector<AlleleLine>& lines) {
    AlleleTable t;
    t.locusColumn = "遺伝子座名$";
    t.lines = lines;
    return t;
}

// The haploid locus 54, 46 | 59, 41 and the diploid one 29, 21 | 9, 7.
const std::vector<AlleleLine> kHaploid = {{1, "16S", "A", 54, 59}, {1, "16S", "B", 46, 41}};
const std::vector<AlleleLine> kDiploid = {{2, "Aca14", "Aca14_203", 29, 9}, {2, "Aca14", "Aca14_205", 21, 7}};

std::vector<AlleleLine> Join(std::vector<AlleleLine> a, const std::vector<AlleleLine>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One estimate over a table: the log-likelihoods of the repetitions per
// founder number, and the report lines when asked for.
struct Estimate {
    AlleleTable table;
    std::vector<Locus> loci;
    FounderSettings s;

    Estimate(const std::vector<AlleleLine>& lines, FounderSettings settings) : table(Alleles(lines)), s(settings) {
        EXPECT_TRUE(FormLoci(table, loci, {}));
    }
    FounderPoints run(long long F, UniformSource& u, std::vector<std::string>* report = nullptr,
                      std::vector<double>* ll = nullptr) {
        std::vector<std::vector<double>> cdfs;
        if (!s.modeA) cdfs = PosteriorCdfs(table, loci, s.resolution);
        FounderEstimate e(table, loci, std::move(cdfs), s);
        FounderPoints p;
        ReportLine line;
        if (report) line = [report](const std::string& l) { report->push_back(l); };
        EXPECT_TRUE(e.run(F, u, line, p));
        if (ll) *ll = e.repetitions();
        return p;
    }
    FounderPoints run(long long F) {
        UniformSource u;
        return run(F, u);
    }
};

FounderSettings Enumeration(bool modeA = true) {
    FounderSettings s;
    s.enumerate = true;
    s.modeA = modeA;
    s.repetitions = 1;
    return s;
}

FounderSettings Sampling(int trials, bool modeA = true, int repetitions = 1) {
    FounderSettings s;
    s.trials = trials;
    s.modeA = modeA;
    s.repetitions = repetitions;
    return s;
}

// The numbers that follow `prefix` on the report lines that start with it.
std::vector<double> Values(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<double> v;
    for (const std::string& l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0) v.push_back(LeadingNumber(l.substr(prefix.size())));
    return v;
}

const char* const kTrialLine = "　　　ひとつの組み合わせ案の対数尤度： ";
const char* const kCountLine = "　　　　　移住集団での遺伝子の数＝ ";
const char* const kProbabilityLine = "　　　　　母集団から移住集団に入る確率＝";

TEST(MultinomLogLikelihood, ThreeBranches) {
    struct Case {
        std::vector<double> q;
        std::vector<long long> b;
        double expected;
    };
    const Case cases[] = {
        // Every migrant carries the one allele found: certain.
        {{1, 0}, {5, 0}, 0},
        {{0, 1, 0}, {0, 4, 0}, 0},
        // An allele found but absent from the migrants: impossible, also
        // when another allele has q = 1.
        {{.5, .5, 0}, {1, 1, 1}, kImpossible},
        {{1, 0}, {2, 1}, kImpossible},
        // The multinomial probability; alleles with b = 0 add nothing.
        {{.5, .5}, {1, 1}, std::log(.5)},
        {{.2, .3, .5}, {0, 2, 1}, std::log(3 * .09 * .5)},
        {{.25, .75}, {0, 0}, 0},
    };
    for (const Case& c : cases) {
        const long long m = std::accumulate(c.b.begin(), c.b.end(), 0LL);
        EXPECT_NEAR(MultinomLogLikelihood(c.q, c.b, m), c.expected, 1e-14) << c.q[0] << " " << c.b[0];
    }
}

// Mode A with enumeration draws nothing: the values of a direct enumeration
// of every assignment.
TEST(FounderEstimate, EnumerationInModeAGivesTheExactLikelihoods) {
    Estimate haploid(kHaploid, Enumeration());
    const double one[] = {kImpossible, -4.842950891705, -4.70449583124871, -5.12836769523514};
    for (int F = 1; F <= 4; ++F) {
        const FounderPoints p = haploid.run(F);
        EXPECT_EQ(p.founders, F);
        EXPECT_NEAR(p.mean, one[F - 1], 1e-12) << F;
        for (double v : p.points) EXPECT_EQ(v, p.mean) << F;
    }
    Estimate both(Join(kHaploid, kDiploid), Enumeration());
    const double two[] = {kImpossible, -7.36446519870886, -7.02854832728542};
    for (int F = 1; F <= 3; ++F) EXPECT_NEAR(both.run(F).mean, two[F - 1], 1e-12) << F;
}

// A destination sample so large that every assignment's likelihood
// underflows: the sum is taken in logarithms instead of giving up.
TEST(FounderEstimate, UnderflowingLikelihoodIsSummedInLogarithms) {
    Estimate e({{1, "L", "A", 54, 3000}, {1, "L", "B", 46, 600}}, Enumeration());
    EXPECT_NEAR(e.run(2).mean, -878.035451946382, 1e-9);
    // Sampling takes the same way: every trial of F = 1 holds one allele
    // and is impossible, every trial of F = 2 underflows.
    Estimate s({{1, "L", "A", 54, 3000}, {1, "L", "B", 46, 600}}, Sampling(200));
    SeedRandom(3);
    EXPECT_EQ(s.run(1).mean, kImpossible);
    EXPECT_NEAR(s.run(2).mean, -878.035451946382, 0.5);
}

TEST(FounderEstimate, OneAlleleLocusAddsNothing) {
    const std::vector<AlleleLine> single = {{2, "mono", "M", 12, 30}};
    for (int F = 1; F <= 3; ++F) {
        EXPECT_EQ(Estimate(Join(kHaploid, single), Enumeration()).run(F).mean,
                  Estimate(kHaploid, Enumeration()).run(F).mean)
            << F;
    }
    // Sampled, the single allele adds ln of S sums of 1/S.
    Estimate with(Join(kHaploid, single), Sampling(1000));
    Estimate without(kHaploid, Sampling(1000));
    SeedRandom(11);
    const double a = with.run(3).mean;
    SeedRandom(11);
    const double b = without.run(3).mean;
    EXPECT_NEAR(a, b, 1e-12);
}

// An allele found at the destination but never in the source has f = 0 in
// mode A: every trial and every assignment scores -1E+300.
TEST(FounderEstimate, AlleleMissingFromTheSourceIsImpossibleInModeA) {
    const std::vector<AlleleLine> lines = {{1, "L", "A", 10, 3}, {1, "L", "B", 0, 1}};
    for (const FounderSettings& s : {Sampling(50), Enumeration()}) {
        Estimate e(lines, s);
        UniformSource u;
        std::vector<std::string> report;
        const FounderPoints p = e.run(3, u, &report);
        EXPECT_EQ(p.mean, kImpossible);
        const std::vector<double> trials = Values(report, kTrialLine);
        EXPECT_EQ(trials.size(), s.enumerate ? 8u : 50u);
        for (double v : trials) EXPECT_EQ(v, kImpossible);
        EXPECT_EQ(Values(report, "　　　この遺伝子座の対数尤度＝"), std::vector<double>{kImpossible});
    }
}

// A diploid locus carries 2F genomes: the report says so, the counts of every
// trial sum to them, and the generator gives exactly 2F numbers per trial.
TEST(FounderEstimate, DiploidFoundersCarryTwoGenomesEach) {
    Estimate e(kDiploid, Sampling(7));
    SeedRandom(5);
    const RandomState before = SaveRandom();
    UniformSource u;
    std::vector<std::string> report;
    e.run(3, u, &report);
    EXPECT_EQ(Values(report, "　　移住するゲノム総数 "), std::vector<double>{6});
    const std::vector<double> counts = Values(report, kCountLine);
    ASSERT_EQ(counts.size(), 14u);
    for (std::size_t t = 0; t < counts.size(); t += 2) EXPECT_EQ(counts[t] + counts[t + 1], 6) << t;
    const RandomState after = SaveRandom();
    RestoreRandom(before);
    for (int i = 0; i < 7 * 6; ++i) Rnd();
    EXPECT_TRUE(SaveRandom() == after);
}

// The report line of a sampled trial holds its multinomial log-likelihood,
// and the draws take the first allele whose running sum reaches them (the
// first when none does).
TEST(FounderEstimate, SampledTrialReportsItsMultinomialLogLikelihood) {
    // f = (.5, .3, .2): running sums .5, .8, 1.
    Estimate e({{1, "L", "A", 5, 2}, {1, "L", "B", 3, 1}, {1, "L", "C", 2, 1}}, Sampling(2));
    UniformSource u({.5, .51, .79, .99, .1, .9, .85, .2});
    std::vector<std::string> report;
    e.run(4, u, &report);
    const std::vector<double> counts = Values(report, kCountLine);
    EXPECT_EQ(counts, (std::vector<double>{1, 2, 1, 2, 0, 2}));
    const std::vector<double> trials = Values(report, kTrialLine);
    ASSERT_EQ(trials.size(), 2u);
    EXPECT_NEAR(trials[0], MultinomLogLikelihood(std::vector<double>{.25, .5, .25}, std::vector<long long>{2, 1, 1}, 4),
                1e-13);
    EXPECT_EQ(trials[1], kImpossible);
    EXPECT_EQ(Values(report, kProbabilityLine), (std::vector<double>{.5, .3, .2, .5, .3, .2}));
}

TEST(Summarise, PointsAtRoundedPositions) {
    struct Case {
        int T;
        std::vector<int> positions;  // 1-based, of the values 1..T
    };
    const Case cases[] = {
        {100, {5, 25, 50, 75, 95}}, {10, {1, 2, 5, 8, 10}}, {1, {1, 1, 1, 1, 1}}, {3, {1, 1, 2, 2, 3}}};
    for (const Case& c : cases) {
        // The values T, T-1, ..., 1: position i holds the value i.
        std::vector<double> ll;
        for (int i = c.T; i >= 1; --i) ll.push_back(i);
        FounderPoints p;
        Summarise(ll, p);
        EXPECT_DOUBLE_EQ(p.mean, (c.T + 1) / 2.0) << c.T;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(p.points[i], c.positions[static_cast<std::size_t>(i)]) << c.T << " " << i;
    }
}

// Mode B: the migration probabilities are grid points drawn from the
// posterior, one number per allele before the genomes' numbers.
TEST(FounderEstimate, ModeBDrawsFromThePosterior) {
    // n = 3, R = 4: p = .125, .375, .625, .875; allele A (a = 3) weighs p^3,
    // allele B (a = 0) weighs (1 - p)^3.
    AlleleTable t = Alleles({{1, "L", "A", 3, 1}, {1, "L", "B", 0, 1}});
    std::vector<Locus> loci;
    ASSERT_TRUE(FormLoci(t, loci, {}));
    const std::vector<std::vector<double>> cdfs = PosteriorCdfs(t, loci, 4);
    const double p[] = {.125, .375, .625, .875};
    double sum = 0;
    for (double x : p) sum += x * x * x;
    ASSERT_EQ(cdfs.size(), 2u);
    double run = 0;
    for (int j = 0; j < 4; ++j) {
        run += p[j] * p[j] * p[j] / sum;
        EXPECT_NEAR(cdfs[0][static_cast<std::size_t>(j)], run, 1e-15) << j;
        // B's curve is A's reversed.
        EXPECT_NEAR(cdfs[1][static_cast<std::size_t>(3 - j)], 1 - run + p[j] * p[j] * p[j] / sum, 1e-15) << j;
    }

    FounderSettings s = Sampling(1, false);
    s.resolution = 4;
    Estimate e({{1, "L", "A", 3, 1}, {1, "L", "B", 0, 1}}, s);
    // A's .5 falls on p = .875, B's on p = .125 (B's first CDF value is
    // .875^3 / sum = .69), so f = (.875, .125); then the two genomes.
    UniformSource u({.5, .5, .9, .1});
    std::vector<std::string> report;
    const FounderPoints fp = e.run(2, u, &report);
    EXPECT_EQ(Values(report, kProbabilityLine), (std::vector<double>{.875, .125}));
    EXPECT_EQ(Values(report, kCountLine), (std::vector<double>{1, 1}));
    EXPECT_NEAR(fp.mean, std::log(.5), 1e-15);
    // B, never seen in the source, is drawn at a positive frequency.
    UniformSource low({.0001, .0001, .95, .95});
    report.clear();
    e.run(2, low, &report);
    const std::vector<double> f = Values(report, kProbabilityLine);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_GT(f[1], 0);
}

// Numbers taken in blocks from the generator draw the same genomes as one
// number at a time.
TEST(DrawGenomes, BlocksGiveTheSameAllelesAsSingleDraws) {
    const std::vector<std::vector<double>> sums = {
        {.5, 1}, {.2, .2, .7, .9999999999}, {1.0 / 3, 2.0 / 3, 1}, {0, .25, 1}, {1}};
    for (const std::vector<double>& cum : sums) {
        for (long long g : {1LL, 7LL, 2048LL, 5000LL}) {
            SeedRandom(static_cast<std::uint64_t>(g) * 31 + cum.size());
            const RandomState start = SaveRandom();
            std::vector<double> numbers;
            for (long long i = 0; i < g; ++i) numbers.push_back(Rnd());
            RestoreRandom(start);
            UniformSource process, scripted(numbers);
            std::vector<long long> blocks, single;
            DrawGenomes(process, cum, g, blocks);
            DrawGenomes(scripted, cum, g, single);
            EXPECT_EQ(blocks, single) << cum.size() << " " << g;
            EXPECT_EQ(std::accumulate(blocks.begin(), blocks.end(), 0LL), g);
        }
    }
    // Numbers above every running sum go to the first allele.
    UniformSource high({.95, .95, .3});
    std::vector<long long> c;
    DrawGenomes(high, std::vector<double>{.5, .9}, 3, c);
    EXPECT_EQ(c, (std::vector<long long>{3, 0}));
}

// With 10000 trials the sampled means of mode A come close to the
// enumerated ones.
TEST(FounderEstimate, SamplingApproachesTheEnumeration) {
    Estimate sampled(Join(kHaploid, kDiploid), Sampling(10000));
    Estimate exact(Join(kHaploid, kDiploid), Enumeration());
    SeedRandom(2024);
    for (int F = 2; F <= 3; ++F) EXPECT_NEAR(sampled.run(F).mean, exact.run(F).mean, 0.1) << F;
}

TEST(FounderEstimate, EnumerationShowsItsShareAndStopsWhenAsked) {
    // 2^17 assignments: one yield with its share after 100000.
    Estimate e(kHaploid, Enumeration());
    std::vector<std::string> texts;
    int yields = 0;
    Feedback::Hooks h;
    h.show = [&](const std::string& t) { texts.push_back(t); };
    h.yield = [&] { ++yields; };
    FounderEstimate est(e.table, e.loci, {}, e.s);
    FounderPoints p;
    UniformSource u;
    ASSERT_TRUE(est.run(17, u, {}, p, Feedback(h)));
    EXPECT_EQ(texts, std::vector<std::string>{"組み合わせ  76.2 %"});
    EXPECT_EQ(yields, 1);
    h.stop = [] { return true; };
    const RunStatus r = est.run(17, u, {}, p, Feedback(h));
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, "");
}

TEST(FounderEstimate, ModeBShowsTheRepetitions) {
    FounderSettings s = Sampling(2, false, 3);
    s.resolution = 10;
    Estimate e(kHaploid, s);
    std::vector<std::string> texts;
    FounderEstimate est(e.table, e.loci, PosteriorCdfs(e.table, e.loci, 10), s);
    FounderPoints p;
    UniformSource u({.3, .6, .2});
    ASSERT_TRUE(est.run(1, u, {}, p, Feedback([&](const std::string& t) { texts.push_back(t); })));
    EXPECT_EQ(texts,
              (std::vector<std::string>{"頻度分布の繰返  33.3 %", "頻度分布の繰返  66.6 %", "頻度分布の繰返  100 %"}));
    EXPECT_EQ(est.repetitions().size(), 3u);
}

TEST(EnumerationCount, SumsEveryAssignment) {
    AlleleTable t = Alleles(Join(kHaploid, kDiploid));
    std::vector<Locus> loci;
    ASSERT_TRUE(FormLoci(t, loci, {}));
    FounderSettings s = Enumeration();
    s.lower = 1;
    s.upper = 3;
    s.repetitions = 2;
    // (2 + 4) + (4 + 16) + (8 + 64), twice.
    EXPECT_EQ(EnumerationCount(loci, s), 2 * (6 + 20 + 72));
    s.upper = 200;
    EXPECT_GT(EnumerationCount(loci, s), 1e9);
    s.lower = 5;
    s.upper = 4;
    EXPECT_EQ(EnumerationCount(loci, s), 0);
}

TEST(ReportLineCount, CountsTheLinesTheReportGives) {
    // The count agrees with the lines a run with the report gives, between
    // the results' header and the end, less one result line per founder number.
    struct Case {
        std::vector<AlleleLine> table;
        FounderSettings s;
        int lower, upper;
    };
    const std::vector<AlleleLine> single = {{1, "16S", "A", 54, 59}};
    const Case cases[] = {
        {kHaploid, Sampling(3), 1, 2},
        {Join(kHaploid, kDiploid), Sampling(2, true, 3), 2, 4},
        {Join(kHaploid, kDiploid), Sampling(2, false, 2), 1, 1},
        {Join(kHaploid, kDiploid), Enumeration(), 1, 3},
        {Join(single, kDiploid), Enumeration(false), 1, 2},
        {single, Enumeration(), 1, 5},
        {kHaploid, Sampling(3), 4, 3},
    };
    for (const Case& c : cases) {
        AlleleTable t = Alleles(c.table);
        std::vector<Locus> loci;
        ASSERT_TRUE(FormLoci(t, loci, {}));
        FounderSettings s = c.s;
        s.lower = c.lower;
        s.upper = c.upper;
        s.report = true;
        s.resolution = 10;
        std::vector<std::vector<double>> cdfs;
        if (!s.modeA) cdfs = PosteriorCdfs(t, loci, s.resolution);
        FounderEstimate e(t, loci, std::move(cdfs), s);
        std::size_t lines = 0;
        UniformSource u;
        for (long long F = s.lower; F <= s.upper; ++F) {
            FounderPoints p;
            ASSERT_TRUE(e.run(
                F, u, [&](const std::string&) { ++lines; }, p));
        }
        EXPECT_EQ(ReportLineCount(loci, s), static_cast<double>(lines)) << c.lower << ".." << c.upper;
    }
}

TEST(ReadSettlerBoxes, WholeNumbersInTheirRanges) {
    struct Case {
        SettlerBoxTexts texts;
        bool modeA, enumerate;
        std::string message;  // empty: read
    };
    const SettlerBoxTexts good{"1000", "1", "200", "100", "10000"};
    const Case cases[] = {
        {good, true, false, ""},
        {{"abc", "2.5", "3.5", "1", "x"}, true, true, ""},  // the resolution and the trials unused
        {{"abc", "1", "2", "1", "10"},
         false,
         false,
         "「確率の解像度」には1から100000000までの半角の数を入れてください"},
        {{"10", "0", "2", "1", "10"},
         true,
         false,
         "「考慮する個体数の範囲（下限）」には1から2147483647までの半角の数を入れてください"},
        {{"10", "1", "", "1", "10"},
         true,
         false,
         "「考慮する個体数の範囲（上限）」には0から2147483647までの半角の数を入れてください"},
        {{"10", "1", "2", "0.4", "10"},
         true,
         false,
         "「試行繰りかえし回数」には1から10000000までの半角の数を入れてください"},
        {{"10", "1", "2", "1", "null"}, true, false, "「試行数」には1から2147483647までの半角の数を入れてください"},
        {{"10", "1", "2", "1", "1e10"}, true, false, "「試行数」には1から2147483647までの半角の数を入れてください"},
    };
    for (const Case& c : cases) {
        FounderSettings s;
        s.modeA = c.modeA;
        s.enumerate = c.enumerate;
        EXPECT_EQ(ReadSettlerBoxes(c.texts, s), c.message) << c.texts.lower << " " << c.texts.trials;
    }
    FounderSettings s;
    s.enumerate = true;
    ASSERT_EQ(ReadSettlerBoxes({"x", "2.5", "3.5", " 4 ", "x"}, s), "");
    // Halves go to the even neighbour.
    EXPECT_EQ(s.lower, 2);
    EXPECT_EQ(s.upper, 4);
    EXPECT_EQ(s.repetitions, 4);
}

// The whole run over a table file.
class SettlerRunTest : public testing::FileTest {
protected:
    std::vector<std::string> Run(const std::string& table, FounderSettings e, RunStatus* status = nullptr) {
        WriteSjis("alleles.csv", table);
        SettlerSettings s;
        s.path = "alleles.csv";
        s.fileName = "alleles.csv";
        s.estimate = e;
        std::vector<std::string> lines;
        UniformSource u;
        const RunStatus r = SettlerRun(s, u, [&](const std::string& l) { lines.push_back(l); });
        if (status) *status = r;
        return lines;
    }
    static constexpr const char* kHeader = "個体あたりゲノム数,遺伝子座名$,ハプロタイプ名$,母集団発見数,移住先発見数";
};

TEST_F(SettlerRunTest, LocusLinesHeaderAndResults) {
    FounderSettings e = Enumeration();
    e.lower = 2;
    e.upper = 3;
    RunStatus r;
    const std::vector<std::string> lines =
        Run(Crlf({kHeader, "1, 16SrRNA, タイプA, 54, 59", "1, 16SrRNA, タイプB, 46, 41",
                  "2,  Aca14,  Aca14_203,  29,  9", "2,Aca14,Aca14_205,21,7"}),
            e, &r);
    ASSERT_TRUE(r) << r.message;
    const std::vector<std::string> expected = {
        "初期移入個体数の推定",
        " ",
        "データファイル： alleles.csv",
        "遺伝子座数： 2",
        "遺伝子数:  4",
        " 遺伝子座：16SrRNA",
        "　　個体あたりゲノム数： 1",
        "　　移出元調査個体数： 100",
        "　　移入先調査個体数： 100",
        "　　遺伝子： タイプA タイプB",
        " 遺伝子座：Aca14",
        "　　個体あたりゲノム数： 2",
        "　　移出元調査個体数： 25",
        "　　移入先調査個体数： 8",
        "　　遺伝子： Aca14_203 Aca14_205",
        " ",
        " ",
        kSettlerHeader,
    };
    ASSERT_EQ(lines.size(), expected.size() + 2);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << i;
    EXPECT_EQ(lines[18].substr(0, 4), " 2, ");
    EXPECT_NEAR(LeadingNumber(lines[18].substr(4)), -7.36446519870886, 1e-12);
    EXPECT_EQ(lines[19].substr(0, 4), " 3, ");
}

TEST_F(SettlerRunTest, LowerBoundAboveUpperGivesNoResultLine) {
    FounderSettings e = Sampling(10);
    e.lower = 5;
    e.upper = 4;
    RunStatus r;
    const std::vector<std::string> lines = Run(Crlf({kHeader, "1,L,A,3,1", "1,L,B,2,2"}), e, &r);
    EXPECT_TRUE(r);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), kSettlerHeader);
}

TEST_F(SettlerRunTest, LociInOrderOfFirstAppearance) {
    FounderSettings e = Enumeration();
    e.upper = 1;
    RunStatus r;
    const std::vector<std::string> lines =
        Run(Crlf({kHeader, "1,zeta,A,3,1", "2,alpha,A,4,0", "1,zeta,B,2,2", "2,alpha,B,4,2"}), e, &r);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(lines[5], " 遺伝子座：zeta");
    EXPECT_EQ(lines[9], "　　遺伝子： A B");
    EXPECT_EQ(lines[10], " 遺伝子座：alpha");
    EXPECT_EQ(lines[12], "　　移出元調査個体数： 4");
    EXPECT_EQ(lines[13], "　　移入先調査個体数： 1");
}

// Every refusal comes with its message before the header of the results.
TEST_F(SettlerRunTest, RefusalsNameTheLineOrLocus) {
    struct Case {
        std::string table;
        std::string message;
    };
    const Case cases[] = {
        {Crlf({kHeader, "1,L,A,3,1", "1,L,B,2"}), "ファイル alleles.csv の 3 行目に5つの項目がありません"},
        {Crlf({kHeader, "1,L,A,3,1,9"}), "ファイル alleles.csv の 2 行目に5つの項目がありません"},
        {Crlf({kHeader, "1,L,A,3,1", "", "1,L,B,2,2"}), "ファイル alleles.csv の 3 行目が空行です"},
        {Crlf({kHeader, "1,L,A,3,1", "1,L,B,two,2"}),
         "ファイル alleles.csv の 3 行目の母集団発見数は0から1000000000までの整数にしてください：two"},
        {Crlf({kHeader, "1,L,A,3,1.5"}),
         "ファイル alleles.csv の 2 行目の移住先発見数は0から1000000000までの整数にしてください：1.5"},
        {Crlf({kHeader, "0,L,A,3,1"}),
         "ファイル alleles.csv の 2 行目の個体あたりゲノム数は1から1000000までの整数にしてください：0"},
        {Crlf({kHeader, "1,L,A,3,1", "2,M,A,0,1", "2,M,B,0,4"}), "遺伝子座 M の母集団発見数がすべて0です"},
        {Crlf({kHeader}), "ファイル alleles.csv に遺伝子のデータがありません"},
        {"", "ファイル alleles.csv にデータがありません"},
        {Crlf({"a,b,c", "1,L,A,3,1"}), "ファイル alleles.csv の 1 行目（変数名）に5つの項目がありません"},
    };
    for (const Case& c : cases) {
        RunStatus r;
        const std::vector<std::string> lines = Run(c.table, Sampling(10), &r);
        EXPECT_FALSE(r) << c.message;
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(lines.size(), 3u) << c.message;
    }
    SettlerSettings s;
    s.path = "missing.csv";
    s.fileName = "missing.csv";
    UniformSource u;
    const RunStatus r = SettlerRun(s, u, [](const std::string&) {});
    EXPECT_EQ(r.message, "ファイルを開けません：missing.csv");
}

TEST_F(SettlerRunTest, TooManyLociAreRefused) {
    std::vector<std::string> lines = {kHeader};
    for (int i = 1; i <= 1001; ++i) lines.push_back("1,L" + std::to_string(i) + ",A,1,1");
    RunStatus r;
    Run(Crlf(lines), Sampling(1), &r);
    EXPECT_EQ(r.message, "カテゴリ数が 1000を超えました");
}

TEST_F(SettlerRunTest, EnumerationBeyondItsBoundIsRefusedNamingTheCount) {
    FounderSettings e = Enumeration();
    e.upper = 200;
    RunStatus r;
    const std::vector<std::string> lines = Run(Crlf({kHeader, "1,L,A,3,1", "1,L,B,2,2"}), e, &r);
    EXPECT_FALSE(r);
    // 2 + 4 + ... + 2^200.
    EXPECT_EQ(
        r.message,
        "全組み合わせの数（" + PlainText(std::ldexp(1.0, 201) - 2) +
            "）が上限の1000000000を超えています．確率的サンプリングを選ぶか，考慮する個体数の範囲を狭めてください");
    EXPECT_EQ(lines.back(), " ");
    // Within the bound it runs.
    e.upper = 20;
    Run(Crlf({kHeader, "1,L,A,3,1", "1,L,B,2,2"}), e, &r);
    EXPECT_TRUE(r);
}

TEST_F(SettlerRunTest, ReportBeyondItsBoundIsRefusedNamingTheCount) {
    // The window's defaults: founders 1 to 200, 10000 trials; mode A runs one
    // repetition, mode B the box's 100. One locus of two alleles reports
    // 1 + 2 + 3 + 10000 x 11 lines per founder number and repetition.
    struct Case {
        FounderSettings e;
        std::string count;
    };
    const Case cases[] = {{Sampling(10000, true, 1), "22001200"}, {Sampling(10000, false, 100), "2200100200"}};
    for (const Case& c : cases) {
        FounderSettings e = c.e;
        e.upper = 200;
        e.report = true;
        RunStatus r;
        const std::vector<std::string> lines = Run(Crlf({kHeader, "1,L,A,3,1", "1,L,B,2,2"}), e, &r);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, "経過報告の行数（" + c.count +
                                 "）が上限の10000000を超えています．試行数か考慮する個体数の範囲を小さくするか，"
                                 "経過報告を外してください");
        EXPECT_EQ(lines.back(), " ");
    }
    // An enumeration whose report alone is too long.
    FounderSettings e = Enumeration();
    e.upper = 20;
    e.report = true;
    RunStatus r;
    Run(Crlf({kHeader, "1,L,A,3,1", "1,L,B,2,2"}), e, &r);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message.substr(0, std::string("経過報告の行数").size()), "経過報告の行数");
    // Within the bound it runs and reports.
    FounderSettings small = Sampling(10, true, 1);
    small.upper = 3;
    small.report = true;
    const std::vector<std::string> lines = Run(Crlf({kHeader, "1,L,A,3,1", "1,L,B,2,2"}), small, &r);
    EXPECT_TRUE(r) << r.message;
    EXPECT_EQ(lines.size(), 13u + 3 * (1 + 2 + 3 + 10 * 11 + 1));
}

}  // namespace
}  // namespace tv
