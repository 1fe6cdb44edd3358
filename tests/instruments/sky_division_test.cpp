// The equal-area division of the sky, the glovedv run that writes it and the
// directions the photograph window samples.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "core/file_common.h"
#include "core/read_file.h"
#include "core/vector_data.h"
#include "instruments/glovedv.h"
#include "instruments/sky_division.h"
#include "kit/log_list.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

// Collects the cellsInRing value from the first cell of each ring, in the order DivideSky returns
// them, so the test below reads the rings from the horizon band up to the zenith cap.
std::vector<int> RingSizes(const std::vector<SkyCell>& cells) {
    std::vector<int> sizes;
    for (const SkyCell& c : cells) {
        if (c.cell == 1) sizes.push_back(c.cellsInRing);
    }
    return sizes;
}

TEST(SkyDivision, DefaultsGiveFiveRingsOfEqualArea) {
    // Fifty cells on a unit hemisphere, so each cell covers 2π/50 ≈ .125664 and the five ring
    // counts add to 50.
    const std::vector<SkyCell> cells = DivideSky(50, 1, kGlovedvPi);
    ASSERT_EQ(cells.size(), 50u);
    EXPECT_EQ(RingSizes(cells), (std::vector<int>{17, 15, 11, 6, 1}));
    const SkyCell& first = cells.front();
    EXPECT_NEAR(first.zc, 80.0616, 5e-5);
    // The first ring has 17 cells, each 360/17 ≈ 21.1765 degrees wide, so the first centre sits at
    // half that, 10.5882.
    EXPECT_NEAR(first.ac, 10.5882, 5e-5);
    EXPECT_NEAR(first.area, .125664, 5e-7);
    EXPECT_DOUBLE_EQ(first.aw, 0);
    // A band from the horizon to elevation eu covers 2π·sin(eu), so seventeen cells give sin(eu) =
    // 17/50 = .34 and eu ≈ 19.8769. The centre zenith angle 80.0616 lies halfway up the band, at
    // 90 − 19.8769/2.
    EXPECT_NEAR(first.eu, 19.8769, 5e-5);
    EXPECT_NEAR(first.el, 0, 1e-12);
    EXPECT_NEAR(first.ae, 21.1765, 5e-5);
    const SkyCell& last = cells.back();
    EXPECT_EQ(last.zc, 0);
    EXPECT_NEAR(last.ac, 180, 1e-9);
    // The cap's lower edge follows the same way from the 49 cells below it: sin(el) = 49/50 = .98,
    // el ≈ 78.5218.
    EXPECT_NEAR(last.el, 78.5218, 5e-5);
    EXPECT_NEAR(last.eu, 90, 1e-9);
    // Every cell holds the same area; the cap differs in the sixth digit
    // through the stored pi.
    for (std::size_t i = 0; i + 1 < cells.size(); ++i) EXPECT_NEAR(cells[i].area, 2 * kGlovedvPi / 50, 1e-12);
    EXPECT_NEAR(last.area, 2 * kGlovedvPi / 50, 3e-6);
    // Within a ring the azimuths increase and the outlines tile 0..360.
    for (std::size_t i = 1; i < cells.size(); ++i) {
        if (cells[i].ring == cells[i - 1].ring) {
            EXPECT_GT(cells[i].ac, cells[i - 1].ac);
            // Neighbouring cells share an edge: each west edge equals the previous cell's east
            // edge.
            EXPECT_DOUBLE_EQ(cells[i].aw, cells[i - 1].ae);
        }
    }
}

