/*
 * Checks SimilarityRun, which turns each figure's species values into probabilities, relative to
 * 1, 100 or a count variable. From them it builds a figure-by-figure similarity matrix: shared
 * over either (AND over OR) when symmetric, or AND over the column sample's own sum when
 * asymmetric. A corrected option divides by similarities of a sample with itself. The matrix is
 * written to the log and, when appending, into new variables of an extended data set. Samples and
 * Cell build the data and read log cells, and SimilarityMatrix is compared term by term with plain
 * sums.
 */
#include "likelihood/similarity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/numform.h"
#include "merge_fixtures.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

// Samples s1, s2, ... with the species variables "a", "b", ... and a count "n".
VectorData Samples(const std::vector<std::vector<std::string>>& rows) {
    // Every column but the last is a species variable named a, b, ..., and the last is n. rows
    // must not be empty.
    std::vector<std::string> vars;
    for (std::size_t j = 0; j + 1 < rows.front().size(); ++j)
        vars.push_back(std::string(1, static_cast<char>('a' + j)));
    vars.push_back("n");
    std::vector<testdata::Fig> figs;
    for (std::size_t i = 0; i < rows.size(); ++i) figs.push_back(Point("s" + std::to_string(i + 1), rows[i]));
    return Make(vars, figs);
}

SimilaritySettings SimSettings(std::vector<std::string> names, bool asymmetric = false, bool corrected = false) {
    SimilaritySettings s;
    s.names = std::move(names);
    s.asymmetric = asymmetric;
    s.corrected = corrected;
    return s;
}

// Cell (row r, column c) of the log's matrix, from 1: C(c, r).
std::string Cell(const SimilarityResult& r, int row, int column) {
    // Rows count from the matrix head line, the one holding the figure-name head. Each step drops
    // one ', '-separated field, the first being the figure name.
    std::size_t at = 0;
    while (at < r.log.size() && r.log[at].rfind("図形名", 0) != 0) ++at;
    std::string line = r.log.at(at + static_cast<std::size_t>(row));
    for (int c = 0; c < column; ++c) line = line.substr(line.find(", ") + 2);
    return line.substr(0, line.find(", "));
}

// A StrictNumber failure is reported with the text, and 0 comes back.
double Number(const std::string& text) {
    double v = 0;
    EXPECT_TRUE(StrictNumber(text, v)) << text;
    return v;
}

TEST(Similarity, PresenceAbsenceIsTheJaccardIndex) {
    // With 0 and 1 values AND is the shared species and OR their union. s1 {a, b} and s4 {a, c}
    // share 1 of 3, and s3 {c, d} with s4 share c out of a, c, d.
    const VectorData d = Samples(
        {{"1", "1", "0", "0", "0"}, {"1", "1", "0", "0", "0"}, {"0", "0", "1", "1", "0"}, {"1", "0", "1", "0", "0"}});
    const SimilarityResult r = SimilarityRun(d, SimSettings({"a", "b", "c", "d"}), Feedback());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(Cell(r, 1, 1), " 1");
    EXPECT_EQ(Cell(r, 1, 2), " 1");
    EXPECT_EQ(Cell(r, 1, 3), " 0");
    EXPECT_EQ(Cell(r, 1, 4), NumberText(1.0 / 3));
    EXPECT_EQ(Cell(r, 3, 4), NumberText(1.0 / 3));
}

TEST(Similarity, HalfProbabilitiesAndTheirCorrection) {
    struct Case {
        SampleTotal total;
        const char* value;
        bool corrected;
        double cell;
    };
    const Case cases[] = {
        {SampleTotal::One, ".5", false, 1.0 / 3},
        {SampleTotal::Hundred, "50", false, 1.0 / 3},
        {SampleTotal::Variable, "3", false, 1.0 / 3},
        {SampleTotal::One, ".5", true, 1},
    };
    for (const Case& c : cases) {
        // Each sample gives a a probability of .5, written as .5 of 1, 50 of 100 or 1.5 of n = 3.
        // AND is .25 and OR 1 − .5 × .5 = .75, so every cell is 1/3. Every cell also equals its
        // diagonal, so the corrected form gives 1.
        const bool byCount = c.total == SampleTotal::Variable;
        const VectorData d = Samples({{byCount ? "1.5" : c.value, "3"}, {byCount ? "1.5" : c.value, "3"}});
        SimilaritySettings s = SimSettings({"a"}, false, c.corrected);
        s.total = c.total;
        s.totalName = "n";
        const SimilarityResult r = SimilarityRun(d, s, Feedback());
        ASSERT_TRUE(r.ok) << r.message;
        for (int row = 1; row <= 2; ++row)
            for (int col = 1; col <= 2; ++col)
                EXPECT_NEAR(Number(Cell(r, row, col)), c.cell, 1e-14) << c.value << " " << row << col;
    }
}

