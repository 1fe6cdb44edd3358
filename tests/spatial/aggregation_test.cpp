/*
 * Each spatial aggregation is checked against a plain loop over every pair. RandomFigures builds
 * seeded figure sets; AggregateAroundFigures, AggregateAroundPixels and FindNearestSets are run on
 * them, and their outputs are compared with dist_f1f2 or dist_f1xy loops and SummaryTexts or
 * SummaryText, cell by cell for raster sources. Other tests check the refusals (output too large,
 * text in a numeric variable, an empty source with a group), a stop raised mid-run through
 * StoppingFeedback, PointDistances against dist_f1xy, PointValues on an area of two islands, and
 * BoxGrid against a linear scan of its boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <random>

#include "core/geometry.h"
#include "core/numform.h"
#include "spatial/aggregate_figures.h"
#include "spatial/aggregate_pixels.h"
#include "spatial/box_index.h"
#include "spatial/nearest_run.h"
#include "spatial/point_distance.h"
#include "spatial/point_values.h"
#include "spatial/statistics.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

// Random figures: points, lines and polygons (some with a hole) over a
// 100 x 100 square, with a numeric value "h" (some missing) and a text "k$".
std::shared_ptr<VectorData> RandomFigures(std::mt19937& rng, int n, bool withAreas) {
    // Positions and sizes are rounded to whole numbers, so exact distance ties are common. Without
    // areas the kind is only point or line.
    std::uniform_real_distribution<double> at(0, 100), size(0.5, 12);
    std::uniform_int_distribution<int> kind(0, withAreas ? 3 : 1), value(0, 5);
    auto d = std::make_shared<VectorData>();
    d->setHeader(VectorData::StandardHeader({"h", "k$"}, 3), 2);
    for (int j = 1; j <= n; ++j) {
        const int k = kind(rng);
        const double x = std::round(at(rng)), y = std::round(at(rng)), s = std::round(size(rng));
        const char* type = k == 0 ? "point" : k == 1 ? "line" : k == 2 ? "polygon" : "area";
        d->addFigure(type, "f" + std::to_string(j));
        const int v = value(rng);
        // A value of 0 writes "null", so about one figure in six lacks h; k$ is always one of "a",
        // "b" or "c".
        d->setVal(j, 1, v == 0 ? "null" : NumberText(v));
        d->setVal(j, 2, std::string(1, static_cast<char>('a' + value(rng) % 3)));
        if (k == 0) {
            d->addPart("");
            d->addNode(x, y);
        } else if (k == 1) {
            d->addPart("root");
            d->addNode(x, y);
            d->addNode(x + s, y + s / 2);
            d->addNode(x + s / 3, y + s);
        } else {
            d->addPart("out");
            d->addNode(x, y);
            d->addNode(x + s, y);
            d->addNode(x + s, y + s);
            d->addNode(x, y + s);
            // An area gains an "in" triangle lying within its square, between s/4 and s/2 from its
            // corner.
            if (k == 3) {
                d->addPart("in");
                d->addNode(x + s / 4, y + s / 4);
                d->addNode(x + s / 2, y + s / 4);
                d->addNode(x + s / 2, y + s / 2);
            }
        }
    }
    // The header is fitted once, after every figure is added.
    d->fitHeader();
    return d;
}

// Four rounds: the source has areas only in even rounds, and round 3 uses a distance of 0, so only
// figures at no distance count.
TEST(Aggregation, IndexedCollectionGivesTheLoopOverEveryPair) {
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round) {
        auto src = RandomFigures(rng, 300, round % 2 == 0);
        auto region = RandomFigures(rng, 40, true);
        SpatialSet source;
        source.vector = src;
        FigureAggregationSettings s;
        s.distance = round == 3 ? "0" : "7.5";
        s.variables = {"h", "k$"};
        FigureAggregationResult r = AggregateAroundFigures(source, *region, s, Feedback());
        ASSERT_TRUE(r.ok) << r.message;
        double dd = 0;
        ASSERT_TRUE(StrictNumber(s.distance, dd));
        // For each region figure, the h of each source figure within the distance is collected if
        // it reads as a number; the five SummaryTexts must equal the output columns that follow
        // the region's own variables.
        for (int j = 1; j <= region->objn(); ++j) {
            std::vector<double> values;
            for (int i = 1; i <= src->objn(); ++i) {
                double dist = 0;
                ASSERT_FALSE(Failed(dist_f1f2(dist, i, j, *src, *region)));
                double x = 0;
                if (dist <= dd && StrictNumber(src->val(i, 1), x)) values.push_back(x);
            }
            const auto want = SummaryTexts(values, "null");
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(r.output.val(j, region->valn() + 1 + c), want[static_cast<std::size_t>(c)]) << j;
        }
    }
}

// A stop asked during the run (the window closed) ends each aggregation at
// its next progress text, without a message and without an output.
TEST(Aggregation, EveryAggregationStopsAtItsNextText) {
    std::mt19937 rng(5);
    auto src = RandomFigures(rng, 300, true);
    auto region = RandomFigures(rng, 200, true);
    SpatialSet source;
    source.vector = src;
    RasterData pixels;
    pixels.dimension(RasterSize{1, 40, 0, 100, 40, 0, 100});
    pixels.setValname(1, "r");
    struct Case {
        const char* what;
        std::function<std::pair<bool, std::string>(const Feedback&)> run;
    };
    const Case cases[] = {
        {"around figures",
         [&](const Feedback& f) {
             FigureAggregationSettings s;
             s.distance = "5";
             s.variables = {"h"};
             const FigureAggregationResult r = AggregateAroundFigures(source, *region, s, f);
             return std::pair{r.ok, r.message};
         }},
        {"around pixels",
         [&](const Feedback& f) {
             PixelAggregationSettings s;
             s.distance = "3";
             s.variables = {"h"};
             const PixelAggregationResult r = AggregateAroundPixels(source, pixels, s, f);
             return std::pair{r.ok, r.message};
         }},
        {"nearest",
         [&](const Feedback& f) {
             NearestSettings s;
             s.variables = {"h"};
             const NearestResult r = NearestAttributes(source, *region, s, f);
             return std::pair{r.ok, r.message};
         }},
        {"point values",
         [&](const Feedback& f) {
             PointValuesSettings s;
             s.variables = {"h"};
             const PointValuesResult r = PointValues(source, *region, s, f);
             return std::pair{r.ok, r.message};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case first runs to success with a plain Feedback, so its later failure is due only
        // to the stop. Then it must return not ok and an empty message, and the stop must have
        // been told with no yield after it.
        ASSERT_TRUE(c.run(Feedback()).first);
        testing::StoppingFeedback stop(10);
        const auto [ok, message] = c.run(stop.feedback());
        EXPECT_FALSE(ok);
        EXPECT_EQ(message, "");
        EXPECT_TRUE(stop.told());
        EXPECT_EQ(stop.yieldsAfterStop(), 0);
    }
}

// With Count, the output holds the region's variable plus one column named h_n_3. The expected
// count for each pixel is the number of source figures within 3 of its centre whose h is not
// "null".
TEST(Aggregation, PixelsGiveTheLoopOverEveryFigure) {
    std::mt19937 rng(11);
    auto src = RandomFigures(rng, 200, true);
    SpatialSet source;
    source.vector = src;
    RasterData region;
    region.dimension(RasterSize{1, 25, 0, 100, 20, 0, 100});
    region.setValname(1, "r");
    PixelAggregationSettings s;
    s.distance = "3";
    s.variables = {"h"};
    s.numeric = PixelStat::Count;
    PixelAggregationResult r = AggregateAroundPixels(source, region, s, Feedback());
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.output.valn(), 2);
    EXPECT_EQ(r.output.valname(2), "h_n_3");
    for (int row = 1; row <= region.pixely(); ++row) {
        for (int c = 1; c <= region.pixelx(); ++c) {
            const double x = region.centreX(c), y = region.centreY(row);
            int n = 0;
            for (int i = 1; i <= src->objn(); ++i) {
                double dist = 0;
                ASSERT_FALSE(Failed(dist_f1xy(dist, i, x, y, *src)));
                if (dist <= 3 && src->val(i, 1) != "null") ++n;
            }
            EXPECT_EQ(r.output.val(2, row, c), NumberText(n)) << row << "," << c;
        }
    }
}

// The cells of a raster source within d of a point taken one by one, column
// by column, as the statistics saw them before the sums along the rows.
std::vector<double> CellByCellValues(const RasterData& src, double d, double x, double y) {
    // Values are clamped to plus or minus 1e15 before the cast, so huge cell ratios cannot
    // overflow long long.
    auto whole = [](double v) { return static_cast<long long>(std::clamp(v, -1e15, 1e15)); };
    // hx and hy are the window's half-width in cells plus a margin of 2; ix and iy are the 1-based
    // cell of the point. For 30 cells over 0..300 with d 25, hx = floor(2.5) + 2 = 4, and x 155
    // gives ix = floor(15.5) + 1 = 16, so columns 12 to 20 are scanned.
    const long long hx = whole(std::floor(d / (src.xto - src.xfrom) * src.pixelx()) + 2);
    const long long hy = whole(std::floor(d / (src.yto - src.yfrom) * src.pixely()) + 2);
    const long long ix = whole(std::floor((x - src.xfrom) / (src.xto - src.xfrom) * src.pixelx()) + 1);
    const long long iy = whole(std::floor((y - src.yfrom) / (src.yto - src.yfrom) * src.pixely()) + 1);
    std::vector<double> values;
    // Columns form the outer loop and rows the inner one; that order is the order in which the
    // values are pushed.
    for (long long c = std::max(1LL, ix - hx); c <= std::min<long long>(src.pixelx(), ix + hx); ++c)
        for (long long row = std::max(1LL, iy - hy); row <= std::min<long long>(src.pixely(), iy + hy); ++row) {
            const double cx = src.centreX(static_cast<int>(c)), cy = src.centreY(static_cast<int>(row));
            // The negated test also skips a distance that is NaN.
            if (!(std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y)) <= d)) continue;
            const std::string_view t = src.val(1, static_cast<int>(row), static_cast<int>(c));
            double v = 0;
            // "null" cells and texts that are not numbers are left out.
            if (t != "null" && StrictNumber(t, v)) values.push_back(v);
        }
    return values;
}

TEST(Aggregation, PixelsOverARasterGiveTheCellByCellLoop) {
    // The cell value kinds: whole numbers, quarters and tenths; Huge is k * 1e13, whose sums pass
    // exact doubles; Wide is k * 4194304, up to about 1.7e9 a cell; NoGaps has no "null" cells.
    enum Values { Whole, Quarters, Tenths, Huge, Wide, NoGaps };
    struct Case {
        const char* what;
        RasterSize source, region;
        const char* distance;
        Values values;
    };
    const Case cases[] = {
        // Same grid, D = 2.5 cells: cells at (2, 1.5) cells lie exactly on the circle.
        {"same grid", {1, 30, 0, 300, 20, 0, 200}, {1, 30, 0, 300, 20, 0, 200}, "25", Whole},
        {"shifted grid", {1, 30, 0, 300, 20, 0, 200}, {1, 17, 3.7, 291.1, 13, -5, 207}, "17.3", Quarters},
        {"D = 0", {1, 12, 0, 120, 9, 0, 90}, {1, 12, 0, 120, 9, 0, 90}, "0", Whole},
        {"negative D", {1, 12, 0, 120, 9, 0, 90}, {1, 5, 0, 120, 4, 0, 90}, "-5", Whole},
        {"D over the raster", {1, 9, 0, 90, 7, 0, 70}, {1, 4, -10, 100, 3, -10, 80}, "1000", Quarters},
        {"oblong cells, tenths", {1, 25, 0, 100, 15, 0, 300}, {1, 11, 0, 100, 19, 0, 300}, "31", Tenths},
        {"sums beyond exact doubles", {1, 14, 0, 140, 14, 0, 140}, {1, 14, 0, 140, 14, 0, 140}, "30", Huge},
        {"north to south extent", {1, 10, 100, 0, 8, 80, 0}, {1, 7, 100, 0, 9, 80, 0}, "22", Whole},
        // A window's sums pass 2^31 but stay exact in doubles.
        {"sums beyond 32 bits", {1, 30, 0, 300, 20, 0, 200}, {1, 17, 3.7, 291.1, 13, -5, 207}, "25", Wide},
        {"every value present", {1, 30, 0, 300, 20, 0, 200}, {1, 17, 3.7, 291.1, 13, -5, 207}, "17.3", NoGaps},
        // 1500 region rows of 3000 window rows each: too many to hold the
        // rows of every window at once, so each pixel finds its own.
        {"windows found pixel by pixel", {1, 1, 0, 10, 3000, 0, 30000}, {1, 1, 0, 10, 1500, 0, 30000}, "40000", Whole},
    };
    // One generator runs through all the cases, so each case's values depend on the cases before
    // it.
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        RasterData src;
        src.dimension(c.source);
        src.setValname(1, "e");
        std::uniform_int_distribution<int> pick(-400, 400);
        for (int row = 1; row <= src.pixely(); ++row)
            for (int col = 1; col <= src.pixelx(); ++col) {
                const int k = pick(rng);
                const double v = c.values == Whole || c.values == NoGaps ? k
                                 : c.values == Quarters                  ? k / 4.0
                                 : c.values == Tenths                    ? k / 10.0
                                 : c.values == Wide                      ? k * 4194304.0
                                                                         : k * 1e13;
                // Cells where k is a multiple of 7, negatives included, become "null" unless the
                // case is NoGaps.
                src.setVal(1, row, col, k % 7 == 0 && c.values != NoGaps ? "null" : NumberText(v));
            }
        RasterData region;
        region.dimension(c.region);
        region.setValname(1, "r");
        SpatialSet source;
        // The source holds its own copy of src.
        source.raster = std::make_shared<RasterData>(src);
        double d = 0;
        ASSERT_TRUE(StrictNumber(c.distance, d));
        // Every statistic is run on each case and checked pixel by pixel. Column 2 is the new one,
        // since the region has one variable.
        for (PixelStat stat : {PixelStat::Mean, PixelStat::Max, PixelStat::Min, PixelStat::Sd, PixelStat::Count}) {
            PixelAggregationSettings s;
            s.distance = c.distance;
            s.variables = {"e"};
            s.numeric = stat;
            PixelAggregationResult r = AggregateAroundPixels(source, region, s, Feedback());
            ASSERT_TRUE(r.ok) << c.what << ": " << r.message;
            for (int row = 1; row <= region.pixely(); ++row)
                for (int col = 1; col <= region.pixelx(); ++col) {
                    const auto values = CellByCellValues(src, d, region.centreX(col), region.centreY(row));
                    ASSERT_EQ(r.output.val(2, row, col), SummaryText(values, static_cast<int>(stat), "null"))
                        << c.what << ", statistic " << static_cast<int>(stat) << ", pixel " << row << "," << col;
                }
        }
    }
}

// A grouped run over a memory limit of 100 is refused with its message, and no figure is built.
TEST(Aggregation, OutputTooLargeIsRefusedBeforeItIsBuilt) {
    std::mt19937 rng(3);
    auto src = RandomFigures(rng, 50, false);
    auto region = RandomFigures(rng, 10, true);
    SpatialSet source;
    source.vector = src;
    FigureAggregationSettings s;
    s.distance = "5";
    s.variables = {"h"};
    s.group = "k$";
    s.memoryLimit = 100;
    FigureAggregationResult r = AggregateAroundFigures(source, *region, s, Feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("結果が大きすぎて"), std::string::npos);
    EXPECT_EQ(r.output.objn(), 0);
}

// A numeric variable holding "12abc" ends the run, and the message quotes the bad value.
TEST(Aggregation, NumericVariableWithTextStopsTheRun) {
    auto src = std::make_shared<VectorData>();
    src->setHeader(VectorData::StandardHeader({"h"}, 5), 1);
    src->addFigure("point", "a");
    src->setVal(1, 1, "12abc");
    src->addPart("");
    src->addNode(0, 0);
    SpatialSet source;
    source.vector = src;
    FigureAggregationSettings s;
    s.distance = "1";
    s.variables = {"h"};
    FigureAggregationResult r = AggregateAroundFigures(source, *src, s, Feedback());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("12abc"), std::string::npos);
}

// For each statistic, an empty source grouped by g is refused with a message naming g, while the
// same run without a group keeps the single region figure.
TEST(Aggregation, EmptySourceWithAGroupIsRefusedForEveryStatistic) {
    auto src = std::make_shared<VectorData>();
    src->setHeader(VectorData::StandardHeader({"h", "g"}, 1), 2);
    auto region = std::make_shared<VectorData>();
    region->setHeader(VectorData::StandardHeader({"w"}, 1), 1);
    region->addFigure("point", "q");
    region->setVal(1, 1, "7");
    region->addPart("");
    region->addNode(1, 0);
    SpatialSet source;
    source.vector = src;
    for (NumericStat stat : {NumericStat::Summary, NumericStat::Frequencies, NumericStat::Order}) {
        FigureAggregationSettings s;
        s.distance = "1";
        s.variables = {"h"};
        s.numeric = stat;
        s.group = "g";
        s.missvalue = "null";
        FigureAggregationResult r = AggregateAroundFigures(source, *region, s, Feedback());
        EXPECT_FALSE(r.ok) << static_cast<int>(stat);
        EXPECT_NE(r.message.find("g で分けて"), std::string::npos) << r.message;
        // Without a group the empty source still runs: every figure kept.
        s.group.clear();
        r = AggregateAroundFigures(source, *region, s, Feedback());
        EXPECT_TRUE(r.ok) << static_cast<int>(stat);
        EXPECT_EQ(r.output.objn(), 1);
        // A group box of blanks only shows nothing: no group either.
        s.group = " \xE3\x80\x80";
        r = AggregateAroundFigures(source, *region, s, Feedback());
        EXPECT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.output.objn(), 1);
    }
}

// Distances from points to figures: a holed area, a tree with a branch, a line of one node, a line
// with no node and a point. Traced: (5, 5.5) lies in the hole 0.5 from its edge at y 6; (13, 14)
// is 5 from corner (10, 10); (33, 5) is 3 from the branch at x 30; (53, 54) is 5 from (50, 50);
// the nodeless line gives kNoDistance; (3, 4) is 5 from the origin. The prepared PointDistances
// must equal dist_f1xy exactly.
TEST(PointDistance, FiguresAgainstPoints) {
    VectorData d;
    d.setHeader(VectorData::StandardHeader({"v"}, 3), 1);
    d.addFigure("area", "holed");
    d.addPart("out");
    for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}}) d.addNode(x, y);
    d.addPart("in");
    for (auto [x, y] : {std::pair{4.0, 4.0}, {6.0, 4.0}, {6.0, 6.0}, {4.0, 6.0}}) d.addNode(x, y);
    d.addFigure("tree", "t");
    d.addPart("root");
    d.addNode(20, 0);
    d.addNode(30, 0);
    d.addPart("connect 2");
    d.addNode(30, 0);
    d.addNode(30, 10);
    d.addFigure("line", "single");
    d.addPart("root");
    d.addNode(50, 50);
    d.addFigure("line", "empty");
    d.addPart("root");
    d.addFigure("point", "p");
    d.addPart("");
    d.addNode(3, 4);
    struct Case {
        int j;
        double x, y, want;
    };
    const Case cases[] = {
        {1, 2, 2, 0},      // inside
        {1, 10, 5, 0},     // on the outline
        {1, 5, 5.5, 0.5},  // in the hole: to the hole's ring
        {1, 13, 14, 5},    // outside
        {2, 33, 5, 3},     // nearest branch
        {3, 53, 54, 5},    // a line of one node
        {4, 0, 0, kNoDistance}, {5, 0, 0, 5},
    };
    PointDistances prepared(d);
    for (const Case& c : cases) {
        double a = 0, b = 0;
        ASSERT_FALSE(Failed(dist_f1xy(a, c.j, c.x, c.y, d)));
        ASSERT_FALSE(Failed(prepared.measure(b, c.j, c.x, c.y)));
        EXPECT_EQ(a, c.want) << c.j << " " << c.x << "," << c.y;
        EXPECT_EQ(b, c.want) << c.j << " " << c.x << "," << c.y;
    }
}

// Every 50th box is an empty Box and must never be returned. Each query must fill got with exactly
// the indices of the meeting boxes, ascending, replacing what the previous query left.
TEST(BoxGrid, HandsOutEveryBoxThatMeetsTheQuery) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> at(-50, 50), size(0, 20);
    std::vector<Box> boxes;
    for (int i = 0; i < 500; ++i) {
        const double x = at(rng), y = at(rng);
        boxes.push_back(i % 50 == 0 ? Box{} : Box{x, y, x + size(rng), y + size(rng) / 4});
    }
    BoxGrid grid(boxes);
    std::vector<int> got;
    for (int q = 0; q < 200; ++q) {
        const double x = at(rng), y = at(rng);
        const Box query{x, y, x + size(rng), y + size(rng)};
        grid.query(query, got);
        std::vector<int> want;
        for (int i = 0; i < 500; ++i)
            if (!boxes[static_cast<std::size_t>(i)].empty() && boxes[static_cast<std::size_t>(i)].meets(query))
                want.push_back(i);
        EXPECT_EQ(got, want);
    }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// sets.start holds objn + 1 offsets; receiving figure j owns items from start[j - 1] up to
// start[j], as 0-based attribute indices. In the reference loop a strict < starts a new best and
// == appends, so every tie is kept in ascending order.
TEST(Nearest, IndexedSearchGivesEveryFigureAtTheSmallestDistance) {
    std::mt19937 rng(21);
    for (int round = 0; round < 4; ++round) {
        // Whole coordinates make exact ties common.
        auto attr = RandomFigures(rng, 250, round % 2 == 0);
        auto recv = RandomFigures(rng, 60, true);
        SpatialSet attributes;
        attributes.vector = attr;
        NearestSets sets;
        ASSERT_FALSE(Failed(FindNearestSets(attributes, *recv, sets, Feedback())));
        ASSERT_EQ(sets.start.size(), static_cast<std::size_t>(recv->objn()) + 1);
        for (int j = 1; j <= recv->objn(); ++j) {
            // The loop over every attribute figure, as the window's rule has it.
            double best = kNoDistance;
            std::vector<int> want;
            for (int i = 1; i <= attr->objn(); ++i) {
                double d = 0;
                ASSERT_FALSE(Failed(dist_f1f2(d, i, j, *attr, *recv)));
                if (d < best) {
                    best = d;
                    want.clear();
                }
                if (d == best) want.push_back(i - 1);
            }
            const std::vector<int> got(
                sets.items.begin() + static_cast<std::ptrdiff_t>(sets.start[static_cast<std::size_t>(j - 1)]),
                sets.items.begin() + static_cast<std::ptrdiff_t>(sets.start[static_cast<std::size_t>(j)]));
            EXPECT_EQ(got, want) << "round " << round << " figure " << j;
        }
    }
}

// The two islands are the squares 0..10 and 20..30. Points at x 5 and 25 take the value as the
// output writes it, " 7", and the point at 15 falls in the gap and gets "null".
TEST(PointValues, AnAreaOfTwoIslandsHoldsThePointsOfEach) {
    auto src = std::make_shared<VectorData>();
    src->setHeader(VectorData::StandardHeader({"v"}, 3), 1);
    src->addFigure("area", "two");
    src->setVal(1, 1, "7");
    for (double x0 : {0.0, 20.0}) {
        src->addPart("out");
        for (auto [x, y] : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}}) src->addNode(x0 + x, y);
    }
    src->fitHeader();
    VectorData pts;
    pts.setHeader(VectorData::StandardHeader({"id"}, 5), 1);
    for (auto [x, y] : {std::pair{5.0, 5.0}, {25.0, 5.0}, {15.0, 5.0}}) {
        const int j = pts.addFigure("point", "p");
        pts.setVal(j, 1, "1");
        pts.addPart("");
        pts.addNode(x, y);
    }
    SpatialSet source;
    source.vector = src;
    PointValuesSettings s;
    s.variables = {"v"};
    PointValuesResult r = PointValues(source, pts, s, Feedback());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.output.val(1, 2), " 7");
    EXPECT_EQ(r.output.val(2, 2), " 7");
    EXPECT_EQ(r.output.val(3, 2), "null");
}

}  // namespace
}  // namespace tv
