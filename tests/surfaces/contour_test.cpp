/*
 * Tests the contour builder on small rasters written as text rows. Each raster is read into cell
 * values and split into per-cell classes: for isolines, whether a cell is below a value; for
 * areas, whether it lies in a range. CellEdges then traces the classes into line or area figures,
 * which reach the tests as comma-separated records. Grid and Codes build the rasters, Collect
 * splits every emitted record into fields, and LineNodes and AreaParts read node coordinates back
 * out of those fields. Beyond hand-checked shapes, the tests cover value-item and series parsing,
 * hole nesting on random grids, and whether ContourRun's written file and stop handling agree with
 * figures built entry by entry.
 */
#include "surfaces/contour_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>

#include "core/numform.h"
#include "surfaces/cell_edges.h"
#include "surfaces/contour_values.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using Nodes = std::vector<std::pair<double, double>>;

// A raster of one variable "h" from rows given north first, as a file lists
// them; cells of 1 x 1 from (0, 0) unless told otherwise.
RasterData Grid(const std::vector<std::vector<std::string>>& northFirst, double cell = 1, double x0 = 0,
                double y0 = 0) {
    // northFirst must not be empty; the column count is taken from its first row, and every row is
    // read up to that count.
    RasterData r;
    RasterSize s;
    s.valn = 1;
    s.pixely = static_cast<int>(northFirst.size());
    s.pixelx = static_cast<int>(northFirst[0].size());
    s.xfrom = x0;
    // The extent is the origin plus cell times count. For example, 3 columns of cell 1 from x0 0
    // give xto 3.
    s.xto = x0 + cell * s.pixelx;
    s.yfrom = y0;
    s.yto = y0 + cell * s.pixely;
    r.dimension(s);
    r.setValname(1, "h");
    // Raster rows are 1-based and counted from the south, so file row i goes to row pixely - i.
    // With 3 rows, the first (northern) file row becomes row 3, and columns become c + 1.
    for (int i = 0; i < s.pixely; ++i)
        for (int c = 0; c < s.pixelx; ++c)
            r.setVal(1, s.pixely - i, c + 1, northFirst[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)]);
    return r;
}

// Rows of "0"/"1" characters as a raster of those codes.
RasterData Codes(const std::vector<std::string>& northFirst, double cell = 1, double x0 = 0, double y0 = 0) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : northFirst) {
        rows.emplace_back();
        // A '.' becomes the text "null", which the tests treat as a missing cell; every other
        // character becomes a one-character cell text, so digits such as '9' or '5' work as well
        // as 0 and 1.
        for (char ch : line) rows.back().push_back(ch == '.' ? "null" : std::string(1, ch));
    }
    return Grid(rows, cell, x0, y0);
}

// The fields of one figure record, in their written order.
struct Figure {
    std::vector<std::string> fields;
};