TEST(Similarity, AsymmetricFormNormalisesByTheColumnSample) {
    // P(1) = (.2, .6), P(2) = (.5, .5): AND = .4, OWN = .8 and 1.
    const VectorData d = Samples({{".2", ".6", "0"}, {".5", ".5", "0"}});
    const SimilarityResult plain = SimilarityRun(d, SimSettings({"a", "b"}, true), Feedback());
    ASSERT_TRUE(plain.ok);
    EXPECT_NEAR(Number(Cell(plain, 1, 1)), (.04 + .36) / .8, 1e-14);  // sum P^2 / sum P
    EXPECT_NEAR(Number(Cell(plain, 2, 2)), .5, 1e-14);
    EXPECT_NEAR(Number(Cell(plain, 2, 1)), .4 / .8, 1e-14);  // row 2, column 1: C(1, 2)
    EXPECT_NEAR(Number(Cell(plain, 1, 2)), .4 / 1, 1e-14);
    // The corrected form divides AND by the column sample's own sum of squares: .04 + .36 = .4 for
    // sample 1 and .25 + .25 = .5 for sample 2.
    const SimilarityResult corrected = SimilarityRun(d, SimSettings({"a", "b"}, true, true), Feedback());
    ASSERT_TRUE(corrected.ok);
    EXPECT_NEAR(Number(Cell(corrected, 1, 1)), 1, 1e-14);
    EXPECT_NEAR(Number(Cell(corrected, 2, 1)), .4 / .4, 1e-14);  // sum P1 P2 / sum P1^2
    EXPECT_NEAR(Number(Cell(corrected, 1, 2)), .4 / .5, 1e-14);
    EXPECT_EQ(plain.log[1], "　非対称類似度　CC=(AandB)/A 　A列方向(横)  B行方向(縦)");
    EXPECT_EQ(corrected.log[2], "　同一群集の再サンプリングによる類似度で補正ずみ");
}

TEST(Similarity, LogBlock) {
    // s2 is all 0, so its diagonal is 0 over 0 and logs null, while s1 with itself is 1.
    const VectorData d = Samples({{"1", "0", "0"}, {"0", "0", "0"}});
    const SimilarityResult r = SimilarityRun(d, SimSettings({"a", "b"}), Feedback());
    ASSERT_TRUE(r.ok);
    const std::vector<std::string> expected = {
        "Jaccardの類似度行列　同時出現数／どちらか出現数",
        "　対称の類似度 CC=(AandB)/(AorB)",
        "　同一群集の再サンプリングによる類似度で補正せず",
        "　対角要素は同一群集から再サンプリングしたときの類似度",
        " ",
        "図形名, s1, s2",
        // A sample whose values are all 0 has no similarity to itself.
        "s1,  1,  0",
        "s2,  0, null",
        " ",
    };
    EXPECT_EQ(r.log, expected);
}

TEST(Similarity, ANameListedTwiceCountsTwice) {
    // Listing b twice weighs it as a copied species column would, so both logs match. The result
    // also differs from b listed once.
    const VectorData d = Samples({{".2", ".9", "0"}, {".7", ".4", "0"}});
    const VectorData doubled = Samples({{".2", ".9", ".9", "0"}, {".7", ".4", ".4", "0"}});
    const SimilarityResult twice = SimilarityRun(d, SimSettings({"a", "b", "b"}), Feedback());
    const SimilarityResult wide = SimilarityRun(doubled, SimSettings({"a", "b", "c"}), Feedback());
    ASSERT_TRUE(twice.ok && wide.ok);
    EXPECT_EQ(twice.log, wide.log);
    const SimilarityResult once = SimilarityRun(d, SimSettings({"a", "b"}), Feedback());
    EXPECT_NE(Cell(once, 1, 2), Cell(twice, 1, 2));
}

