/*
 * Tests for resampling. ResampleDraw fills ResampleDraws with, for each figure and repetition, how
 * often the figure was drawn. It draws by bootstrap, by probability or by split, either per figure
 * or per key group. ResampleWrite then writes either one file with a count variable per repetition
 * or one file per repetition. Refusals come back as messages from ResampleDraw and as a RunStatus
 * from ResampleWrite.
 */
#include "stats/resample.h"

#include <gtest/gtest.h>

#include <numeric>

#include "core/vector_file.h"
#include "file_fixture.h"
#include "merge_fixtures.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using testdata::Make;
using testdata::Point;

// n point figures f1 to fn in a layer named sites: a = 10 i, key$ and num both taken from keys
// (otherwise "k" and "0"), and coordinates (i, -i).
VectorData Figures(int n, const std::vector<std::string>& keys = {}) {
    std::vector<testdata::Fig> figs;
    for (int i = 1; i <= n; ++i)
        figs.push_back(
            Point("f" + std::to_string(i),
                  {std::to_string(i * 10), keys.empty() ? "k" : keys[i - 1], keys.empty() ? "0" : keys[i - 1]}, i, -i));
    return Make({"a", "key$", "num"}, figs, "sites");
}

ResampleSettings Settings(ResampleScheme scheme, std::string rate = "50", std::string reps = "1") {
    ResampleSettings s;
    s.scheme = scheme;
    s.rate = std::move(rate);
    s.repetitions = std::move(reps);
    return s;
}

// Repetition k's counts for figures 1 to figures, with both indexes starting at 1.
std::vector<int> DrawColumn(const ResampleDraws& d, int k) {
    std::vector<int> out;
    for (int f = 1; f <= d.figures; ++f) out.push_back(d.count(f, k));
    return out;
}