TEST(SkyDivision, SmallAndLargeDivisions) {
    struct Case {
        std::int64_t n;
        double r, pi;
        std::size_t rings, firstRing, lastRing;
        double lastZc;
    };
    // Chosen so that the hemisphere 2πr² is 100, which makes each of the 10000 cells cover .01.
    const double pelunorR = std::sqrt(100 / (2 * kPelunorPi));
    // Two to five cells fit in one ring spanning the whole hemisphere, so the last centre is at 45
    // degrees. A single cell becomes the cap, with zenith angle 0.
    const Case cases[] = {
        {1, 1, kGlovedvPi, 1, 1, 1, 0},    {2, 1, kGlovedvPi, 1, 2, 2, 45},
        {3, 2.5, kGlovedvPi, 1, 3, 3, 45}, {4, 1, kPelunorPi, 1, 4, 4, 45},
        {5, 1, kGlovedvPi, 1, 5, 5, 45},   {10000, pelunorR, kPelunorPi, 63, 251, 2, .573},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const std::vector<SkyCell> cells = DivideSky(c.n, c.r, c.pi);
        const std::vector<int> sizes = RingSizes(cells);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.n));
        EXPECT_EQ(sizes.size(), c.rings);
        EXPECT_EQ(static_cast<std::size_t>(sizes.front()), c.firstRing);
        EXPECT_EQ(static_cast<std::size_t>(sizes.back()), c.lastRing);
        EXPECT_NEAR(cells.back().zc, c.lastZc, 5e-4);
        if (c.rings == 1) {
            // One ring from the horizon to the zenith.
            EXPECT_NEAR(cells.front().el, 0, 1e-12);
            EXPECT_NEAR(cells.front().eu, 90, 1e-9);
        }
    }
    // The lone cell spans the full circle, so its centre azimuth is 180 and its east edge 360.
    const SkyCell one = DivideSky(1, 1, kGlovedvPi).front();
    EXPECT_NEAR(one.ac, 180, 1e-9);
    EXPECT_NEAR(one.ae, 360, 1e-9);
}

TEST(SkyDivision, TotalIsAlwaysTheCountAsked) {
    for (const double pi : {kGlovedvPi, kPelunorPi}) {
        // Every count is tried up to 1999, then every seventh count up to 20000.
        for (std::int64_t n = 1; n <= 20000; n += (n < 2000 ? 1 : 7)) {
            std::int64_t last = 0;
            // The callback's last argument must be the full count. The run below shows that it
            // receives running totals, one per ring.
            const std::size_t got = DivideSky(n, 1, pi, [&](std::int64_t c) { last = c; }).size();
            ASSERT_EQ(got, static_cast<std::size_t>(n)) << "n " << n << " pi " << pi;
            ASSERT_EQ(last, n);
        }
    }
}

// Zero or negative counts, a zero radius and a NaN radius all give an empty division rather than
// an error.
TEST(SkyDivision, NoCellsForImpossibleInput) {
    EXPECT_TRUE(DivideSky(0, 1, kGlovedvPi).empty());
    EXPECT_TRUE(DivideSky(-3, 1, kGlovedvPi).empty());
    EXPECT_TRUE(DivideSky(10, 0, kGlovedvPi).empty());
    EXPECT_TRUE(DivideSky(10, std::nan(""), kGlovedvPi).empty());
    // Cell areas below the normal doubles or a hemisphere beyond them.
    EXPECT_TRUE(DivideSky(50, 1e-200, kGlovedvPi).empty());
    EXPECT_TRUE(DivideSky(50, 1e200, kGlovedvPi).empty());
}

// The bound depends on the cell area 2πr²/n, not on r alone. With n = 100000, r = 1e-151 gives
// about 6e-307, which is still above the smallest normal double (about 2.2e-308). r = 1e-152 gives
// about 6e-309, which is not.
TEST(SkyDivision, RangeOfTheRadius) {
    struct Case {
        std::int64_t n;
        double r;
        bool inRange;
    };
    const Case cases[] = {
        {50, 1, true},       {50, 1e-150, true}, {50, 1e150, true},       {100000, 1e-151, true}, {50, 1e-200, false},
        {50, 1e-160, false}, {50, 1e155, false}, {100000, 1e-152, false}, {50, 0, false},         {0, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkyDivisionInRange(c.n, c.r, kGlovedvPi), c.inRange) << c.n << " " << c.r;
        // Cells are produced and checked only for the cases inside the range.
        if (!c.inRange) continue;
        for (const SkyCell& cell : DivideSky(c.n, c.r, kGlovedvPi)) {
            ASSERT_TRUE(std::isfinite(cell.zc) && std::isfinite(cell.ac) && std::isfinite(cell.eu) &&
                        std::isfinite(cell.el))
                << c.n << " " << c.r;
            ASSERT_GT(cell.area, 0) << c.n << " " << c.r;
            ASSERT_TRUE(std::isfinite(cell.area)) << c.n << " " << c.r;
        }
    }
}