class Collect : public FigureLines {
public:
    // Splits at every comma with no trimming, so leading spaces such as the one in " 5" are kept,
    // empty fields stay, and a text with no comma yields a single field.
    void line(const std::string& text) override {
        Figure f;
        std::size_t at = 0;
        for (;;) {
            std::size_t comma = text.find(',', at);
            f.fields.push_back(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
        figures.push_back(f);
    }
    std::vector<Figure> figures;
};

double Num(const std::string& s) { return LeadingNumber(s); }

// The nodes of a line figure (fields: 色, value, type, name, count, x, y...).
Nodes LineNodes(const Figure& f) {
    Nodes n;
    // Nodes start at field 5 as x, y pairs and are read until fewer than two fields remain; field
    // 4 is not consulted.
    for (std::size_t i = 5; i + 1 < f.fields.size(); i += 2) n.push_back({Num(f.fields[i]), Num(f.fields[i + 1])});
    return n;
}

// The parts of an area figure: role and nodes.
std::vector<std::pair<std::string, Nodes>> AreaParts(const Figure& f) {
    // Field 5 holds the number of parts. From field 6 on, each part is its role, its node count,
    // and then that many x, y pairs. The record is assumed to hold as many fields as these counts
    // say.
    std::vector<std::pair<std::string, Nodes>> parts;
    std::size_t i = 6;
    int count = static_cast<int>(Num(f.fields[5]));
    for (int p = 0; p < count; ++p) {
        std::string role = f.fields[i];
        int nodes = static_cast<int>(Num(f.fields[i + 1]));
        i += 2;
        Nodes n;
        for (int k = 0; k < nodes; ++k, i += 2) n.push_back({Num(f.fields[i]), Num(f.fields[i + 1])});
        parts.push_back({role, n});
    }
    return parts;
}

// Runs the pipeline step by step for one isoline item, and expects an empty message from reading
// the item and from reading variable 1's cells.
std::vector<Figure> Isolines(const RasterData& r, const std::string& value, ContourKind kind, bool cut,
                             ContourCounts* counts = nullptr) {
    ContourEntry e;
    EXPECT_EQ(ValueItemRead(value, ContourMode::Isolines, e), "");
    std::vector<double> values;
    EXPECT_EQ(CellValues(r, 1, values), "");
    std::vector<std::uint8_t> cls;
    IsolineClasses(values, e, cls);
    CellEdges edges(GeometryOf(r));
    edges.build(cls);
    Collect out;
    ContourCounts local;
    // A caller's counts are added to across calls; when no counts are passed, a local one absorbs
    // them.
    IsolineFigures(edges, e, kind, cut, out, counts ? *counts : local);
    return out.figures;
}

// The same pipeline in area mode; its counts are thrown away.
std::vector<Figure> Areas(const RasterData& r, const std::string& item, bool cut) {
    ContourEntry e;
    EXPECT_EQ(ValueItemRead(item, ContourMode::Areas, e), "");
    std::vector<double> values;
    EXPECT_EQ(CellValues(r, 1, values), "");
    std::vector<std::uint8_t> cls;
    AreaClasses(values, e, cls);
    CellEdges edges(GeometryOf(r));
    edges.build(cls);
    Collect out;
    ContourCounts counts;
    AreaFigures(edges, e, cut, out, counts);
    return out.figures;
}

// Only the middle cell, which spans x 1..2 and y 1..2, is below 5. It gives one closed loop of 5
// nodes, where the last node repeats the first.
TEST(Isolines, OneInteriorCell) {
    RasterData r = Codes({"999", "909", "999"});
    auto as = Isolines(r, "5", ContourKind::Polylines, false);
    ASSERT_EQ(as.size(), 1u);
    EXPECT_EQ(LineNodes(as[0]), (Nodes{{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}));
    // Field 1 is the value with a leading space, and field 3 is the figure's name.
    EXPECT_EQ(as[0].fields[1], " 5");
    EXPECT_EQ(as[0].fields[3], "L1");
    auto cut = Isolines(r, "5", ContourKind::Polylines, true);
    ASSERT_EQ(cut.size(), 1u);
    // Cutting corners replaces the cell's corners with the midpoints of its edges.
    EXPECT_EQ(LineNodes(cut[0]), (Nodes{{1, 1.5}, {1.5, 2}, {2, 1.5}, {1.5, 1}, {1, 1.5}}));
    // As segments: the four edges in the order of their numbers (V(2,2),
    // H(2,2), H(3,2), V(2,3)).
    auto seg = Isolines(r, "5", ContourKind::Segments, false);
    ASSERT_EQ(seg.size(), 4u);
    EXPECT_EQ(LineNodes(seg[0]), (Nodes{{1, 1}, {1, 2}}));
    EXPECT_EQ(LineNodes(seg[1]), (Nodes{{2, 1}, {1, 1}}));
    EXPECT_EQ(LineNodes(seg[2]), (Nodes{{1, 2}, {2, 2}}));
    EXPECT_EQ(LineNodes(seg[3]), (Nodes{{2, 2}, {2, 1}}));
    EXPECT_EQ(seg[3].fields[3], "L4");
    // No boundary inside the frame: every cell below, or none.
    EXPECT_TRUE(Isolines(r, "100", ContourKind::Segments, false).empty());
    EXPECT_TRUE(Isolines(r, "-1", ContourKind::Polylines, true).empty());
}

TEST(Isolines, BorderChainOnTheSouthRow) {
    // The 0 cell sits in the south row, so the chain runs from the frame at (1, 0) back to the
    // frame at (2, 0). A chain that starts on the frame begins with a half-edge start piece up to
    // (1, 0.5).
    RasterData r = Codes({"999", "909"});
    auto poly = Isolines(r, "5", ContourKind::Polylines, false);
    ASSERT_EQ(poly.size(), 1u);
    EXPECT_EQ(LineNodes(poly[0]), (Nodes{{1, 0}, {1, 0.5}, {1, 1}, {2, 1}, {2, 0}}));
    auto seg = Isolines(r, "5", ContourKind::Segments, false);
    // Four segments come out: three boundary edges plus the start piece, which is seg[3].
    ASSERT_EQ(seg.size(), 4u);
    EXPECT_EQ(LineNodes(seg[3]), (Nodes{{1, 0}, {1, 0.5}}));
    auto cut = Isolines(r, "5", ContourKind::Polylines, true);
    EXPECT_EQ(LineNodes(cut[0]), (Nodes{{1, 0}, {1, 0.5}, {1.5, 1}, {2, 0.5}, {2, 0}}));
}

TEST(Isolines, CornersMissingCellsAndSuffixes) {
    // Two cells below touching at a corner: two loops.
    auto two = Isolines(Codes({"9999", "9099", "9909", "9999"}), "5", ContourKind::Polylines, false);
    EXPECT_EQ(two.size(), 2u);
    // Two cells not below touching at a corner amid cells below: one loop
    // around both, through their shared corner twice.
    auto one = Isolines(Codes({"0000", "0900", "0090", "0000"}), "5", ContourKind::Polylines, false);
    ASSERT_EQ(one.size(), 1u);
    Nodes n = LineNodes(one[0]);
    EXPECT_EQ(n.size(), 9u);
    EXPECT_EQ(std::count(n.begin(), n.end(), std::make_pair(2.0, 2.0)), 2);
    // A missing cell is not below: a loop around it.
    auto hole = Isolines(Codes({"000", "0.0", "000"}), "5", ContourKind::Polylines, false);
    ASSERT_EQ(hole.size(), 1u);
    EXPECT_EQ(LineNodes(hole[0]).size(), 5u);
    // A cell equal to the value: above with "5" and "5u", below with "5l".
    RasterData five = Codes({"999", "959", "999"});
    EXPECT_TRUE(Isolines(five, "5", ContourKind::Segments, false).empty());
    EXPECT_TRUE(Isolines(five, "5u", ContourKind::Segments, false).empty());
    EXPECT_EQ(Isolines(five, "5l", ContourKind::Segments, false).size(), 4u);
    auto l = Isolines(five, "5l", ContourKind::Segments, false);
    EXPECT_EQ(l[0].fields[1], " 5");
}

TEST(Isolines, OneRowAndLongestLines) {
    // The middle cell of a single row yields two frame-to-frame chains, one along x 1 and one
    // along x 2, each with its start piece.
    auto row = Isolines(Codes({"909"}), "5", ContourKind::Polylines, false);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(LineNodes(row[0]), (Nodes{{1, 0}, {1, 0.5}, {1, 1}}));
    EXPECT_EQ(LineNodes(row[1]), (Nodes{{2, 0}, {2, 0.5}, {2, 1}}));
    ContourCounts counts;
    Isolines(Codes({"999", "909", "999"}), "5", ContourKind::Polylines, false, &counts);
    // The same counts are passed to both runs. The figure total becomes 1 loop plus 4 segments,
    // which is 5, and the segments run leaves maxline unchanged.
    EXPECT_EQ(counts.maxline, 13);
    Isolines(Codes({"999", "909", "999"}), "5", ContourKind::Segments, false, &counts);
    EXPECT_EQ(counts.figures, 5);
    EXPECT_EQ(counts.maxline, 13);
}

TEST(Isolines, ACheckerboardKeepsEveryEdge) {
    // 100 x 100 alternating cells: every interior edge is a boundary; the
    // corner-touching cells below are separate loops.
    std::vector<std::string> rows;
    for (int r = 0; r < 100; ++r) {
        std::string s;
        // Cells alternate on (r + c) % 2, so every edge between neighbours separates the two
        // classes.
        for (int c = 0; c < 100; ++c) s.push_back((r + c) % 2 ? '9' : '0');
        rows.push_back(s);
    }
    RasterData r = Codes(rows);
    auto seg = Isolines(r, "5", ContourKind::Segments, false);
    auto poly = Isolines(r, "5", ContourKind::Polylines, false);
    std::size_t border = 0, pieces = 0;
    for (const Figure& f : poly) {
        Nodes n = LineNodes(f);
        // Each pair of consecutive nodes in a chain is one piece.
        pieces += n.size() - 1;
        auto onFrame = [](std::pair<double, double> p) {
            return p.first == 0 || p.first == 100 || p.second == 0 || p.second == 100;
        };
        // A chain comes from the frame when its first node lies on x or y 0 or 100.
        if (onFrame(n.front())) ++border;
    }
    // Every interior edge once, and one start record per chain from the frame.
    const std::size_t interior = 2u * 99 * 100;
    EXPECT_EQ(seg.size(), interior + border);
    EXPECT_EQ(pieces, interior + border);
    EXPECT_GT(border, 0u);
    auto areas = Areas(r, "0", false);
    // The 0 cells touch only at corners, so each of the 5000 is an area of its own.
    EXPECT_EQ(areas.size(), 5000u);
}

TEST(Areas, WholeRasterSingleCellsHolesAndIslands) {
    // A class of every cell: one ring along the frame from (xfrom, y1).
    auto all = Areas(Codes({"111", "111"}), "1", false);
    ASSERT_EQ(all.size(), 1u);
    auto parts = AreaParts(all[0]);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].first, "out");
    EXPECT_EQ(parts[0].second.size(), 10u);
    EXPECT_EQ(parts[0].second.front(), std::make_pair(0.0, 1.0));
    EXPECT_EQ(parts[0].second.back(), std::make_pair(0.0, 0.0));
    // For areas, field 3 holds the text "area" and field 4 holds the figure's name.
    EXPECT_EQ(all[0].fields[1], " 1");
    EXPECT_EQ(all[0].fields[3], "area");
    EXPECT_EQ(all[0].fields[4], "A1");
    // One cell: 4 corners from its north-west corner, or the 4 midpoints from
    // the north edge's.
    RasterData single = Codes({"000", "010", "000"});
    // The corners run clockwise from the north-west: (1, 2), (2, 2), (2, 1), (1, 1).
    EXPECT_EQ(AreaParts(Areas(single, "1", false)[0])[0].second, (Nodes{{1, 2}, {2, 2}, {2, 1}, {1, 1}}));
    EXPECT_EQ(AreaParts(Areas(single, "1", true)[0])[0].second, (Nodes{{1.5, 2}, {2, 1.5}, {1.5, 1}, {1, 1.5}}));
    // A missing cell inside is a hole.
    auto holed = Areas(Codes({"111", "1.1", "111"}), "1", false);
    ASSERT_EQ(holed.size(), 1u);
    auto hp = AreaParts(holed[0]);
    ASSERT_EQ(hp.size(), 2u);
    // The second part is the hole, with role "in" and the 4 corners of the missing cell.
    EXPECT_EQ(hp[1].first, "in");
    EXPECT_EQ(hp[1].second.size(), 4u);
    // An island in a hole is a figure of its own and owns its own hole.
    auto nested =
        Areas(Codes({"1111111", "1000001", "1011101", "1010101", "1011101", "1000001", "1111111"}), "1", false);
    ASSERT_EQ(nested.size(), 2u);
    auto outer = AreaParts(nested[0]), island = AreaParts(nested[1]);
    ASSERT_EQ(outer.size(), 2u);
    ASSERT_EQ(island.size(), 2u);
    EXPECT_EQ(outer[1].second.size(), 20u);
    EXPECT_EQ(island[0].second.size(), 12u);
    EXPECT_EQ(island[1].second.size(), 4u);
    // Two class cells touching at a corner: two figures.
    EXPECT_EQ(Areas(Codes({"010", "100"}), "1", false).size(), 2u);
    // A ring of one row has more nodes than 2 x pixelx x pixely.
    auto row = Areas(Codes({"11111"}), "1", false);
    // A 1 × 5 ring has 12 edges, while 2 × 5 × 1 is 10.
    EXPECT_EQ(AreaParts(row[0])[0].second.size(), 12u);
}

TEST(Areas, CodePatchesAndBounds) {
    // The 5 cells fall into three separate patches. Fields 1 and 2 hold the lower and upper
    // bounds.
    RasterData r = Codes({"55211", "52215", "11155", "55..5"});
    auto five = Areas(r, "5", false);
    EXPECT_EQ(five.size(), 3u);
    EXPECT_EQ(five[0].fields[1], " 5");
    EXPECT_EQ(five[0].fields[2], " 5");
    // An open end is written as ±1E+300: "2u-" reaches down to -1E+300, and "2l+" reaches up to
    // 1E+300. No cell lies in 7:9, so that range yields no figures.
    auto below = Areas(r, "2u-", false);
    ASSERT_FALSE(below.empty());
    EXPECT_EQ(below[0].fields[1], "-1E+300");
    EXPECT_EQ(below[0].fields[2], " 2");
    auto above = Areas(r, "2l+", false);
    EXPECT_EQ(above[0].fields[2], " 1E+300");
    EXPECT_TRUE(Areas(r, "7:9", false).empty());
}

TEST(Areas, SmallAndFarCellsKeepTheirRoles) {
    // A 3 x 3 block of 0.1-unit cells encloses 0.09: an outer ring.
    auto small = Areas(Codes({"111", "111", "111"}, 0.1), "1", false);
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(AreaParts(small[0])[0].first, "out");
    // Far from the origin, whole and tiny cells alike.
    for (double cell : {1.0, 0.001}) {
        // The three cells form an L shape and should give one figure with one part, even at
        // coordinates near 4e9 and -3e9.
        auto far = Areas(Codes({"0000", "0110", "0100", "0000"}, cell, 4.0e9, -3.0e9), "1", true);
        ASSERT_EQ(far.size(), 1u) << cell;
        EXPECT_EQ(AreaParts(far[0]).size(), 1u);
    }
    // Whole-unit cells near the origin: a hole stays a hole.
    auto ring = Areas(Codes({"111", "101", "111"}), "1", true);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(AreaParts(ring[0]).size(), 2u);
}

TEST(Areas, NestingAgreesWithRingTests) {
    std::mt19937 gen(11);
    for (int round = 0; round < 60; ++round) {
        // Each round draws a raster of 3 to 16 cells per side. The chance of a class cell cycles
        // from 0.3 to 0.7, and origins and cell sizes vary with the round.
        const int px = 3 + static_cast<int>(gen() % 14), py = 3 + static_cast<int>(gen() % 14);
        const double p = 0.3 + 0.1 * (round % 5);
        std::bernoulli_distribution in(p);
        std::vector<std::uint8_t> cls(static_cast<std::size_t>(px * py));
        for (auto& c : cls) c = in(gen);
        CellGeometry g;
        g.pixelx = px;
        g.pixely = py;
        g.xfrom = round % 3 == 0 ? 1000.5 : 0;
        g.yfrom = -20;
        g.dx = round % 2 ? 1 : 2.5;
        g.dy = round % 4 ? 1 : 0.5;
        for (bool cut : {false, true}) {
            CellEdges e(g);
            e.build(cls);
            std::vector<ClassRing> rings = TraceClassRings(e, cut);
            std::vector<int> owners;
            // For each hole, the owner recorded by the tracer must match the owner found by
            // NestHolesByRingTests. Owners are 1-based ring numbers, so 0 means a hole has none.
            ASSERT_TRUE(NestHolesByRingTests(e, rings, owners));
            for (std::size_t i = 0; i < rings.size(); ++i)
                if (!rings[i].out) {
                    EXPECT_EQ(rings[i].owner, owners[i]) << round << " ring " << i + 1 << (cut ? " cut" : "");
                }
            // Every ring is closed and every hole has an owner.
            for (const ClassRing& ring : rings) {
                EXPECT_NE(ring.area, 0);
                if (!ring.out) {
                    EXPECT_GT(ring.owner, 0);
                }
            }
        }
    }
}

TEST(ContourValues, Items) {
    struct Case {
        const char* item;
        ContourMode mode;
        double lower, upper;
        int lowerFlag, upperFlag;
    };
    // 1E+300 stands for an open bound.
    const double inf = 1E+300;
    // In isoline mode only the upper bound and its flag are checked. For areas, "l" on a lower
    // bound clears lowerFlag, "l" on an upper bound sets upperFlag, and "u" on an open lower bound
    // clears upperFlag, as in "5u-".
    const Case cases[] = {
        {"5", ContourMode::Isolines, 0, 5, 1, 1},   {" 5 u", ContourMode::Isolines, 0, 5, 1, 1},
        {"5l", ContourMode::Isolines, 0, 5, 1, 0},  {"-2.5", ContourMode::Isolines, 0, -2.5, 1, 1},
        {"5", ContourMode::Areas, 5, 5, 1, 1},      {"5+", ContourMode::Areas, 5, inf, 1, 1},
        {"5u+", ContourMode::Areas, 5, inf, 1, 1},  {"5l+", ContourMode::Areas, 5, inf, 0, 1},
        {"5-", ContourMode::Areas, -inf, 5, 1, 1},  {"5u-", ContourMode::Areas, -inf, 5, 1, 0},
        {"5l-", ContourMode::Areas, -inf, 5, 1, 1}, {"-5-", ContourMode::Areas, -inf, -5, 1, 1},
        {"1:2", ContourMode::Areas, 1, 2, 1, 0},    {"1u:2", ContourMode::Areas, 1, 2, 1, 0},
        {"1l:2", ContourMode::Areas, 1, 2, 0, 0},   {"1:2u", ContourMode::Areas, 1, 2, 1, 0},
        {"1:2l", ContourMode::Areas, 1, 2, 1, 1},   {"2l:3", ContourMode::Areas, 2, 3, 0, 0},
    };
    for (const Case& c : cases) {
        ContourEntry e;
        ASSERT_EQ(ValueItemRead(c.item, c.mode, e), "") << c.item;
        EXPECT_EQ(e.upper, c.upper) << c.item;
        EXPECT_EQ(e.upperFlag, c.upperFlag) << c.item;
        if (c.mode == ContourMode::Areas) {
            EXPECT_EQ(e.lower, c.lower) << c.item;
            EXPECT_EQ(e.lowerFlag, c.lowerFlag) << c.item;
        }
    }
    for (const char* bad : {"", " ", "a", "5x", "u", "1:", "5u"}) {
        ContourEntry e;
        // "5u" is rejected only in areas mode.
        ContourMode mode = std::string(bad) == "5u" ? ContourMode::Areas : ContourMode::Isolines;
        EXPECT_NE(ValueItemRead(bad, mode, e), "") << bad;
    }
    std::vector<ContourEntry> list;
    // Spaces around the items are accepted; an empty item, a trailing comma or a non-number is
    // rejected.
    ASSERT_EQ(ReadValueList("1, 2 ,3", ContourMode::Isolines, list), "");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].upper, 2);
    EXPECT_NE(ReadValueList("1,,2", ContourMode::Isolines, list), "");
    EXPECT_NE(ReadValueList("1,2,", ContourMode::Isolines, list), "");
    EXPECT_NE(ReadValueList("1,a", ContourMode::Isolines, list), "");
    // The classes 1:2,2:3 share no cell; 1:2l,2l:3 put 2 into the first.
    ASSERT_EQ(ReadValueList("1:2,2:3", ContourMode::Areas, list), "");
    RasterData two = Codes({"2"});
    std::vector<double> values{2};
    std::vector<std::uint8_t> cls;
    AreaClasses(values, list[0], cls);
    EXPECT_EQ(cls[0], 0);
    AreaClasses(values, list[1], cls);
    EXPECT_EQ(cls[0], 1);
    ASSERT_EQ(ReadValueList("1:2l,2l:3", ContourMode::Areas, list), "");
    AreaClasses(values, list[0], cls);
    EXPECT_EQ(cls[0], 1);
    AreaClasses(values, list[1], cls);
    EXPECT_EQ(cls[0], 0);
    values = {std::numeric_limits<double>::quiet_NaN()};
    AreaClasses(values, list[0], cls);
    EXPECT_EQ(cls[0], 0);
}