TEST(Similarity, Refusals) {
    // s2 holds null for a and 0 for n, and t$ is text, so each case trips one check. A blank total
    // name counts as none, and although append is set every refusal leaves the log empty.
    const VectorData d =
        Make({"a", "b", "n", "t$"}, {Point("s1", {"1", "0", "2", "x"}), Point("s2", {"null", "1", "0", "y"})});
    struct Case {
        SampleTotal total;
        std::string totalName;
        std::vector<std::string> names;
        std::string message;
    };
    const Case cases[] = {
        {SampleTotal::One, "", {}, "計算に使う属性変数を選んでください"},
        {SampleTotal::Variable,
         "",
         {"b"},
         "テスト回数の変数を選んでください（変数リストで選んで「テスト回数の変数→」を押します）"},
        {SampleTotal::Variable,
         " ",
         {"b"},
         "テスト回数の変数を選んでください（変数リストで選んで「テスト回数の変数→」を押します）"},
        {SampleTotal::Variable,
         "N",
         {"b"},
         "テスト回数の変数 N は読み込んだファイルの属性変数にありません．変数リストから選び直してください"},
        {SampleTotal::One, "", {"b", "c"}, "計算に使う属性変数の名前が正しくありません：c"},
        {SampleTotal::One, "", {"b", "a"}, "図形 s2 の変数 a の値が数値ではありません：null"},
        {SampleTotal::One, "", {"t$"}, "図形 s1 の変数 t$ の値が数値ではありません：x"},
        {SampleTotal::Variable, "n", {"b"}, "s2 の合計値が正ではありません"},
        {SampleTotal::Variable, "t$", {"b"}, "図形 s1 の変数 t$ の値が数値ではありません：x"},
    };
    for (const Case& c : cases) {
        SimilaritySettings s = SimSettings(c.names);
        s.total = c.total;
        s.totalName = c.totalName;
        s.append = true;
        const SimilarityResult r = SimilarityRun(d, s, Feedback());
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.log.empty());
    }
}

TEST(Similarity, AppendedVariablesHoldTheRows) {
    // Appending adds one variable per figure, s1 to s3, whose value for figure r is row r of the
    // log's matrix.
    const VectorData d = Samples({{".2", ".6", "0"}, {".5", ".5", "0"}, {"1", "0", "0"}});
    SimilaritySettings s = SimSettings({"a", "b"}, true);
    s.append = true;
    const SimilarityResult first = SimilarityRun(d, s, Feedback());
    ASSERT_TRUE(first.ok);
    ASSERT_EQ(first.extended.valn(), d.valn() + 3);
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(first.extended.valname(d.valn() + c), "s" + std::to_string(c));
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(first.extended.val(r, d.valn() + c), Cell(first, r, c)) << r << c;
    }
    EXPECT_EQ(first.extended.valname(first.extended.valn() + 1), "type$");
    // A second appending run over the extended set adds three more of the same names.
    const SimilarityResult second = SimilarityRun(first.extended, s, Feedback());
    ASSERT_TRUE(second.ok);
    ASSERT_EQ(second.extended.valn(), d.valn() + 6);
    EXPECT_EQ(second.extended.valname(d.valn() + 4), "s1");
}

// The vectorised and threaded matrix against plain per-term sums in the
// order of the variables.
TEST(Similarity, MatrixEqualsPlainSums) {
    // 37 samples by 23 variables from a fixed seed, about 30 percent of them 0, flattened row by
    // row.
    const int n = 37, m = 23;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> P(static_cast<std::size_t>(n * m));
    for (double& p : P) p = u(gen) < 0.3 ? 0 : u(gen);
    for (bool asymmetric : {false, true}) {
        const std::vector<double> C = SimilarityMatrix(P, n, m, asymmetric, false, {}, 4);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) {
                double a = 0, o = 0, own = 0;
                for (int j = 0; j < m; ++j) {
                    const double pi = P[static_cast<std::size_t>(i * m + j)],
                                 pk = P[static_cast<std::size_t>(k * m + j)];
                    a += pi * pk;
                    o += 1 - (1 - pi) * (1 - pk);
                    own += pi;
                }
                // C is n by n flattened by row i. The asymmetric form divides by sample i's own
                // sum and the symmetric form by the OR sum, with 1e-12 leaving room for a
                // different order of adding.
                EXPECT_NEAR(C[static_cast<std::size_t>(i * n + k)], a / (asymmetric ? own : o), 1e-12) << i << " " << k;
            }
    }
}

}  // namespace
}  // namespace tv