TEST(SkyDivision, PhotographDirectionsDoNotDependOnTheRadius) {
    // The photograph directions must match the unit division exactly in azimuth and to 1e-9 in
    // zenith angle. Every 97th cell is sampled.
    const std::vector<SkyPoint> p = GlobeDivePoints(10000);
    const std::vector<SkyCell> unit = DivideSky(10000, 1, kPelunorPi);
    ASSERT_EQ(p.size(), unit.size());
    for (std::size_t k = 0; k < p.size(); k += 97) {
        EXPECT_NEAR(p[k].zenith, unit[k].zc, 1e-9);
        EXPECT_DOUBLE_EQ(p[k].azimuth, unit[k].ac);
    }
}

TEST(GlovedvSettingsRead, RefusesWhatTheDivisionCannotTake) {
    struct Case {
        const char *n, *r, *file, *message;
    };
    const Case cases[] = {
        {"abc", "1", "v.csv", "分割数を半角の数値で入力してください"},
        {"", "1", "v.csv", "分割数を半角の数値で入力してください"},
        {"0", "1", "v.csv", "分割数は1以上にしてください"},
        {"-5", "1", "v.csv", "分割数は1以上にしてください"},
        {"1e9", "1", "v.csv", "分割数が大きすぎます"},
        {"50", "0", "v.csv", "球の半径は正の半角の数値で入力してください"},
        {"50", "-1", "v.csv", "球の半径は正の半角の数値で入力してください"},
        {"50", "x", "v.csv", "球の半径は正の半角の数値で入力してください"},
        {"50", "1", "", "保存vectorファイル名を入力してください"},
        {"50", "1E-200", "v.csv", "球の半径 1E-200 では領域の面積が数値の範囲を外れます"},
        {"50", "1E+200", "v.csv", "球の半径 1E+200 では領域の面積が数値の範囲を外れます"},
    };
    for (const Case& c : cases) {
        GlovedvSettings s;
        // Each case breaks one box: a count that is empty, not numeric, below one or too large; a
        // radius that is not positive or not numeric; an empty file name; or a radius whose cell
        // area leaves the double range.
        const RunStatus r = ReadGlovedvSettings(c.n, c.r, c.file, s);
        EXPECT_FALSE(r.ok) << c.n << " " << c.r;
        EXPECT_EQ(r.message, c.message);
    }
    GlovedvSettings s;
    // Surrounding spaces are accepted, and a fractional count becomes the whole count 50.
    ASSERT_TRUE(ReadGlovedvSettings(" 50.4 ", "2", "v.csv", s).ok);
    EXPECT_EQ(s.n, 50);
    EXPECT_EQ(s.radius, 2);
}

class GlovedvRunTest : public testing::FileTest {};