TEST(ContourValues, Series) {
    struct Case {
        const char *from, *to, *step;
        bool ratio;
        std::string text, warning;
    };
    const Case cases[] = {
        {"0", "10", "5", false, " 0,  5,  10", ""},
        {"0", "10", "-5", false, "", ""},
        {"10", "0", "-5", false, " 10,  5,  0", ""},
        {"1", "100", "2", true, " 1,  2,  4,  8,  16,  32,  64,  128", ""},
        {"100", "1", "2", true, " 100", ""},
        {"1", "100", "1", true, "", "公比（倍率）は正の値です．1.0も不可"},
        {"1", "100", "0", true, "", "公比（倍率）は正の値です．1.0も不可"},
        {"1", "100", "-2", true, "", "公比（倍率）は正の値です．1.0も不可"},
        {"-1", "10", "2", true, "", "等比数列では始点と終点は同符号です．ゼロもいけません"},
        {"0", "10", "0", false, "", "区間幅に０は使えません"},
        {"a", "10", "1", false, "", "から，まで，区間幅には半角の数値を入れてください"},
        {"0", "1E+9", "1", false, "", "値の数が多すぎます"},
    };
    for (const Case& c : cases) {
        // "kept" shows that the text is left untouched whenever a warning comes back.
        std::string text = "kept";
        std::string w = ValueSeries(c.from, c.to, c.step, c.ratio, text);
        EXPECT_EQ(w, c.warning) << c.from << " " << c.to << " " << c.step;
        EXPECT_EQ(text, c.warning.empty() ? c.text : "kept") << c.from << " " << c.to << " " << c.step;
    }
}