TEST(Resample, ScriptedSchemesOverFigures) {
    struct Case {
        ResampleScheme scheme;
        std::string rate;
        std::vector<double> draws;
        std::vector<int> counts;
    };
    const Case cases[] = {
        // Units Int(4r + 1): 1, 1, 3, 4.
        {ResampleScheme::Bootstrap, "", {.1, .1, .6, .999}, {2, 0, 1, 1}},
        // r <= .5 is chosen.
        {ResampleScheme::Probability, "50", {.5, .51, .2, .9}, {1, 0, 1, 0}},
        {ResampleScheme::Probability, "100", {.999, .5, .2, .9}, {1, 1, 1, 1}},
        // Two of four: the largest key, then the first of two equal ones.
        {ResampleScheme::Split, "50", {.3, .9, .3, .1}, {1, 1, 0, 0}},
        {ResampleScheme::Split, "100", {.3, .9, .3, .1}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        VectorData d = Figures(4);
        UniformSource u(c.draws);
        ResampleDraws out;
        // Rate "1" repetitions means only column 1 is filled.
        ASSERT_EQ(ResampleDraw(d, Settings(c.scheme, c.rate), u, out), "");
        EXPECT_EQ(DrawColumn(out, 1), c.counts);
    }
}

TEST(Resample, CountsOfTheSchemes) {
    SeedRandom(21);
    VectorData d = Figures(10);
    UniformSource u;
    ResampleDraws out;
    ASSERT_EQ(ResampleDraw(d, Settings(ResampleScheme::Bootstrap, "", "20"), u, out), "");
    for (int k = 1; k <= 20; ++k) {
        auto c = DrawColumn(out, k);
        // A bootstrap repetition draws as many units as there are figures, so each column sums to
        // 10.
        EXPECT_EQ(std::accumulate(c.begin(), c.end(), 0), 10);
    }
    // Split takes the rate's share of 10, with halves rounded to even: 25 % gives 2.5 and so 2, 35
    // % gives 3.5 and so 4.
    for (auto [rate, taken] : {std::pair{"50", 5}, {"25", 2}, {"35", 4}, {"0", 0}}) {
        ASSERT_EQ(ResampleDraw(d, Settings(ResampleScheme::Split, rate, "5"), u, out), "");
        for (int k = 1; k <= 5; ++k) {
            auto c = DrawColumn(out, k);
            EXPECT_EQ(std::accumulate(c.begin(), c.end(), 0), taken) << rate;
        }
    }
    SeedRandom(0, false);
}

TEST(Resample, KeyGroups) {
    // Text keys in first-appearance order: A, B, C; both A figures alike.
    VectorData d = Figures(4, {"A", "B", "A", "C"});
    ResampleSettings s = Settings(ResampleScheme::Bootstrap);
    s.byKey = true;
    s.key = "key$";
    UniformSource u({.1, .1, .9});  // groups 1, 1, 3
    ResampleDraws out;
    ASSERT_EQ(ResampleDraw(d, s, u, out), "");
    EXPECT_EQ(out.groups, 3);
    // Group 1 is A, so both A figures f1 and f3 get 2; group 3 is C, so f4 gets 1.
    EXPECT_EQ(DrawColumn(out, 1), (std::vector<int>{2, 0, 2, 1}));

    // Numeric keys by value, texts that are not numbers after them as they came.
    d = Figures(5, {"30", "x", "10", "20", "null"});
    s.key = "num";
    UniformSource v({.0, .0, .0, .0, .99});  // group 1 (10) four times, group 5 (null) once
    ASSERT_EQ(ResampleDraw(d, s, v, out), "");
    EXPECT_EQ(out.groups, 5);
    // The groups are 10 (f3), 20 (f4), 30 (f1), x (f2) and null (f5); "null" in num is grouped as
    // a text after x.
    EXPECT_EQ(DrawColumn(out, 1), (std::vector<int>{0, 0, 4, 0, 1}));
    UniformSource w({.0, .0, .0, .0, .7});  // group 4 is x
    ASSERT_EQ(ResampleDraw(d, s, w, out), "");
    EXPECT_EQ(DrawColumn(out, 1), (std::vector<int>{0, 1, 4, 0, 0}));
}

TEST(Resample, Refusals) {
    struct Case {
        ResampleScheme scheme;
        std::string rate, reps, key;
        std::string message;
    };
    const Case cases[] = {
        {ResampleScheme::Bootstrap, "x", "0", "", "くりかえし回数は１以上の半角の整数で指定してください"},
        {ResampleScheme::Bootstrap, "x", "abc", "", "くりかえし回数は１以上の半角の整数で指定してください"},
        {ResampleScheme::Probability, "x", "3", "", "確率・比率は半角の数値で指定してください"},
        {ResampleScheme::Split, "150", "3", "", "比率は０～１００％の範囲で指定してください"},
        {ResampleScheme::Bootstrap, "x", "3", "nokey", "変数名が正しくありません"},
    };
    for (const Case& c : cases) {
        ResampleSettings s = Settings(c.scheme, c.rate, c.reps);
        s.byKey = !c.key.empty();
        s.key = c.key;
        UniformSource u({.5});
        ResampleDraws out;
        EXPECT_EQ(ResampleDraw(Figures(3), s, u, out), c.message);
    }
}

class ResampleFiles : public testing::FileTest {};

TEST_F(ResampleFiles, OneFileWithCountVariables) {
    VectorData d = Figures(3);
    // f2's key$ becomes "null", which the file keeps as text.
    d.setVal(2, 2, "null");
    ResampleSettings s = Settings(ResampleScheme::Bootstrap, "", "2");
    s.folder = ".";
    s.name = "out.csv";
    // Repetition 1 takes f1, f1, f3 (Int(3 r) + 1 for 0.1, 0.1, 0.9); repetition 2 takes f2 three
    // times. These give the itr1 and itr2 columns.
    UniformSource u({.1, .1, .9, .5, .5, .5});
    ResampleDraws draws;
    ASSERT_EQ(ResampleDraw(d, s, u, draws), "");
    ASSERT_TRUE(ResampleWrite(d, s, draws));
    EXPECT_EQ(ReadUtf8("out.csv"),
              "vector\r\nsites\r\na,key$,num,itr1,itr2,type$,name$,nodenum$,xy4,xy5,\r\n"
              "10,k,0, 2, 0,point,f1, 1 , 1 ,-1 ,\r\n"
              "20,null,0, 0, 3,point,f2, 1 , 2 ,-2 ,\r\n"
              "30,k,0, 1, 0,point,f3, 1 , 3 ,-3 ,\r\n");
}

TEST_F(ResampleFiles, FilePerRepetition) {
    VectorData d = Figures(3);
    ResampleSettings s = Settings(ResampleScheme::Split, "34", "2");
    s.perRepetition = true;
    s.folder = ".";
    s.name = "s.csv";
    // m = 1: repetition 1 takes f2, repetition 2 f3.
    UniformSource u({.1, .9, .2, .1, .2, .3});
    ResampleDraws draws;
    ASSERT_EQ(ResampleDraw(d, s, u, draws), "");
    std::vector<std::string> seen;
    ASSERT_TRUE(ResampleWrite(d, s, draws, Feedback([&](const std::string& t) { seen.push_back(t); })));
    // One feedback text is sent for each repetition file.
    EXPECT_EQ(seen, (std::vector<std::string>{" 1回", " 2回"}));
    const std::string head = "vector\r\nsites ＜再サンプリング＞\r\na,key$,num,type$,name$,NodeNum, xy1, xy2\r\n";
    EXPECT_EQ(ReadUtf8("1_s.csv"), head + "20,k,0,point,f2, 1 , 2 ,-2 ,\r\n");
    // test1_s.csv holds the figures repetition 1 did not take, f1 and f3.
    EXPECT_EQ(ReadUtf8("test1_s.csv"), head + "10,k,0,point,f1, 1 , 1 ,-1 ,\r\n30,k,0,point,f3, 1 , 3 ,-3 ,\r\n");
    EXPECT_EQ(ReadUtf8("2_s.csv"), head + "30,k,0,point,f3, 1 , 3 ,-3 ,\r\n");

    // Nothing chosen: three lines. Plain tables: values and the name.
    s = Settings(ResampleScheme::Probability, "50", "1");
    s.perRepetition = true;
    s.folder = ".";
    s.name = "p.csv";
    UniformSource none({.9});
    ASSERT_EQ(ResampleDraw(d, s, none, draws), "");
    ASSERT_TRUE(ResampleWrite(d, s, draws));
    // With no figure chosen, the file has only its three header lines.
    EXPECT_EQ(ReadUtf8("1_p.csv"), "vector\r\nsites ＜再サンプリング＞\r\na,key$,num,type$,name$,NodeNum\r\n");
    s.plainTables = true;
    UniformSource all({.1});
    ASSERT_EQ(ResampleDraw(d, s, all, draws), "");
    ASSERT_TRUE(ResampleWrite(d, s, draws));
    // Plain tables drop the vector header and the geometry, leaving the values and the name.
    EXPECT_EQ(ReadUtf8("1_p.csv"), "a,key$,num,name$\r\n10,k,0,f1\r\n20,k,0,f2\r\n30,k,0,f3\r\n");
}

// A numeric value that stands for no finite number is refused before any
// file of the run is written, in either form; a text variable's is kept.
TEST_F(ResampleFiles, NumbersThatAreNotFiniteWriteNoFile) {
    VectorData d = Figures(3);
    // f3's num becomes -inf and f1's key$ becomes nan; only the numeric variable is refused, which
    // is why the message names f3.
    d.setVal(3, 3, "-inf");
    d.setVal(1, 2, "nan");
    for (bool perRepetition : {true, false}) {
        ResampleSettings s = Settings(ResampleScheme::Bootstrap, "", "2");
        s.perRepetition = perRepetition;
        s.folder = ".";
        s.name = "r.csv";
        UniformSource u({.1, .1, .9, .5, .5, .5});
        ResampleDraws draws;
        ASSERT_EQ(ResampleDraw(d, s, u, draws), "");
        const RunStatus st = ResampleWrite(d, s, draws);
        EXPECT_FALSE(st) << perRepetition;
        EXPECT_EQ(
            st.message,
            "図形 3（f3）のnumが数値になりません：-inf　値を直すか，文字として残すには変数名の末尾を $ にしてください．ファイルは書き出していません")
            << perRepetition;
        // Neither the single file nor any repetition file may exist after the refusal.
        for (const char* f : {"r.csv", "1_r.csv", "2_r.csv"}) EXPECT_FALSE(Exists(f)) << perRepetition << f;
    }
}

// A stop asked while the files per repetition are written (the window
// closed) ends the run before the next file; the files written stay.
TEST_F(ResampleFiles, StopBetweenTheFilesPerRepetition) {
    VectorData d = Figures(3);
    ResampleSettings s = Settings(ResampleScheme::Bootstrap, "", "10");
    s.perRepetition = true;
    s.folder = ".";
    s.name = "b.csv";
    UniformSource u({.1, .5, .9});
    ResampleDraws draws;
    ASSERT_EQ(ResampleDraw(d, s, u, draws), "");
    // A stop after three feedback calls leaves files 1 and 2 written; the run reports failure with
    // an empty message.
    testing::StoppingFeedback stop(3);
    const RunStatus r = ResampleWrite(d, s, draws, stop.feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "");
    EXPECT_TRUE(stop.told());
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(Exists(std::to_string(k) + "_b.csv"), k <= 2) << k;
}

}  // namespace
}  // namespace tv