TEST_F(GlovedvRunTest, VectorFileReadsBackAsFourNodePolygons) {
    GlovedvSettings s;
    ASSERT_TRUE(ReadGlovedvSettings("50", "1", "cells.csv", s).ok);
    std::vector<std::string> shown;
    const GlovedvResult r = GlovedvRun(s, Feedback([&](const std::string& t) { shown.push_back(t); }));
    ASSERT_TRUE(r.ok) << r.message;
    // One line of feedback per ring, with running totals: 17, 17+15 = 32, 43, 49, 50.
    EXPECT_EQ(shown, (std::vector<std::string>{" 17 個", " 32 個", " 43 個", " 49 個", " 50 個"}));
    ASSERT_EQ(r.listLines.size(), 50u);
    // Centre azimuth, centre elevation (not the angle from the zenith), area.
    EXPECT_EQ(r.listLines.front().substr(0, 30), " 10.5882352941176,  9.93843969");
    // The cap's area .1256616 differs from 2π/50 ≈ .1256637 by about 2e-6, within the 3e-6 allowed
    // above.
    EXPECT_EQ(r.listLines.back(), " 180,  90,  .125661626687535");

    WorkFileReadLock lock;
    VectorData d;
    FileReadOptions o;
    o.path = "cells.csv";
    // The figure checks are skipped so that the cell outlines read back as they were written.
    o.skipFigureChecks = [] { return true; };
    ASSERT_EQ(ReadVectorFile(lock, d, o).result, FileReadResult::Read);
    ASSERT_EQ(d.objn(), 50);
    EXPECT_EQ(d.valn(), 3);
    for (int j = 1; j <= d.objn(); ++j) {
        EXPECT_EQ(d.objtype(j), "polygon");
        ASSERT_EQ(d.noden(j), 1);
        EXPECT_EQ(d.Polygonnode(j, 1), 4);
    }
    EXPECT_EQ(d.objname(1), "1-1");
    EXPECT_EQ(d.objname(50), "5-1");
    // The x of the third corner is the first cell's east azimuth, 360/17. The y of the first
    // corner is its upper elevation.
    EXPECT_NEAR(d.nodex(1, 1, 3), 21.1765, 5e-5);
    EXPECT_NEAR(d.nodey(1, 1, 1), 19.8769, 5e-5);

    const std::string text = ReadUtf8("cells.csv");
    // The file starts with a "vector" line and then a line of the settings, each ending in CRLF.
    EXPECT_EQ(text.substr(0, text.find("\r\n", 8) + 2), "vector\r\n分割数 50 　球半径 1 \r\n");
}

TEST_F(GlovedvRunTest, UnwritableFileIsToldAndNothingListed) {
    GlovedvSettings s;
    ASSERT_TRUE(ReadGlovedvSettings("50", "1", "no_such_folder/cells.csv", s).ok);
    // The folder does not exist, so the write fails. The run then reports the path and lists
    // nothing.
    const GlovedvResult r = GlovedvRun(s, Feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, CannotWriteMessage("no_such_folder/cells.csv"));
    EXPECT_TRUE(r.listLines.empty());
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

class GlovedvWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<glovedv>("glovedv");
        w = Show<glovedv>("glovedv");
    }
    glovedv* w = nullptr;
};

TEST_F(GlovedvWindowTest, APressDuringTheRunStartsNoSecondRun) {
    int yields = 0;
    App::instance().setYieldHook([&] {
        // The second yield falls inside the running division. The extra press must be ignored, not
        // start another run.
        if (++yields == 2) Press(w->Command1);  // while the run yields after a ring
    });
    Press(w->Command1);
    // Clearing the hook keeps the later presses from triggering it again.
    App::instance().setYieldHook({});
    // More than two yields shows that the run kept yielding after the ignored press.
    EXPECT_GT(yields, 2);
    EXPECT_EQ(w->List1.listCount(), 50);
    EXPECT_EQ(w->Label3.caption(), " 50 個");
    EXPECT_TRUE(Shown().empty());
    // A refused box leaves neither the list nor the count of the last run,
    // which no longer answer the boxes.
    Act(w, [&] { w->Text2.setText("-2"); });
    Press(w->Command1);
    EXPECT_EQ(w->List1.listCount(), 0);
    EXPECT_EQ(w->Label3.caption(), "");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"球の半径は正の半角の数値で入力してください"}));
}

}  // namespace
}  // namespace tv