TEST(ContourRun, CellsThatAreNotNumbersAndRastersWithoutExtent) {
    std::vector<double> values;
    // The bad cell is in the first file row, which Grid turns into row 2, column 2 of the raster.
    EXPECT_EQ(CellValues(Grid({{"1", "x"}, {"2", "3"}}), 1, values), "h の値が数値ではありません（行 2　列 2）：x");
    ContourSettings s;
    s.entries = {ContourEntry{}};
    // A cell size of 0 gives a raster with no extent.
    EXPECT_EQ(ContourRun(Grid({{"1", "2"}}, 0), 1, s, "never.csv", {}).message, "ラスタの範囲が0なので計算できません");
}

// A stop asked during the run (the window closed) ends it before the next
// entry: no file is written and nothing is told.
TEST(ContourRun, StopsBeforeTheNextEntryAndWritesNothing) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < 20; ++r) {
        rows.emplace_back();
        // Values run from 0 to 10, so the nine values each cut the grid.
        for (int c = 0; c < 20; ++c) rows.back().push_back(NumberText((r * 7 + c * 3) % 11));
    }
    const RasterData grid = Grid(rows);
    ContourSettings s;
    s.kind = ContourKind::Polylines;
    ASSERT_EQ(ReadValueList("1,2,3,4,5,6,7,8,9", ContourMode::Isolines, s.entries), "");
    const std::string path = ::testing::TempDir() + "contour_run_stopped.csv";
    // A threshold of 2^60 is never reached; this run measures the average number of yields per
    // entry. Its file is removed so that the stopped run's check finds nothing left over.
    testing::StoppingFeedback never(1LL << 60);
    ASSERT_EQ(ContourRun(grid, 1, s, path, never.feedback()).message, "");
    const long long perEntry = never.yields() / 9;
    std::remove(path.c_str());
    testing::StoppingFeedback stop(3);
    const ContourResult res = ContourRun(grid, 1, s, path, stop.feedback());
    EXPECT_EQ(res.message, "");
    EXPECT_TRUE(stop.told());
    // The entry in work is traced to its end.
    EXPECT_LE(stop.yieldsAfterStop(), perEntry + 1);
    EXPECT_FALSE(std::ifstream(path).good());
}

