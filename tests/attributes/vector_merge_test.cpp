/*
 * Tests the attribute merge of two vector data sets. NewStructure builds the merged variable and
 * figure names, plus maps that send each file's 1-based variables and figures to merged positions.
 * MergeRunCheck checks the settings in a fixed order, and VectorMergeRun builds the output data,
 * the place each value came from and its progress texts. The structure tests compare the hashed
 * build with LinearStructure, a plain linear search, on random data. Most run tests go through
 * RunFixture, which builds the structure from the same pair of data sets it later passes to the
 * run, requires a clean check and then runs.
 */
#include "attributes/vector_merge.h"

#include <gtest/gtest.h>

#include <random>

#include "merge_fixtures.h"

namespace tv {
namespace {

using testdata::FigureNames;
using testdata::Make;
using testdata::Names;
using testdata::Point;
using testdata::Polygon;
using testdata::Row;
using V = std::vector<std::string>;

// ------------------------------------------------------------ structure

TEST(NewStructureTest, NameSuffix) {
    // One "i" is added, placed before a trailing "$" when there is one and at the end otherwise; a
    // name that already ends in "i" simply gets another.
    EXPECT_EQ(WithNameSuffix("x"), "xi");
    EXPECT_EQ(WithNameSuffix("xi"), "xii");
    EXPECT_EQ(WithNameSuffix("code$"), "codei$");
    EXPECT_EQ(WithNameSuffix("$"), "i$");
}

// In File1 and File2 mode a file-2 variable joins the first merged variable of its name. In
// Separate mode it takes suffixes until no merged name equals it. For example {a,b} with {b,bi}: b
// becomes bi at 3, and then file 2's own bi clashes with that name and becomes bii at 4.
TEST(NewStructureTest, VariablesByPriority) {
    struct Case {
        V vars1, vars2;
        MergePriority priority;
        V merged;
        // 1-based merged position of each file-2 variable, in file-2 order.
        std::vector<int> valmap2;
    } cases[] = {
        {{"a", "b"}, {"b", "c"}, MergePriority::File1, {"a", "b", "c"}, {2, 3}},
        {{"a", "b"}, {"b", "c"}, MergePriority::File2, {"a", "b", "c"}, {2, 3}},
        {{"a", "b"}, {"b", "c"}, MergePriority::Separate, {"a", "b", "bi", "c"}, {3, 4}},
        {{"a", "b"}, {"b", "bi"}, MergePriority::Separate, {"a", "b", "bi", "bii"}, {3, 4}},
        {{"code$"}, {"code$"}, MergePriority::Separate, {"code$", "codei$"}, {2}},
        // Two variables of file 2 with one name share one merged variable.
        {{"a"}, {"c", "c"}, MergePriority::File1, {"a", "c"}, {2, 2}},
        // A name repeated in file 1 stays twice; file 2 joins the first.
        {{"a", "a"}, {"a"}, MergePriority::File2, {"a", "a"}, {1}},
    };
    for (const Case& c : cases) {
        // Each file gets one point with a "1" for every variable, so the value count always
        // matches the variable count.
        VectorData d1 = Make(c.vars1, {Point("P", V(c.vars1.size(), "1"))});
        VectorData d2 = Make(c.vars2, {Point("Q", V(c.vars2.size(), "1"))});
        // Separate figure mode with the check skipped keeps figures out of the way; only the
        // variable lists and maps are compared.
        MergedStructure s = NewStructure(&d1, &d2, c.priority, MergeFigures::Separate, true);
        EXPECT_EQ(s.newvalname, c.merged);
        EXPECT_EQ(s.valmap2, c.valmap2);
    }
}

// Separate mode appends every file-2 figure, adding bare "i"s on a clash unless skipCheck is set.
// ByName joins the first equal merged figure. ByKey adds no file-2 figure and maps each to 0. For
// example {P1} with {P1,P1,P1i}: P1 becomes P1i (2), the next P1 becomes P1ii (3), and P1i then
// becomes P1iii (4).
TEST(NewStructureTest, FiguresByMode) {
    struct Case {
        V figs1, figs2;
        MergeFigures mode;
        // When true, Separate mode appends file-2 figure names unchanged even when they repeat.
        bool skipCheck;
        V merged;
        std::vector<int> objmap2;
    } cases[] = {
        {{"P1", "P2"}, {"P1"}, MergeFigures::Separate, true, {"P1", "P2", "P1"}, {3}},
        {{"P1", "P2"}, {"P1"}, MergeFigures::Separate, false, {"P1", "P2", "P1i"}, {3}},
        // No "$" rule for figure names.
        {{"x$"}, {"x$"}, MergeFigures::Separate, false, {"x$", "x$i"}, {2}},
        {{"P1"}, {"P1", "P1", "P1i"}, MergeFigures::Separate, false, {"P1", "P1i", "P1ii", "P1iii"}, {2, 3, 4}},
        {{"A", "A"}, {"A"}, MergeFigures::ByName, true, {"A", "A"}, {1}},
        {{"A", "B"}, {"B", "C", "C"}, MergeFigures::ByName, true, {"A", "B", "C"}, {2, 3, 3}},
        {{"A", "B"}, {"B", "C"}, MergeFigures::ByKey, true, {"A", "B"}, {0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<testdata::Fig> f1, f2;
        for (const auto& n : c.figs1) f1.push_back(Point(n, {"1"}));
        for (const auto& n : c.figs2) f2.push_back(Point(n, {"1"}));
        // Both sets hold only the variable "h", so only the figure lists differ between cases.
        VectorData d1 = Make({"h"}, f1), d2 = Make({"h"}, f2);
        MergedStructure s = NewStructure(&d1, &d2, MergePriority::File1, c.mode, c.skipCheck);
        EXPECT_EQ(s.newobjname, c.merged);
        EXPECT_EQ(s.objmap2, c.objmap2);
        // File 1's figures keep their own order: in every case here objmap1 is 1..n.
        std::vector<int> identity;
        for (std::size_t i = 1; i <= c.figs1.size(); ++i) identity.push_back(static_cast<int>(i));
        EXPECT_EQ(s.objmap1, identity);
    }
}

TEST(NewStructureTest, EitherFileAlone) {
    VectorData d = Make({"a"}, {Point("P", {"1"})});
    // A null pointer stands for a file that is not read; the other file alone still yields a
    // structure.
    MergedStructure only1 = NewStructure(&d, nullptr, MergePriority::File1, MergeFigures::ByKey, true);
    EXPECT_EQ(only1.newvalname, V{"a"});
    EXPECT_EQ(only1.newobjname, V{"P"});
    // File 2 alone in key mode: its variables, no figure at all.
    MergedStructure only2 = NewStructure(nullptr, &d, MergePriority::File1, MergeFigures::ByKey, true);
    EXPECT_EQ(only2.newvalname, V{"a"});
    EXPECT_EQ(only2.newobjn(), 0);
}

// The structure built by plain linear searches, the definition that the
// hashed build must match.
MergedStructure LinearStructure(const VectorData& d1, const VectorData& d2, MergePriority pr, MergeFigures fm,
                                bool skip) {
    // Reference build: the same rules as NewStructure, written as plain scans over the growing
    // merged lists.
    MergedStructure s;
    auto anyEqual = [](const V& list, const std::string& n) {
        for (const auto& x : list)
            if (x == n) return true;
        return false;
    };
    // Returns the 1-based position of the first equal entry, or 0 when there is none; the first
    // match is why a name repeated in file 1 takes file 2's variable at its earlier position.
    auto firstEqual = [](const V& list, const std::string& n) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == n) return static_cast<int>(i) + 1;
        return 0;
    };
    // File 1 is copied unchanged with identity maps before any file-2 name is compared, so its own
    // repeated names stay repeated.
    for (int k = 1; k <= d1.valn(); ++k) {
        s.newvalname.push_back(d1.valname(k));
        s.valmap1.push_back(k);
    }
    for (int j = 1; j <= d1.objn(); ++j) {
        s.newobjname.emplace_back(d1.objname(j));
        s.objmap1.push_back(j);
    }
    for (int k = 1; k <= d2.valn(); ++k) {
        std::string n = d2.valname(k);
        if (pr == MergePriority::Separate) {
            while (anyEqual(s.newvalname, n)) n = WithNameSuffix(n);
            s.newvalname.push_back(n);
            s.valmap2.push_back(s.newvaln());
        } else {
            // File1 and File2 priority both share one merged variable here; the priority decides
            // only which value wins in the run.
            int p = firstEqual(s.newvalname, n);
            if (!p) {
                s.newvalname.push_back(n);
                p = s.newvaln();
            }
            s.valmap2.push_back(p);
        }
    }
    for (int j = 1; j <= d2.objn(); ++j) {
        std::string n(d2.objname(j));
        // In key mode file-2 figures never enter the name list; the run matches them by key value
        // instead.
        if (fm == MergeFigures::ByKey) {
            s.objmap2.push_back(0);
        } else if (fm == MergeFigures::ByName) {
            int p = firstEqual(s.newobjname, n);
            if (!p) {
                s.newobjname.push_back(n);
                p = s.newobjn();
            }
            s.objmap2.push_back(p);
        } else {
            // With skip set the name is appended even when it repeats.
            if (!skip)
                while (anyEqual(s.newobjname, n)) n += "i";
            s.newobjname.push_back(n);
            s.objmap2.push_back(s.newobjn());
        }
    }
    return s;
}

TEST(NewStructureTest, HashedBuildMatchesLinearSearch) {
    // A fixed seed keeps every round repeatable.
    std::mt19937 rng(7);
    auto word = [&](int alphabet) {
        // A tiny alphabet makes clashes and suffix chains frequent. Variables draw from all six
        // parts, so names such as "ai" can already look suffixed. Figures draw only from the first
        // four.
        static const char* const parts[] = {"a", "b", "i", "$", "ai", "bi"};
        std::string w;
        // Each word has 1 to 3 parts.
        int len = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < len; ++i) w += parts[rng() % static_cast<unsigned>(alphabet)];
        return w;
    };
    for (int round = 0; round < 200; ++round) {
        auto make = [&](int nv, int nf) {
            V vars;
            for (int i = 0; i < nv; ++i) vars.push_back(word(6));
            std::vector<testdata::Fig> figs;
            for (int i = 0; i < nf; ++i) figs.push_back(Point(word(4), V(vars.size(), "1")));
            return Make(vars, figs);
        };
        // At least one variable and zero to seven figures per file, so empty figure lists are
        // covered too.
        VectorData d1 = make(1 + static_cast<int>(rng() % 6), static_cast<int>(rng() % 8));
        VectorData d2 = make(1 + static_cast<int>(rng() % 6), static_cast<int>(rng() % 8));
        // All 18 combinations of priority, figure mode and skip are run on the same pair of data
        // sets.
        for (auto pr : {MergePriority::File1, MergePriority::File2, MergePriority::Separate})
            for (auto fm : {MergeFigures::ByName, MergeFigures::ByKey, MergeFigures::Separate})
                for (bool skip : {false, true}) {
                    MergedStructure a = NewStructure(&d1, &d2, pr, fm, skip);
                    MergedStructure b = LinearStructure(d1, d2, pr, fm, skip);
                    ASSERT_EQ(a.newvalname, b.newvalname);
                    ASSERT_EQ(a.newobjname, b.newobjname);
                    ASSERT_EQ(a.valmap1, b.valmap1);
                    ASSERT_EQ(a.valmap2, b.valmap2);
                    ASSERT_EQ(a.objmap1, b.objmap1);
                    ASSERT_EQ(a.objmap2, b.objmap2);
                }
    }
}

// ------------------------------------------------------------ run

struct RunFixture {
    VectorData d1, d2;
    MergeRunSettings st;
    // Kept after run so that tests can inspect the structure the run used.
    MergedStructure s;
    MergeRunResult run(bool file1 = true, bool file2 = true) {
        // The structure is built from exactly the data pointers passed to the run below; a
        // structure from other data makes the run stop (see StructureOfOtherDataIsRefused).
        s = NewStructure(file1 ? &d1 : nullptr, file2 ? &d2 : nullptr, st.priority, st.figures, true);
        bool nothing = false;
        // An empty message means the settings passed; nothing is set when there is no merged
        // figure at all.
        std::string m = MergeRunCheck(s, st, nothing);
        EXPECT_TRUE(m.empty()) << m;
        EXPECT_FALSE(nothing);
        return VectorMergeRun(file1 ? &d1 : nullptr, file2 ? &d2 : nullptr, s, st);
    }
};

RunFixture ByNameFixture() {
    RunFixture f;
    // The third argument is each data set's comment, which reappears in the output comment.
    f.d1 = Make({"h"}, {Point("A", {"1"}, 1, 1), Point("B", {"2"}, 2, 2)}, "one");
    f.d2 = Make({"h", "k"}, {Polygon("B", {"5", "7"}, {0, 0, 1, 0, 0, 1}), Point("C", {"6", "8"}, 3, 3)}, "two");
    f.st.figures = MergeFigures::ByName;
    f.st.outputName = "out.csv";
    f.st.name1 = "f1.csv";
    f.st.name2 = "f2.csv";
    return f;
}

// A has no file-2 partner, so its k is "null". B joins in name mode, and file-1 priority keeps its
// h of 2 rather than 5 while k comes from file 2 as 7. C comes only from file 2.
TEST(MergeRunTest, ByNameFileOnePriority) {
    RunFixture f = ByNameFixture();
    MergeRunResult r = f.run();
    ASSERT_EQ(r.status, MergeRunResult::Done);
    EXPECT_EQ(FigureNames(r.out), (V{"A", "B", "C"}));
    EXPECT_EQ(Names(r.out), (V{"h", "k"}));
    EXPECT_EQ(Row(r.out, 1), (V{"1", "null"}));
    EXPECT_EQ(Row(r.out, 2), (V{"2", "7"}));
    EXPECT_EQ(Row(r.out, 3), (V{"6", "8"}));
    // B keeps file 1's geometry, C takes file 2's.
    EXPECT_EQ(r.out.objtype(2), "point");
    // The coordinate read here is 2 for B, taken from file 1's point rather than the polygon, and
    // 3 for C, taken from file 2's point.
    EXPECT_EQ(r.out.nodex(2, 1, 1), 2);
    EXPECT_EQ(r.out.nodex(3, 1, 1), 3);
    // The output comment joins each data set's own comment with its settings name, file 1 first.
    EXPECT_EQ(r.out.comment, "「one f1.csv」 と 「two f2.csv」の統合");
    // The variables are followed by the geometry columns; a single-node point needs only xy1 and
    // xy2.
    EXPECT_EQ(r.out.valnames(), (V{"h", "k", "type$", "name$", "NodeNum", "xy1", "xy2"}));
}

// A value is missing when it is null in any letter case. With fill on, a missing value from the
// preferred file is replaced by the other file's value, unless that value is missing too (null
// with Null stays "null"). Without fill, the preferred file's value is kept even when it is
// missing.
TEST(MergeRunTest, PriorityAndMissingFill) {
    struct Case {
        MergePriority pr;
        bool fill;
        std::string h1, h2;
        std::string want;
    } cases[] = {
        {MergePriority::File1, false, "2", "5", "2"},         {MergePriority::File2, false, "2", "5", "5"},
        {MergePriority::File1, false, "null", "5", "null"},   {MergePriority::File1, true, "null", "5", "5"},
        {MergePriority::File1, true, "NULL", "5", "5"},       {MergePriority::File1, true, "null", "Null", "null"},
        {MergePriority::File2, true, "5", "null", "5"},       {MergePriority::File2, false, "5", "null", "null"},
        {MergePriority::File2, true, "NULL", "null", "null"},
    };
    for (const Case& c : cases) {
        RunFixture f;
        f.d1 = Make({"h"}, {Point("B", {c.h1})});
        f.d2 = Make({"h"}, {Point("B", {c.h2})});
        f.st.figures = MergeFigures::ByName;
        f.st.priority = c.pr;
        f.st.fillMissing = c.fill;
        f.st.outputName = "o";
        MergeRunResult r = f.run();
        ASSERT_EQ(r.status, MergeRunResult::Done);
        EXPECT_EQ(Row(r.out, 1), V{c.want}) << c.h1 << " " << c.h2;
    }
}

// Where value k (0: the geometry) of figure j of the result was taken, as
// "<file> <figure> <name>"; "" for a value taken from neither file.
std::string Where(const MergeRunResult& r, int j, int k) {
    // A figure of 0 means the value came from neither file; this also holds for figure numbers
    // outside the result.
    const FigurePlace at = r.places(j, k);
    return at.figure == 0 ? std::string() : at.file + " " + std::to_string(at.figure) + " " + at.name;
}

// Each value of the result is named where it was taken, so that a value the
// writer refuses is found in its file: by the priority and the fill, past
// the figures and variables deleted; the geometry where it was copied from.
TEST(MergeRunTest, PlacesNameTheFileAndFigureOfEachValue) {
    // B's h in file 1 is "null", so fill and priority decide whether it comes from file 2. The
    // figure numbers in the expected places are positions in the source files, and they stay so
    // after A is deleted: B remains figure 2 of file 1.
    struct Case {
        const char* what;
        MergePriority pr;
        bool fill;
        V deleteFigures, deleteVariables;
        // Result figures B and X (A unless deleted first): h, k and geometry.
        std::vector<V> where;
    } cases[] = {
        {"file 1 first",
         MergePriority::File1,
         false,
         {},
         {},
         {{"ファイル１ 1 A", "", "ファイル１ 1 A"},
          {"ファイル１ 2 B", "ファイル２ 2 B", "ファイル１ 2 B"},
          {"ファイル２ 1 X", "ファイル２ 1 X", "ファイル２ 1 X"}}},
        {"missing value filled from file 2",
         MergePriority::File1,
         true,
         {},
         {},
         {{"ファイル１ 1 A", "", "ファイル１ 1 A"},
          {"ファイル２ 2 B", "ファイル２ 2 B", "ファイル１ 2 B"},
          {"ファイル２ 1 X", "ファイル２ 1 X", "ファイル２ 1 X"}}},
        {"file 2 first",
         MergePriority::File2,
         false,
         {},
         {},
         {{"ファイル１ 1 A", "", "ファイル１ 1 A"},
          {"ファイル２ 2 B", "ファイル２ 2 B", "ファイル１ 2 B"},
          {"ファイル２ 1 X", "ファイル２ 1 X", "ファイル２ 1 X"}}},
        {"A and h deleted",
         MergePriority::File1,
         false,
         {"A"},
         {"h"},
         {{"ファイル２ 2 B", "ファイル１ 2 B"}, {"ファイル２ 1 X", "ファイル２ 1 X"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunFixture f;
        f.d1 = Make({"h"}, {Point("A", {"1"}), Point("B", {"null"})});
        f.d2 = Make({"h", "k"}, {Point("X", {"5", "7"}), Point("B", {"6", "8"})});
        f.st.figures = MergeFigures::ByName;
        f.st.priority = c.pr;
        f.st.fillMissing = c.fill;
        f.st.deleteFigures = c.deleteFigures;
        f.st.deleteVariables = c.deleteVariables;
        f.st.outputName = "o";
        MergeRunResult r = f.run();
        ASSERT_EQ(r.status, MergeRunResult::Done);
        ASSERT_EQ(static_cast<std::size_t>(r.out.objn()), c.where.size());
        for (int j = 1; j <= r.out.objn(); ++j) {
            const V& want = c.where[static_cast<std::size_t>(j - 1)];
            // One expected place per result variable, then the geometry as the last entry.
            ASSERT_EQ(static_cast<std::size_t>(r.out.valn()) + 1, want.size());
            for (int k = 1; k <= r.out.valn(); ++k)
                EXPECT_EQ(Where(r, j, k), want[static_cast<std::size_t>(k - 1)]) << j << " " << k;
            EXPECT_EQ(Where(r, j, 0), want.back()) << j;
        }
        // Figure 0 and one past the last figure are out of range and give no place.
        EXPECT_EQ(Where(r, 0, 1), "");
        EXPECT_EQ(Where(r, r.out.objn() + 1, 1), "");
    }
}

// Separate variables rename file 2's h to hi. B then shows both its h values, 2 and 5. A has null
// for hi and k, which exist only in file 2.
TEST(MergeRunTest, SeparateVariablesKeepBothValues) {
    RunFixture f = ByNameFixture();
    f.st.priority = MergePriority::Separate;
    MergeRunResult r = f.run();
    ASSERT_EQ(r.status, MergeRunResult::Done);
    EXPECT_EQ(Names(r.out), (V{"h", "hi", "k"}));
    EXPECT_EQ(Row(r.out, 2), (V{"2", "5", "7"}));
    EXPECT_EQ(Row(r.out, 1), (V{"1", "null", "null"}));
}

// Both file-2 figures named A join the single merged A, and the later one's value overwrites the
// earlier.
TEST(MergeRunTest, SeveralFigureTwoRowsOfOneNameTheLastWins) {
    RunFixture f;
    f.d1 = Make({"h"}, {Point("A", {"1"})});
    f.d2 = Make({"k"}, {Point("A", {"first"}), Point("A", {"second"})});
    f.st.figures = MergeFigures::ByName;
    f.st.outputName = "o";
    MergeRunResult r = f.run();
    EXPECT_EQ(Row(r.out, 1), (V{"1", "second"}));
}

// Key mode keeps only file 1's figures, and the shared key name gives one merged id variable. P2
// (id 2) matches r1 and r2 and takes b from the later row. P1 matches nothing and gets null. r3
// matches no file-1 figure and is not added.
TEST(MergeRunTest, KeyJoinTakesTheLastMatchingRow) {
    RunFixture f;
    f.d1 = Make({"id", "h"}, {Point("P1", {"1", "10"}), Point("P2", {"2", "20"})});
    f.d2 = Make({"id", "k"}, {Point("r1", {"2", "a"}), Point("r2", {"2", "b"}), Point("r3", {"3", "c"})});
    f.st.figures = MergeFigures::ByKey;
    f.st.keyName = "id";
    f.st.outputName = "o";
    MergeRunResult r = f.run();
    ASSERT_EQ(r.status, MergeRunResult::Done);
    EXPECT_EQ(FigureNames(r.out), (V{"P1", "P2"}));
    EXPECT_EQ(Names(r.out), (V{"id", "h", "k"}));
    EXPECT_EQ(Row(r.out, 1), (V{"1", "10", "null"}));
    EXPECT_EQ(Row(r.out, 2), (V{"2", "20", "b"}));
}

// Keys are compared as text: "1" does not match "1.0", while two "null" keys match each other.
TEST(MergeRunTest, KeyJoinComparesExactText) {
    RunFixture f;
    f.d1 = Make({"id"}, {Point("P1", {"1"}), Point("P2", {"null"})});
    f.d2 = Make({"id", "k"}, {Point("r1", {"1.0", "a"}), Point("r2", {"null", "b"})});
    f.st.figures = MergeFigures::ByKey;
    f.st.keyName = "id";
    f.st.outputName = "o";
    MergeRunResult r = f.run();
    EXPECT_EQ(Row(r.out, 1), (V{"1", "null"}));
    EXPECT_EQ(Row(r.out, 2), (V{"null", "b"}));
}

// File 1 is checked first: with key id, only file 1 lacks it. With key h, only file 2 lacks it,
// which is also reported when file 2 is not read at all.
TEST(MergeRunTest, KeyVariableMissing) {
    RunFixture f;
    f.d1 = Make({"h"}, {Point("P1", {"1"})});
    f.d2 = Make({"id"}, {Point("r1", {"1"})});
    f.st.figures = MergeFigures::ByKey;
    f.st.keyName = "id";
    f.st.outputName = "o";
    MergeRunResult r = f.run();
    EXPECT_EQ(r.status, MergeRunResult::Stopped);
    EXPECT_EQ(r.message, "ファイル１にキー変数がありません");
    f.st.keyName = "h";
    r = f.run();
    EXPECT_EQ(r.message, "ファイル２にキー変数がありません");
    // File 2 absent: its key cannot be found either.
    r = f.run(true, false);
    EXPECT_EQ(r.message, "ファイル２にキー変数がありません");
}

// The delete list matches by name, so both figures named A go.
TEST(MergeRunTest, FigureDeleteListDropsEveryFigureOfThatName) {
    RunFixture f;
    f.d1 = Make({"h"}, {Point("A", {"1"}), Point("B", {"2"}), Point("A", {"3"})});
    f.st.outputName = "o";
    f.st.deleteFigures = {"A"};
    MergeRunResult r = f.run(true, false);
    EXPECT_EQ(FigureNames(r.out), V{"B"});
}

// The rectangle is 0..100 on both axes. A polygon enclosing it, a point on its border at x 100 and
// a polygon crossing its corner are all kept; only the point at x 150 is dropped.
TEST(MergeRunTest, RangeKeepsWhatTouchesTheRectangle) {
    RunFixture f;
    f.d1 = Make({"h"}, {Polygon("around", {"1"}, {-10, -10, 110, -10, 110, 110, -10, 110}),
                        Point("outside", {"2"}, 150, 50), Point("inside", {"3"}, 50, 50), Point("edge", {"4"}, 100, 50),
                        Polygon("crossing", {"5"}, {90, 90, 120, 90, 120, 120})});
    f.st.outputName = "o";
    f.st.useRange = true;
    f.st.x1 = "0";
    f.st.x2 = "100";
    f.st.y1 = "0";
    f.st.y2 = "100";
    MergeRunResult r = f.run(true, false);
    ASSERT_EQ(r.status, MergeRunResult::Done);
    EXPECT_EQ(FigureNames(r.out), (V{"around", "inside", "edge", "crossing"}));
}

// The range bounds are text boxes. Being empty, being a non-number, and having equal bounds on
// either axis each give their own message. Bounds given largest first pass the check.
TEST(MergeRunTest, RangeChecks) {
    struct Case {
        std::string x1, x2, y1, y2, message;
    } cases[] = {
        {"0", "", "0", "1", "座標範囲を指定してください"},
        {"0", "a", "0", "1", "座標範囲は半角の数値で指定してください"},
        {"5", "5", "0", "1", "座標範囲の最小値と最大値が同じです"},
        {"0", "1", "2", "2", "座標範囲の最小値と最大値が同じです"},
        {"1", "0", "1", "0", ""},
    };
    // The check reads only the merged name lists, so a structure filled by hand is enough.
    MergedStructure s;
    s.newvalname = {"h"};
    s.newobjname = {"P"};
    for (const Case& c : cases) {
        MergeRunSettings st;
        st.outputName = "o";
        st.useRange = true;
        st.x1 = c.x1;
        st.x2 = c.x2;
        st.y1 = c.y1;
        st.y2 = c.y2;
        bool nothing = false;
        EXPECT_EQ(MergeRunCheck(s, st, nothing), c.message);
    }
}

// Each step clears one problem so that the next check in order shows: output name, range, key name
// in key mode, condition selector, upper bound text.
TEST(MergeRunTest, ChecksInOrder) {
    MergedStructure s;
    s.newvalname = {"h"};
    s.newobjname = {"P"};
    bool nothing = false;
    MergeRunSettings st;
    st.useRange = true;
    st.figures = MergeFigures::ByKey;
    // A bound other than All makes the condition active, so its selector and value checks run.
    st.condition.upper = ConditionBound::Less;
    EXPECT_EQ(MergeRunCheck(s, st, nothing), "書き出すファイル名がありません");
    st.outputName = "o";
    EXPECT_EQ(MergeRunCheck(s, st, nothing), "座標範囲を指定してください");
    st.useRange = false;
    EXPECT_EQ(MergeRunCheck(s, st, nothing), "マージのキー変数を指定してください");
    st.keyName = "id";
    EXPECT_EQ(MergeRunCheck(s, st, nothing), "選択変数がリストにありません");
    st.condition.selector = "h";
    EXPECT_EQ(MergeRunCheck(s, st, nothing), "上限値を指定してください");
    st.condition.t1 = "3";
    EXPECT_EQ(MergeRunCheck(s, st, nothing), "");
    // Nothing merged: the run ends without a message whatever the boxes hold.
    s.newobjname.clear();
    st.outputName.clear();
    EXPECT_EQ(MergeRunCheck(s, st, nothing), "");
    EXPECT_TRUE(nothing);
}

// The values are 4, 10, 11 and null. The upper bound Less 5 keeps a, and the lower bound Less 10
// keeps values above 10, which is c, joined by Or. b at 10 fails both strict bounds. The missing m
// is kept only with missingTrue or when a bound is All under Or.
TEST(MergeRunTest, ConditionSelectsFigures) {
    struct Case {
        ConditionBound upper, lower;
        ConditionJoin join;
        bool missingTrue;
        std::string t1, t2;
        V kept;
    } cases[] = {
        {ConditionBound::LessEqual, ConditionBound::All, ConditionJoin::And, false, "10", "", {"a", "b"}},
        {ConditionBound::LessEqual, ConditionBound::All, ConditionJoin::And, true, "10", "", {"a", "b", "m"}},
        {ConditionBound::Less, ConditionBound::Less, ConditionJoin::Or, false, "5", "10", {"a", "c"}},
        {ConditionBound::All, ConditionBound::Less, ConditionJoin::Or, false, "", "", {"a", "b", "c", "m"}},
    };
    for (const Case& c : cases) {
        RunFixture f;
        // The selector name ends in "$", yet its values are still compared as numbers.
        f.d1 = Make({"s$"}, {Point("a", {"4"}), Point("b", {"10"}), Point("c", {"11"}), Point("m", {"null"})});
        f.st.outputName = "o";
        f.st.condition.selector = "s$";
        f.st.condition.upper = c.upper;
        f.st.condition.lower = c.lower;
        f.st.condition.join = c.join;
        f.st.condition.missingTrue = c.missingTrue;
        f.st.condition.t1 = c.t1;
        f.st.condition.t2 = c.t2;
        MergeRunResult r = f.run(true, false);
        ASSERT_EQ(r.status, MergeRunResult::Done);
        EXPECT_EQ(FigureNames(r.out), c.kept);
    }
}

// A non-numeric selector value stops the run, and the message ends with that value.
TEST(MergeRunTest, ConditionOnATextStopsTheRun) {
    RunFixture f;
    f.d1 = Make({"s"}, {Point("a", {"4"}), Point("b", {"oak"})});
    f.st.outputName = "o";
    f.st.condition.selector = "s";
    f.st.condition.upper = ConditionBound::Less;
    f.st.condition.t1 = "5";
    MergeRunResult r = f.run(true, false);
    EXPECT_EQ(r.status, MergeRunResult::Stopped);
    EXPECT_EQ(r.message, "選択変数に数値でない値があります：oak");
    // A figure already dropped by the delete list is not tested.
    f.st.deleteFigures = {"b"};
    r = f.run(true, false);
    EXPECT_EQ(r.status, MergeRunResult::Done);
}

TEST(MergeRunTest, EveryFigureDropped) {
    RunFixture f;
    f.d1 = Make({"h"}, {Point("A", {"1"})});
    f.st.outputName = "o";
    f.st.deleteFigures = {"A"};
    MergeRunResult r = f.run(true, false);
    // Dropping every figure ends with NoneKept and its own message rather than with an empty
    // output.
    EXPECT_EQ(r.status, MergeRunResult::NoneKept);
    EXPECT_EQ(r.message, "すべての図形が削除対象になっています．処理は中止します");
}

// The step words in the order the label shows them, each once however many
// percentages it goes through; the last text of each step is its 100%.
std::vector<std::string> StepWords(const std::vector<std::string>& seen, std::vector<std::string>* last = nullptr) {
    // The step word is the text before the first space. Consecutive texts with the same word
    // collapse into one entry, and last keeps the final text of each. For example "X 50%", "X
    // 100%", "Y 100%" give {X, Y} and last {"X 100%", "Y 100%"}.
    std::vector<std::string> words;
    for (const std::string& t : seen) {
        // With no space, find returns npos and the whole text is the word.
        const std::string w = t.substr(0, t.find(' '));
        if (words.empty() || words.back() != w) {
            words.push_back(w);
            if (last) last->push_back(t);
        } else if (last) {
            last->back() = t;
        }
    }
    return words;
}

TEST(MergeRunTest, ProgressGoesThroughTheStepsInOrder) {
    struct Case {
        MergeFigures figures;
        bool range, condition;
        V want;
    } cases[] = {
        {MergeFigures::ByName,
         false,
         false,
         {"調査中0", "調査中1", "調査中2", "変数2", "変数1", "変数3", "図形", "削除中１", "削除中２", "調査中3",
          "変数削除"}},
        {MergeFigures::ByName,
         true,
         true,
         {"調査中0", "調査中1", "調査中2", "変数2", "変数1", "変数3", "図形", "削除調査", "変数調査", "削除中１",
          "削除中２", "調査中3", "変数削除"}},
        // Key mode leaves file 2's figures out of the measuring and the layer.
        {MergeFigures::ByKey,
         false,
         false,
         {"調査中0", "調査中1", "変数1", "変数3", "図形", "削除中１", "削除中２", "調査中3", "変数削除"}},
    };
    for (const Case& c : cases) {
        RunFixture f = ByNameFixture();
        f.st.figures = c.figures;
        f.st.keyName = "h";
        f.st.useRange = c.range;
        // Bounds of -100..100 and a condition of h <= 10 cover every fixture figure, so the run
        // stays Done and only the extra steps differ.
        f.st.x1 = f.st.y1 = "-100";
        f.st.x2 = f.st.y2 = "100";
        if (c.condition) {
            f.st.condition.selector = "h";
            f.st.condition.upper = ConditionBound::LessEqual;
            f.st.condition.t1 = "10";
        }
        // The structure is built here directly because the progress callback must be passed to the
        // run itself.
        f.s = NewStructure(&f.d1, &f.d2, f.st.priority, f.st.figures, true);
        std::vector<std::string> seen;
        Feedback p([&](const std::string& t) { seen.push_back(t); });
        bool nothing = false;
        ASSERT_EQ(MergeRunCheck(f.s, f.st, nothing), "");
        ASSERT_EQ(VectorMergeRun(&f.d1, &f.d2, f.s, f.st, p).status, MergeRunResult::Done);
        std::vector<std::string> last;
        EXPECT_EQ(StepWords(seen, &last), c.want);
        // The substring starts at the space, so the comparison includes it.
        for (const std::string& t : last) EXPECT_EQ(t.substr(t.find(' ')), " 100%") << t;
    }
}

// Variable progress is reported per file-2 variable, with two variables giving 50% then 100%.
// Figure progress then reports one 100% for the single file-2 figure in every mode, key mode
// included.
TEST(NewStructureTest, ProgressOverFileTwo) {
    VectorData d1 = Make({"a"}, {Point("P", {"1"})});
    VectorData d2 = Make({"b", "c"}, {Point("Q", {"1", "2"})});
    std::vector<std::string> seen;
    Feedback p([&](const std::string& t) { seen.push_back(t); });
    for (MergeFigures mode : {MergeFigures::Separate, MergeFigures::ByName, MergeFigures::ByKey}) {
        seen.clear();
        NewStructure(&d1, &d2, MergePriority::File1, mode, true, p);
        EXPECT_EQ(seen, (V{"変数名チェック 50%", "変数名チェック 100%", "図形名チェック 100%"}));
    }
}

TEST(MergeRunTest, HeaderFollowsTheLongestKeptFigure) {
    RunFixture f;
    // The four-node polygon needs xy1..xy8; the header width follows the kept figure with the most
    // nodes.
    f.d1 = Make({"h"}, {Polygon("Q", {"1"}, {0, 0, 1, 0, 1, 1, 0, 1}), Point("P", {"2"})});
    f.st.outputName = "o";
    MergeRunResult r = f.run(true, false);
    EXPECT_EQ(r.out.valnames(),
              (V{"h", "type$", "name$", "NodeNum", "xy1", "xy2", "xy3", "xy4", "xy5", "xy6", "xy7", "xy8"}));
    // Without the polygon the header shrinks to a point's.
    f.st.deleteFigures = {"Q"};
    r = f.run(true, false);
    EXPECT_EQ(r.out.valnames(), (V{"h", "type$", "name$", "NodeNum", "xy1", "xy2"}));
}

TEST(MergeRunTest, DeletionAndRenamesUseTheMergedNames) {
    RunFixture f = ByNameFixture();
    f.s = NewStructure(&f.d1, &f.d2, f.st.priority, f.st.figures, true);
    // The merged variables are {h,k}, so index 1 is k. Deletions and the selector refer to the
    // renamed merged name.
    f.s.newvalname[1] = "kk";  // renamed k
    f.st.deleteVariables = {"kk"};
    f.st.condition.selector = "kk";  // the selector may be deleted: it still selects
    // Only B has k equal to 7; A's k is null and C's is 8.
    f.st.condition.upper = ConditionBound::Equal;
    f.st.condition.t1 = "7";
    bool nothing = false;
    ASSERT_EQ(MergeRunCheck(f.s, f.st, nothing), "");
    MergeRunResult r = VectorMergeRun(&f.d1, &f.d2, f.s, f.st);
    ASSERT_EQ(r.status, MergeRunResult::Done);
    EXPECT_EQ(Names(r.out), V{"h"});
    EXPECT_EQ(FigureNames(r.out), V{"B"});
    // The structure is left as it was: a second run gives the same result.
    MergeRunResult again = VectorMergeRun(&f.d1, &f.d2, f.s, f.st);
    EXPECT_EQ(FigureNames(again.out), V{"B"});
    // The run does not modify the structure it is given: it still holds all three merged figures
    // after two runs.
    EXPECT_EQ(f.s.newobjn(), 3);
}

TEST(MergeRunTest, StructureOfOtherDataIsRefused) {
    RunFixture f = ByNameFixture();
    // The structure is built without file 2, but the run receives file 2.
    f.s = NewStructure(&f.d1, nullptr, f.st.priority, f.st.figures, true);
    MergeRunResult r = VectorMergeRun(&f.d1, &f.d2, f.s, f.st);
    EXPECT_EQ(r.status, MergeRunResult::Stopped);
}

// The key join and name matching against the plain linear searches on random
// data: same figures, same values.
TEST(MergeRunTest, HashedJoinMatchesLinearSearch) {
    // Five figure names and six key values make repeated names and keys common. File 2 may have no
    // figures at all.
    std::mt19937 rng(11);
    for (int round = 0; round < 100; ++round) {
        std::vector<testdata::Fig> a, b;
        const int na = 1 + static_cast<int>(rng() % 12), nb = static_cast<int>(rng() % 12);
        for (int i = 0; i < na; ++i)
            a.push_back(Point("F" + std::to_string(rng() % 5), {std::to_string(rng() % 6), std::to_string(i)}));
        for (int i = 0; i < nb; ++i)
            b.push_back(Point("F" + std::to_string(rng() % 5), {std::to_string(rng() % 6), "v" + std::to_string(i)}));
        VectorData d1 = Make({"id", "h"}, a), d2 = Make({"id", "k"}, b);

        MergeRunSettings st;
        st.outputName = "o";
        st.figures = MergeFigures::ByKey;
        st.keyName = "id";
        MergedStructure s = NewStructure(&d1, &d2, st.priority, st.figures, true);
        MergeRunResult r = VectorMergeRun(&d1, &d2, s, st);
        ASSERT_EQ(r.status, MergeRunResult::Done);
        // Reference for key mode: the last file-2 row with the same id text gives k, which is
        // column 3 of the merged id, h, k.
        for (int i = 1; i <= d1.objn(); ++i) {
            int h = 0;
            for (int j = 1; j <= d2.objn(); ++j)
                if (d2.val(j, 1) == d1.val(i, 1)) h = j;
            EXPECT_EQ(std::string(r.out.val(i, 3)), h ? std::string(d2.val(h, 2)) : "null");
        }

        st.figures = MergeFigures::ByName;
        st.priority = MergePriority::File2;
        s = NewStructure(&d1, &d2, st.priority, st.figures, true);
        r = VectorMergeRun(&d1, &d2, s, st);
        ASSERT_EQ(r.status, MergeRunResult::Done);
        // Every merged figure: the last file-2 figure that joined it gives k.
        for (int m = 1; m <= r.out.objn(); ++m) {
            int last = 0;
            for (int j = 1; j <= d2.objn(); ++j)
                if (s.objmap2[static_cast<std::size_t>(j - 1)] == m) last = j;
            EXPECT_EQ(std::string(r.out.val(m, 3)), last ? std::string(d2.val(last, 2)) : "null");
        }
    }
}

}  // namespace
}  // namespace tv