// The whole run takes each entry's classes column by column and skips the
// columns whose range settles them; its figures must be those of the plain
// classes built cell by cell, entry after entry on the same edges. The grids
// have level columns (above, below and at the values), missing cells and
// whole missing columns, so that columns change between uniform and mixed
// from one entry to the next.
TEST(ContourRun, FiguresMatchThePlainClassesEntryByEntry) {
    std::mt19937 gen(47);
    const std::string path = ::testing::TempDir() + "contour_run_plain.csv";
    for (int round = 0; round < 24; ++round) {
        const int px = 2 + static_cast<int>(gen() % 12), py = 1 + static_cast<int>(gen() % 12);
        std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(py));
        std::vector<int> columnKind(static_cast<std::size_t>(px));
        // Column kinds 0 to 2 fill a column with 1, 6 or null; kinds 3 and 4 take random values
        // from 0 to 6, with 0 turned into null.
        for (int& k : columnKind) k = static_cast<int>(gen() % 5);
        for (auto& row : rows)
            for (int c = 0; c < px; ++c) {
                const int kind = columnKind[static_cast<std::size_t>(c)];
                const int v = static_cast<int>(gen() % 7);
                row.push_back(kind == 0 ? "1" : kind == 1 ? "6" : kind == 2 ? "null" : v == 0 ? "null" : NumberText(v));
            }
        const RasterData r = Grid(rows);
        std::vector<double> values;
        ASSERT_EQ(CellValues(r, 1, values), "");
        const ContourKind kind = round % 3 == 0   ? ContourKind::Segments
                                 : round % 3 == 1 ? ContourKind::Polylines
                                                  : ContourKind::Areas;
        const bool cut = round % 2 == 0;
        ContourSettings s;
        s.kind = kind;
        s.cutCorners = cut;
        const ContourMode mode = kind == ContourKind::Areas ? ContourMode::Areas : ContourMode::Isolines;
        const std::string list =
            mode == ContourMode::Areas ? "0:1,1l:3,2:6u,6:7,0l:1u,3:3,0:9,4+,2-" : "1,2.5,1l,6,6l,7,0,3u";
        ASSERT_EQ(ReadValueList(list, mode, s.entries), "");

        // One CellEdges object is rebuilt for each entry, and the counts are added to across
        // entries, as in the run.
        Collect plain;
        ContourCounts counts;
        CellEdges edges(GeometryOf(r));
        std::vector<std::uint8_t> cls;
        for (const ContourEntry& e : s.entries) {
            if (mode == ContourMode::Areas) {
                AreaClasses(values, e, cls);
                edges.build(cls);
                AreaFigures(edges, e, cut, plain, counts);
            } else {
                IsolineClasses(values, e, cls);
                edges.build(cls);
                IsolineFigures(edges, e, kind, cut, plain, counts);
            }
        }
        // An empty Feedback runs without stopping.
        const ContourResult res = ContourRun(r, 1, s, path, {});
        ASSERT_EQ(res.counts.figures, counts.figures) << round;
        if (counts.figures == 0) continue;
        std::ifstream in(path, std::ios::binary);
        std::string line;
        // The first three lines of the file are skipped. Because the file is read in binary, each
        // remaining line's last character, the one just before the newline, is dropped.
        for (int k = 0; k < 3; ++k) std::getline(in, line);
        std::vector<std::string> written;
        while (std::getline(in, line)) written.push_back(line.substr(0, line.size() - 1));
        ASSERT_EQ(written.size(), plain.figures.size()) << round;
        for (std::size_t i = 0; i < written.size(); ++i) {
            std::string joined;
            // The collected fields are rejoined with commas so they can be compared with the
            // written line.
            for (const std::string& f : plain.figures[i].fields) joined += (joined.empty() ? "" : ",") + f;
            EXPECT_EQ(written[i], joined) << round << " figure " << i + 1;
        }
    }
    std::remove(path.c_str());
}

}  // namespace
}  // namespace tv
