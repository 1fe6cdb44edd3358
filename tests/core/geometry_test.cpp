/*
 * Tests the geometry routines: the ring test polygonhit and its PreparedRing form, the area count
 * areahit and AreaFigure, the distances dist_point_line and dist_point_polygon, and dist_f1f2 on
 * raw data and on PreparedFigure. Figures are built into VectorData with Add and checked against
 * table-driven cases, then against the loop-by-loop reading in namespace plain on random and large
 * figures, requiring the same doubles. Runs that can fail construct InTempDir first, so the dump
 * file lands in a throwaway folder and message boxes are recorded; its destructor undoes both when
 * the test ends.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/geometry.h"
#include "core/vector_data.h"
#include "core/xross.h"
#include "platform/app.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

using Pts = std::vector<std::pair<double, double>>;

// One part of a figure to build: the role passed to addPart and its nodes in order.
struct Part {
    std::string role;
    Pts pts;
};

// Appends a figure to a data set and returns its index.
int Add(VectorData& d, const std::string& type, const std::vector<Part>& parts) {
    // Names each figure "f" plus one more than the current object count, so figures added to one
    // data set get distinct names; each part is opened with addPart before its nodes are added.
    const int j = d.addFigure(type, "f" + std::to_string(d.objn() + 1));
    for (const Part& p : parts) {
        d.addPart(p.role);
        for (auto [x, y] : p.pts) d.addNode(x, y);
    }
    return j;
}

// The hole lies 4 units inside every side of the square, so (5,5) is 1 from the hole's outline and
// (12,5) is 2 from the square's right side, as the distance cases expect.
const Pts kSquare10{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Pts kHole{{4, 4}, {6, 4}, {6, 6}, {4, 6}};

// Runs a test in its own empty folder (the ring test writes its dump file in
// the current folder) and records the message boxes.
class InTempDir {
public:
    // Saves the working folder before changing it. The name joins the process id with a
    // per-process counter, so two fixtures in one run never share a folder.
    InTempDir() {
        old_ = fs::current_path();
        static int n = 0;
        dir_ =
            fs::temp_directory_path() / ("tovelari_geometry_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::create_directories(dir_);
        fs::current_path(dir_);
        App::instance().setMessageService(&messages);
    }
    // Undoes the constructor in reverse order; the error_code overload of remove_all keeps a
    // failed cleanup from throwing out of the destructor.
    ~InTempDir() {
        App::instance().setMessageService(nullptr);
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Collects the message boxes shown while the fixture lives; tests require it to stay empty,
    // because a fault only becomes a stop through GeoFaultStop.
    RecordingMessages messages;

private:
    fs::path old_, dir_;
};

// Reads in binary so the dump's \r\n line ends are compared byte for byte.
std::string ReadBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Splits the ring into the separate x and y arrays polygonhit takes. polygonhit may rewrite them
// and the count (see the merge tests), so it works on local copies. With no fault pointer, any
// fault fails the test; with one, the fault is handed back unchecked.
int RingHit(const Pts& ring, double x, double y, GeoFault* fault = nullptr) {
    std::vector<double> px, py;
    for (auto [a, b] : ring) {
        px.push_back(a);
        py.push_back(b);
    }
    int n = static_cast<int>(px.size());
    int hit = -1;
    // hit starts at -1 so a call that never sets it shows up as a mismatch.
    GeoFault f = polygonhit(hit, x, y, n, px, py);
    if (fault) *fault = f;
    else EXPECT_EQ(f, GeoFault::None);
    return hit;
}

// ------------------------------------------------------------ polygonhit

struct RingCase {
    // Expected result: 1 for inside or on the outline as polygonhit reads it, 0 for outside.
    const char* name;
    Pts ring;
    double x, y;
    int hit;
};

// Most points on an edge or vertex count as inside; the staircase and diamond cases aim at
// vertices where a horizontal ray from the point runs along an edge or grazes a vertex where the
// outline turns back.
TEST(PolygonHit, SquareStaircaseAndDiamond) {
    const Pts square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Pts stairs{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {0, 2}};
    const Pts diamond{{1, 0}, {2, 1}, {1, 2}, {0, 1}};
    const RingCase cases[] = {
        {"square centre", square, 0.5, 0.5, 1},
        {"square right of it", square, 2, 0.5, 0},
        {"square left of it", square, -1, 0.5, 0},
        {"square bottom edge", square, 0.5, 0, 1},
        {"square left vertical edge", square, 0, 0.5, 1},
        {"square vertex where the outline turns back", square, 1, 0, 1},
        {"square top right vertex", square, 1, 1, 1},
        {"square above", square, 0.5, 1.5, 0},
        {"stairs vertex where a vertical edge starts", stairs, 1, 0, 0},
        {"stairs end of a vertical edge", stairs, 1, 1, 1},
        {"stairs inside", stairs, 0.5, 0.5, 1},
        {"stairs notch", stairs, 1.5, 0.5, 0},
        {"stairs on the vertical edge", stairs, 1, 0.5, 1},
        {"diamond ray touches a turning vertex", diamond, 0, 0, 0},
        {"diamond turning vertex", diamond, 0, 1, 1},
        {"diamond ray through two vertices", diamond, 1, -1, 0},
        {"diamond inside", diamond, 1, 0.5, 1},
        {"diamond top vertex", diamond, 1, 2, 1},
        {"diamond above", diamond, 1, 3, 0},
    };
    // The case name is streamed into the failure message so a failing row can be found.
    for (const RingCase& c : cases) EXPECT_EQ(RingHit(c.ring, c.x, c.y), c.hit) << c.name;
}

// The run (0,0),(0,1),(0,2) on x = 0 collapses to its ends: n drops from 5 to 4 and later vertices
// shift left by one. Index 4 keeps its old value (1,0), and index 5, (77,88), lies beyond the
// count and is untouched.
TEST(PolygonHit, MergesVerticalRunsInTheCallersArrays) {
    std::vector<double> px{0, 0, 0, 1, 1, 77};
    std::vector<double> py{0, 1, 2, 2, 0, 88};
    int n = 5;
    int hit = 0;
    ASSERT_EQ(polygonhit(hit, 0.5, 1, n, px, py), GeoFault::None);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(px, (std::vector<double>{0, 0, 1, 1, 1, 77}));
    EXPECT_EQ(py, (std::vector<double>{0, 2, 2, 0, 0, 88}));
}

// Vertices 4, 0 and 1 all have x = 0, so the merge must follow the run from the ring's end back
// round to its start; the RingHit checks then confirm the inside and outside readings on fresh
// copies.
TEST(PolygonHit, MergesRunsAcrossTheRingsStart) {
    // Vertex 1 lies inside a vertical run that wraps round the ring's end.
    std::vector<double> px{0, 0, 3, 3, 0};
    std::vector<double> py{1, 2, 2, 0, 0};
    int n = 5;
    int hit = 0;
    ASSERT_EQ(polygonhit(hit, 0, 1.5, n, px, py), GeoFault::None);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(RingHit({{0, 1}, {0, 2}, {3, 2}, {3, 0}, {0, 0}}, 1, 1), 1);
    EXPECT_EQ(RingHit({{0, 1}, {0, 2}, {3, 2}, {3, 0}, {0, 0}}, -1, 1), 0);
}

// A count of 0 or below gives outside, and a negative count is written back as 0. The count is
// also clamped to the arrays' length, so 1000 becomes 2.
TEST(PolygonHit, SmallAndOversizedCounts) {
    std::vector<double> px{0, 1}, py{0, 0};
    int hit = -1;
    int n = 0;
    ASSERT_EQ(polygonhit(hit, 0, 0, n, px, py), GeoFault::None);
    EXPECT_EQ(hit, 0);
    n = -3;
    ASSERT_EQ(polygonhit(hit, 0, 0, n, px, py), GeoFault::None);
    EXPECT_EQ(hit, 0);
    EXPECT_EQ(n, 0);
    // A two-vertex ring is a doubled segment: points on it lie on the outline.
    n = 2;
    ASSERT_EQ(polygonhit(hit, 0.5, 0, n, px, py), GeoFault::None);
    EXPECT_EQ(hit, 1);
    n = 2;
    ASSERT_EQ(polygonhit(hit, 0.5, 1, n, px, py), GeoFault::None);
    EXPECT_EQ(hit, 0);
    // A count beyond the arrays reads only the arrays.
    n = 1000;
    ASSERT_EQ(polygonhit(hit, 0.5, 0, n, px, py), GeoFault::None);
    EXPECT_EQ(n, 2);
}

TEST(PolygonHit, TwoVerticalEdgesInARowFailWithDumpAndWarning) {
    InTempDir dir;
    // A ring standing on one vertical line merges to two vertices; a point on
    // that line away from the ring meets two vertical edges in a row. The
    // test itself tells nothing and writes nothing; the run that gives the
    // fault back writes the dump and carries the warning.
    std::vector<double> px{0, 0, 0}, py{0, 1, 2.5};
    int n = 3;
    int hit = 7;
    // hit starts at 7 so the check below shows it is set to 0 even when the call fails.
    GeoFault f = polygonhit(hit, 0, 5, n, px, py);
    EXPECT_EQ(f, GeoFault::VerticalRun);
    EXPECT_EQ(hit, 0);
    // Neither a message box nor the dump file exists yet; both come only from GeoFaultStop.
    EXPECT_TRUE(dir.messages.shown.empty());
    EXPECT_FALSE(std::filesystem::exists("垂直の辺が連続Error.csv"));
    // GeoFaultStop turns the fault into a RunStatus that reads false and carries the text; the
    // dump it writes holds the merged ring: a count line, a header and one row per vertex, each
    // ending in \r\n.
    const RunStatus stopped = GeoFaultStop(f);
    EXPECT_FALSE(stopped);
    EXPECT_EQ(stopped.message, "垂直の辺が連続");
    EXPECT_EQ(ReadBytes("垂直の辺が連続Error.csv"), "cnode&, 2 \r\nnode,x,y\r\n 1 , 0 , 2.5 \r\n 2 , 0 , 1 \r\n");
    // A later failure replaces the whole file, however long the old one was.
    {
        // Fills the dump with 500 bytes longer than any new content, so a rewrite that did not
        // truncate would leave trailing 'z's.
        std::ofstream old("垂直の辺が連続Error.csv", std::ios::binary | std::ios::trunc);
        old << std::string(500, 'z');
    }
    px = {7, 7};
    py = {-1, 3};
    n = 2;
    f = polygonhit(hit, 7, 9, n, px, py);
    EXPECT_EQ(f, GeoFault::VerticalRun);
    EXPECT_EQ(GeoFaultStop(f).message, "垂直の辺が連続");
    EXPECT_EQ(ReadBytes("垂直の辺が連続Error.csv"), "cnode&, 2 \r\nnode,x,y\r\n 1 , 7 ,-1 \r\n 2 , 7 , 3 \r\n");
    EXPECT_TRUE(dir.messages.shown.empty());
    // On the ring's own edge the point is inside before any failure.
    px = {0, 0, 0};
    py = {0, 1, 2.5};
    n = 3;
    // The point (0,1.5) lies on the merged segment from (0,0) to (0,2.5), so the on-outline
    // reading answers 1 before the vertical-run check can fail.
    EXPECT_EQ(polygonhit(hit, 0, 1.5, n, px, py), GeoFault::None);
    EXPECT_EQ(hit, 1);
    // A single vertex on the point's vertical line fails; off it, outside.
    f = GeoFault::None;
    // A one-vertex ring at x = 3 tested from a point at x = 3 fails like a vertical run; from x =
    // 4 it is simply outside.
    RingHit({{3, 3}}, 3, 0, &f);
    EXPECT_EQ(f, GeoFault::VerticalRun);
    EXPECT_EQ(RingHit({{3, 3}}, 4, 3), 0);
}

TEST(PolygonHit, TinyAndHugeCoordinatesKeepTheirTurns) {
    // The turn tests multiply two differences: 1e-200 squared would be 0 and
    // read as two vertical edges in a row.
    const double e = 1e-200;
    // e is a vertex of the tiny square and e/2,e/2 its centre; with h the huge square's corner
    // (h,-h) must still read as on the outline.
    EXPECT_EQ(RingHit({{0, 0}, {e, 0}, {e, e}, {0, e}}, e, 0), 1);
    EXPECT_EQ(RingHit({{0, 0}, {e, 0}, {e, e}, {0, e}}, e / 2, e / 2), 1);
    const double h = 1e200;
    EXPECT_EQ(RingHit({{-h, -h}, {h, -h}, {h, h}, {-h, h}}, h, -h), 1);
}

// ------------------------------------------------------------ PreparedRing against polygonhit

TEST(PreparedRing, AgreesWithPolygonHitOnRandomRings) {
    // PreparedRing must hand back the same fault as polygonhit, so faulting rounds write their
    // dump here rather than in the test's working folder.
    InTempDir dir;  // failures write their dump here
    std::mt19937 rng(12345);
    int compared = 0, failures = 0, indexed = 0;
    for (int round = 0; round < 600; ++round) {
        // Small integer coordinates make vertical runs, repeated vertices and
        // points on edges and vertices common.
        const int n = round < 400 ? 1 + static_cast<int>(rng() % 12) : 48 + static_cast<int>(rng() % 80);
        // Every third round draws coordinates from 0..3 instead of 0..8, crowding vertices
        // together.
        const int span = round % 3 == 0 ? 3 : 8;
        std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            x[static_cast<std::size_t>(i)] = static_cast<double>(rng() % (span + 1));
            y[static_cast<std::size_t>(i)] = static_cast<double>(rng() % (span + 1));
        }
        const PreparedRing ring(x, y);
        // Counts prepared rings with at least 48 vertices that are not fragile(); the check at the
        // end requires more than 50 such rings, so that path is really compared.
        if (ring.count() >= 48 && !ring.fragile()) ++indexed;
        for (int k = 0; k < 60; ++k) {
            // Test points lie on a half-unit grid one unit beyond the coordinate range: with span
            // 3, rng % 11 gives 0..10, minus 2 gives -2..8, halved gives -1..4.
            const double px = (static_cast<double>(rng() % (2 * span + 5)) - 2) / 2;
            const double py = (static_cast<double>(rng() % (2 * span + 5)) - 2) / 2;
            // Fresh copies for every point, because polygonhit rewrites its arrays and count; the
            // prepared ring is built once from the originals.
            std::vector<double> cx = x, cy = y;
            int cn = n;
            int want = -1, got = -2;
            const GeoFault fw = polygonhit(want, px, py, cn, cx, cy);
            // The hit values only have to match when no fault comes back; a failed call's hit is
            // not compared.
            const GeoFault fg = ring.test(px, py, got);
            ASSERT_EQ(fg, fw) << "round " << round << " point " << px << "," << py;
            if (fw == GeoFault::None) {
                ASSERT_EQ(got, want) << "round " << round << " point " << px << "," << py;
            } else {
                ++failures;
            }
            ++compared;
        }
    }
    // The run must meet at least one fault, prove that many indexed rings were built, and make all
    // 600 × 60 comparisons.
    EXPECT_GT(failures, 0);
    EXPECT_GT(indexed, 50);
    EXPECT_EQ(compared, 600 * 60);
}

// ------------------------------------------------------------ areahit

struct AreaCase {
    // hitall is the expected count: 1 inside the area, 0 outside or in a hole, 2 where two outer
    // rings overlap.
    const char* name;
    std::vector<Part> parts;
    double x, y;
    int hitall;
};

// A hole whose first node, (0, 5), is also the outer ring's first node.
const std::vector<Part> kHoleOnOutline{{"in", {{0, 5}, {3, 3}, {3, 7}}},
                                       {"out", {{0, 5}, {0, 0}, {10, 0}, {10, 10}, {0, 10}}}};

TEST(AreaHit, CountsRingsByRoleAndNesting) {
    const std::vector<Part> withHole{{"out", kSquare10}, {"in", kHole}};
    const std::vector<Part> holeOnly{{"in", kHole}};
    const Pts far{{20, 0}, {30, 0}, {30, 10}, {20, 10}};
    const Pts overlap{{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    // The outermost ring's role sets the starting count: an outermost "in" ring means a point
    // outside every ring still counts 1, as "only a hole, outside it" shows. Each ring that
    // contains the point then adds 1 for "out" and takes 1 for "in".
    const AreaCase cases[] = {
        {"in the hole", withHole, 5, 5, 0},
        {"in the area", withHole, 1, 1, 1},
        {"outside", withHole, 20, 20, 0},
        {"corner of the outer ring", withHole, 0, 0, 1},
        {"corner of the hole", withHole, 4, 4, 0},
        {"hole listed first", {{"in", kHole}, {"out", kSquare10}}, 1, 1, 1},
        {"only a hole, outside it", holeOnly, 20, 20, 1},
        {"only a hole, inside it", holeOnly, 5, 5, 0},
        {"two disjoint rings, first", {{"out", kSquare10}, {"out", far}}, 5, 5, 1},
        {"two disjoint rings, second", {{"out", kSquare10}, {"out", far}}, 25, 5, 1},
        {"two overlapping rings, both", {{"out", kSquare10}, {"out", overlap}}, 7, 7, 2},
        {"disjoint in then out, outside both", {{"in", kHole}, {"out", far}}, 50, 50, 1},
        {"polygon", {{"out", kSquare10}}, 3, 3, 1},
        {"strange role of a ring that holds no point", {{"out", kSquare10}, {"zz", far}}, 3, 3, 1},
        // A hole whose first node lies on the outer ring, listed first: the
        // nesting is decided at nodes clear of the other ring.
        {"hole starting on the outer ring, far outside", kHoleOnOutline, 20, 20, 0},
        {"hole starting on the outer ring, in the area", kHoleOnOutline, 5, 5, 1},
        {"hole starting on the outer ring, in the hole", kHoleOnOutline, 2, 5, 0},
        {"outer ring listed first, far outside", {kHoleOnOutline[1], kHoleOnOutline[0]}, 20, 20, 0},
        {"outer ring listed first, in the area", {kHoleOnOutline[1], kHoleOnOutline[0]}, 5, 5, 1},
    };
    // A fresh data set per case keeps figure index j the same in every case.
    for (const AreaCase& c : cases) {
        VectorData d;
        const int j = Add(d, "area", c.parts);
        int h = -99;
        ASSERT_EQ(areahit(h, j, c.x, c.y, d), GeoFault::None) << c.name;
        EXPECT_EQ(h, c.hitall) << c.name;
        // The prepared figure gives the same count.
        AreaFigure prepared(FigureOf(d, j));
        int h2 = -99;
        ASSERT_EQ(prepared.hit(c.x, c.y, h2), GeoFault::None) << c.name;
        EXPECT_EQ(h2, c.hitall) << c.name;
    }
}

// Each case has its own expected fault; a strange role fails only where that ring is outermost or
// contains the point, so ("out","Out") fails at (25,5) inside "Out" while an unused "zz" ring
// passes above. Roles are matched case-sensitively.
TEST(AreaHit, FailsOnStrangeRolesAndFiguresWithoutNodes) {
    struct FailCase {
        const char* name;
        std::vector<Part> parts;
        double x, y;
        GeoFault fault;
    };
    const Pts far{{20, 0}, {30, 0}, {30, 10}, {20, 10}};
    const FailCase cases[] = {
        {"outermost ring without role", {{"", kSquare10}}, 50, 50, GeoFault::UnknownRole},
        {"outermost ring of a tree role", {{"root", kSquare10}, {"in", kHole}}, 5, 5, GeoFault::UnknownRole},
        {"containing ring of a strange role", {{"out", kSquare10}, {"Out", far}}, 25, 5, GeoFault::UnknownRole},
        {"no parts", {}, 1, 1, GeoFault::NoParts},
        {"parts without nodes", {{"out", {}}, {"in", {}}}, 1, 1, GeoFault::NoParts},
    };
    for (const FailCase& c : cases) {
        VectorData d;
        const int j = Add(d, "area", c.parts);
        int h = 0;
        // Every fault here must also have a non-empty text from GeoFaultText.
        EXPECT_EQ(areahit(h, j, c.x, c.y, d), c.fault) << c.name;
        EXPECT_FALSE(GeoFaultText(c.fault).empty()) << c.name;
    }
}

// A part with no nodes is skipped, so the square alone decides: 1 inside, 0 outside.
TEST(AreaHit, EmptyPartIsIgnored) {
    VectorData d;
    const int j = Add(d, "area", {{"in", {}}, {"out", kSquare10}});
    int h = 0;
    ASSERT_EQ(areahit(h, j, 5, 5, d), GeoFault::None);
    EXPECT_EQ(h, 1);
    ASSERT_EQ(areahit(h, j, 50, 5, d), GeoFault::None);
    EXPECT_EQ(h, 0);
}

TEST(AreaHit, NestingFailureIsReportedOnEveryCall) {
    InTempDir dir;
    // The one-node ring stands on the vertical line through the first node
    // of the square, so the nesting analysis fails.
    VectorData d;
    // The one-node ring (0,20) lies on x = 0, the vertical line through the square's first node
    // (0,0), so testing that node against it fails.
    const int j = Add(d, "area", {{"out", kSquare10}, {"in", {{0, 20}}}});
    AreaFigure a(FigureOf(d, j));
    int h = 0;
    // The fault comes back on every hit call, not only the first, so the failed nesting is kept in
    // the AreaFigure.
    EXPECT_EQ(a.hit(5, 5, h), GeoFault::VerticalRun);
    EXPECT_EQ(a.hit(6, 5, h), GeoFault::VerticalRun);
    EXPECT_TRUE(dir.messages.shown.empty());
    // The failing ring is the one kept for the dump.
    EXPECT_EQ(LastVerticalRun().x, std::vector<double>{0});
    EXPECT_EQ(LastVerticalRun().y, std::vector<double>{20});
    EXPECT_EQ(GeoFaultStop(GeoFault::VerticalRun).message, "垂直の辺が連続");
    EXPECT_EQ(ReadBytes("垂直の辺が連続Error.csv"), "cnode&, 1 \r\nnode,x,y\r\n 1 , 0 , 20 \r\n");
}

// ------------------------------------------------------------ dist_point_line, dist_point_polygon

TEST(DistPointLine, VerticesAndFeet) {
    // Each case gives an open polyline as separate x and y arrays, a point and the expected
    // shortest distance.
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double px, py, want;
    };
    // No closing segment is added: from (0,10) the nearest points of (0,0)-(10,0)-(10,10) are the
    // two ends, both 10 away. With no points the answer is 1e300, and a zero-length segment
    // behaves as its single point.
    const Case cases[] = {
        {"foot at the middle", {0, 10}, {0, 0}, 5, 3, 3},
        {"before the start, to the vertex", {0, 10}, {0, 0}, -3, 4, 5},
        {"after the end", {0, 10}, {0, 0}, 13, 4, 5},
        {"on the line", {0, 10}, {0, 0}, 5, 0, 0},
        {"no closing segment", {0, 10, 10}, {0, 0, 10}, 0, 10, 10},
        {"one point", {3}, {4}, 0, 0, 5},
        {"no points", {}, {}, 1, 1, 1e300},
        {"segment of length 0 inside", {0, 5, 5, 10}, {0, 0, 0, 0}, 5, 2, 2},
        {"only a segment of length 0", {2, 2}, {0, 0}, 2, 3, 3},
    };
    for (const Case& c : cases) {
        double d = -1;
        dist_point_line(d, c.px, c.py, static_cast<int>(c.x.size()), c.x, c.y);
        EXPECT_DOUBLE_EQ(d, c.want) << c.name;
    }
    double d = 0;
    const std::vector<double> x{0, 10}, y{0, 0};
    // A negative count also yields 1e300 rather than reading the arrays.
    dist_point_line(d, 5, 3, -1, x, y);
    EXPECT_EQ(d, 1e300);
}

TEST(DistPointPolygon, InsideHolesAndRings) {
    struct Case {
        const char* name;
        std::vector<Part> parts;
        double x, y, want;
    };
    const Pts triangle{{0, 0}, {10, 0}, {10, 10}};
    const std::vector<Part> withHole{{"out", kSquare10}, {"in", kHole}};
    // Rings are closed: (0,10) lies √50 from the triangle's closing edge y = x. A point inside the
    // area gives 0; one inside the hole gives its distance to the hole's ring, 1 at (5,5).
    const Case cases[] = {
        {"triangle's closing edge", {{"out", triangle}}, 0, 10, std::sqrt(50.0)},
        {"inside the area", withHole, 1, 1, 0},
        {"inside the hole", withHole, 5, 5, 1},
        {"outside", withHole, 12, 5, 2},
        {"corner of the hole", withHole, 4, 4, 0},
        {"on the boundary", {{"out", kSquare10}}, 10, 3, 0},
        {"one-node ring", {{"out", {{3, 4}}}}, 0, 0, 5},
    };
    for (const Case& c : cases) {
        VectorData d;
        const int j = Add(d, "area", c.parts);
        double dist = -1;
        ASSERT_EQ(dist_point_polygon(dist, j, c.x, c.y, d), GeoFault::None) << c.name;
        EXPECT_DOUBLE_EQ(dist, c.want) << c.name;
    }
    VectorData d;
    // A ring of role "hole" is neither "out" nor "in" and fails as an unknown role.
    const int j = Add(d, "area", {{"hole", kSquare10}});
    double dist = 0;
    EXPECT_EQ(dist_point_polygon(dist, j, 1, 1, d), GeoFault::UnknownRole);
}

// ------------------------------------------------------------ dist_f1f2

struct Fig {
    // A figure to build: the type string dist_f1f2 dispatches on, and its parts.
    std::string type;
    std::vector<Part> parts;
};

// A point figure is one part of empty role holding one node; lines use "root" and polygons "out".
Fig Point(double x, double y) { return {"point", {{"", {{x, y}}}}}; }
Fig Line(Pts p) { return {"line", {{"root", std::move(p)}}}; }
Fig Polygon(Pts p) { return {"polygon", {{"out", std::move(p)}}}; }

// Builds each figure in its own data set, since dist_f1f2 takes two figure indices and two data
// sets.
GeoFault Measure(const Fig& a, const Fig& b, double& dist) {
    VectorData d1, d2;
    const int j1 = Add(d1, a.type, a.parts);
    const int j2 = Add(d2, b.type, b.parts);
    return dist_f1f2(dist, j1, j2, d1, d2);
}

TEST(DistF1F2, ExamplesInBothOrders) {
    struct Case {
        const char* name;
        Fig a, b;
        double want;
    };
    const Fig square = Polygon(kSquare10);
    const Fig area{"area", {{"out", kSquare10}, {"in", kHole}}};
    const Fig tree{"tree", {{"root", {{0, 0}, {10, 0}}}, {"connect 2", {{10, 0}, {10, 10}}}}};
    const Case cases[] = {
        {"two points", Point(0, 0), Point(3, 4), 5},
        {"same point", Point(2, 2), Point(2, 2), 0},
        {"point and line", Point(5, 3), Line({{0, 0}, {10, 0}}), 3},
        {"point and open corner", Point(0, 10), Line({{0, 0}, {10, 0}, {10, 10}}), 10},
        {"point and triangle", Point(0, 10), Polygon({{0, 0}, {10, 0}, {10, 10}}), std::sqrt(50.0)},
        {"point inside a polygon", Point(3, 3), square, 0},
        {"crossing lines", Line({{0, 0}, {10, 10}}), Line({{0, 10}, {10, 0}}), 0},
        {"parallel lines", Line({{0, 0}, {10, 0}}), Line({{0, 5}, {10, 5}}), 5},
        {"touching lines", Line({{0, 0}, {10, 0}}), Line({{10, 0}, {10, 5}}), 0},
        {"line crossing a square", square, Line({{-5, 5}, {15, 5}}), 0},
        {"line inside a square", square, Line({{2, 2}, {8, 8}}), 0},
        {"squares apart", square, Polygon({{20, 0}, {30, 0}, {30, 10}, {20, 10}}), 10},
        {"square inside a square", square, Polygon({{2, 2}, {4, 2}, {4, 4}, {2, 4}}), 0},
        {"polygon in the hole of an area", area, Polygon({{4.5, 4.5}, {5.5, 4.5}, {5.5, 5.5}, {4.5, 5.5}}), 0.5},
        {"tree and point", tree, Point(12, 5), 2},
        {"line and polygon apart", Line({{-3, 0}, {-3, 10}}), square, 3},
        {"line in the hole of an area", Line({{4.5, 5}, {5.5, 5}}), area, 0.5},
        {"point far from an area whose hole starts on its outline",
         Point(50, 50),
         {"area", kHoleOnOutline},
         std::sqrt(2.0) * 40},
        {"point without a node", {"point", {}}, square, 1e300},
        {"point and line without parts", Point(1, 1), {"line", {}}, 1e300},
        {"point and line with an empty part", Point(1, 1), {"line", {{"root", {}}}}, 1e300},
    };
    // Every case is run in both orders; the result must be the same double each way and no fault
    // may appear.
    for (const Case& c : cases) {
        double d = -1;
        ASSERT_EQ(Measure(c.a, c.b, d), GeoFault::None) << c.name;
        EXPECT_DOUBLE_EQ(d, c.want) << c.name;
        ASSERT_EQ(Measure(c.b, c.a, d), GeoFault::None) << c.name << " (swapped)";
        EXPECT_DOUBLE_EQ(d, c.want) << c.name << " (swapped)";
    }
}

TEST(DistF1F2, Failures) {
    struct Case {
        const char* name;
        Fig a, b;
        GeoFault fault;
    };
    const Fig square = Polygon(kSquare10);
    // Type names are matched exactly: "Point" and "circle" are unknown, and an empty type too.
    const Case cases[] = {
        {"unknown type first", {"Point", {{"", {{0, 0}}}}}, square, GeoFault::UnknownType},
        {"unknown type second", square, {"circle", {{"out", kSquare10}}}, GeoFault::UnknownType},
        {"empty type", Point(0, 0), {"", {}}, GeoFault::UnknownType},
        {"area of a strange role", Point(0, 0), {"area", {{"ring", kSquare10}}}, GeoFault::UnknownRole},
        {"area without parts", Line({{0, 0}, {1, 1}}), {"area", {}}, GeoFault::NoParts},
        {"area without parts and a point", Point(0, 0), {"area", {}}, GeoFault::NoParts},
        // A node of the area lies inside the square, so the distance is
        // already 0; a node of the square inside the ring of a strange role
        // still makes the later test fail.
        {"a later ring test fails after an inside node",
         {"area", {{"out", kSquare10}, {"hole", {{1, 1}, {2, 1}, {2, 2}, {1, 2}}}}},
         Polygon({{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}),
         GeoFault::UnknownRole},
    };
    for (const Case& c : cases) {
        double d = 0;
        EXPECT_EQ(Measure(c.a, c.b, d), c.fault) << c.name;
        EXPECT_EQ(Measure(c.b, c.a, d), c.fault) << c.name << " (swapped)";
    }
    // Nothing to test against an area without parts: no ring test runs.
    double d = 0;
    EXPECT_EQ(Measure({"line", {}}, {"area", {}}, d), GeoFault::None);
    EXPECT_EQ(d, 1e300);
}

// ------------------------------------------------------------ against a plain reading of the rules

// The routines written out loop by loop, without preparation or indexes.
namespace plain {

// Nesting first: for each ring p, take a test node (its first, or failing that its first node not
// on any other ring) and count how many other rings contain it. The ring with the smallest count,
// the earliest on ties, is outermost and its role sets the start; then each ring containing (x,y)
// adds 1 for "out" and takes 1 for "in". Example with kSquare10 and kHole at (5,5): start 0, +1
// for the square, -1 for the hole, giving 0.
GeoFault AreaHit(int& hitall, const VectorData& d, int j, double x, double y) {
    const int n = d.noden(j);
    // Works on copies because polygonhit rewrites the arrays it gets.
    auto ringHit = [&](int q, double px, double py, int& h) {
        auto sx = d.partX(j, q), sy = d.partY(j, q);
        std::vector<double> cx(sx.begin(), sx.end()), cy(sy.begin(), sy.end());
        int cn = static_cast<int>(cx.size());
        return polygonhit(h, px, py, cn, cx, cy);
    };
    // On the outline of ring q as the ring test reads it (vertical runs
    // merged).
    auto onRing = [&](int q, double px, double py) {
        auto sx = d.partX(j, q), sy = d.partY(j, q);
        std::vector<double> cx(sx.begin(), sx.end()), cy(sy.begin(), sy.end());
        int cn = static_cast<int>(cx.size());
        int h = 0;
        (void)polygonhit(h, px, py, cn, cx, cy);
        for (int i = 0; i < cn; ++i) {
            const int e = i + 1 == cn ? 0 : i + 1;
            const double x1 = cx[static_cast<std::size_t>(i)], y1 = cy[static_cast<std::size_t>(i)];
            const double x2 = cx[static_cast<std::size_t>(e)], y2 = cy[static_cast<std::size_t>(e)];
            if (px < std::min(x1, x2) || px > std::max(x1, x2) || py < std::min(y1, y2) || py > std::max(y1, y2))
                continue;
            if ((x2 - x1) * (py - y1) == (y2 - y1) * (px - x1)) return true;
        }
        return false;
    };
    auto onOther = [&](int p, double px, double py) {
        for (int q = 1; q <= n; ++q)
            if (q != p && onRing(q, px, py)) return true;
        return false;
    };
    std::vector<int> depth(static_cast<std::size_t>(n) + 1, 0), inside(static_cast<std::size_t>(n) + 1, 0);
    for (int p = 1; p <= n; ++p) {
        // The ring's first node, or its first node off every other ring.
        double px = d.nodex(j, p, 1), py = d.nodey(j, p, 1);
        // A node lying on another ring could read as inside it, so the first node clear of every
        // other ring is used; if none is clear, the first node stays.
        if (onOther(p, px, py))
            for (int k = 2; k <= d.Polygonnode(j, p); ++k)
                if (!onOther(p, d.nodex(j, p, k), d.nodey(j, p, k))) {
                    px = d.nodex(j, p, k);
                    py = d.nodey(j, p, k);
                    break;
                }
        for (int q = 1; q <= n; ++q) {
            if (q == p) continue;
            int h = 0;
            // Any failed ring test is reported as VerticalRun.
            if (Failed(ringHit(q, px, py, h))) return GeoFault::VerticalRun;
            depth[static_cast<std::size_t>(p)] += h;
        }
    }
    for (int q = 1; q <= n; ++q)
        if (Failed(ringHit(q, x, y, inside[static_cast<std::size_t>(q)]))) return GeoFault::VerticalRun;
    // best starts above any possible count of containing rings, so the first ring always sets it.
    int outer = 0, best = 1073741824;
    for (int p = 1; p <= n; ++p)
        if (depth[static_cast<std::size_t>(p)] < best) {
            best = depth[static_cast<std::size_t>(p)];
            outer = p;
        }
    // Checked only after the loops, which do nothing when there are no parts, leaving outer at 0.
    if (n == 0) return GeoFault::NoParts;
    if (d.mergin(j, outer) == "out") hitall = 0;
    else if (d.mergin(j, outer) == "in") hitall = 1;
    else return GeoFault::UnknownRole;
    for (int q = 1; q <= n; ++q) {
        if (!inside[static_cast<std::size_t>(q)]) continue;
        if (d.mergin(j, q) == "out") ++hitall;
        else if (d.mergin(j, q) == "in") --hitall;
        else return GeoFault::UnknownRole;
    }
    return GeoFault::None;
}

// Distance from (x,y) to part k of figure j; for a closed ring the first node is appended so the
// closing edge is measured too.
void PartLine(double& ddd, const VectorData& d, int j, int k, double x, double y, bool closed) {
    auto sx = d.partX(j, k), sy = d.partY(j, k);
    std::vector<double> px(sx.begin(), sx.end()), py(sy.begin(), sy.end());
    if (closed) {
        px.push_back(px[0]);
        py.push_back(py[0]);
    }
    dist_point_line(ddd, x, y, static_cast<int>(px.size()), px, py);
}

// Distance 0 only when the area count is exactly 1; otherwise the least distance to any of the
// figure's closed rings, starting from 1e300.
GeoFault PointPolygon(double& ddd, const VectorData& d, int j, double x, double y) {
    ddd = 1e300;
    int h = 0;
    if (GeoFault f = AreaHit(h, d, j, x, y); Failed(f)) return f;
    if (h == 1) {
        ddd = 0;
        return GeoFault::None;
    }
    for (int k = 1; k <= d.noden(j); ++k) {
        double e = 0;
        PartLine(e, d, j, k, x, y, true);
        if (e < ddd) ddd = e;
    }
    return GeoFault::None;
}

// "polygon" and "area" are areal. Each figure's nodes are measured against the other, as
// point-in-area distance when the other is areal and as open polyline distance otherwise; then
// every edge pair is tested for a crossing, which sets the distance to 0. Areal figures include
// their closing edge (n edges), linear ones n - 1.
GeoFault F1F2(double& dist, const VectorData& d1, int j1, const VectorData& d2, int j2) {
    dist = 1e300;
    auto areal = [](std::string_view t) { return t == "polygon" || t == "area"; };
    const bool r1 = areal(d1.objtype(j1)), r2 = areal(d2.objtype(j2));
    auto take = [&](double v) {
        if (v < dist) dist = v;
    };
    auto nodesTo = [&](const VectorData& a, int ja, const VectorData& b, int jb, bool bAreal) -> GeoFault {
        for (int p = 1; p <= a.noden(ja); ++p)
            for (int k = 1; k <= a.Polygonnode(ja, p); ++k) {
                const double x = a.nodex(ja, p, k), y = a.nodey(ja, p, k);
                if (bAreal) {
                    double e = 0;
                    if (GeoFault f = PointPolygon(e, b, jb, x, y); Failed(f)) return f;
                    take(e);
                } else {
                    for (int q = 1; q <= b.noden(jb); ++q) {
                        double e = 0;
                        PartLine(e, b, jb, q, x, y, false);
                        take(e);
                    }
                }
            }
        return GeoFault::None;
    };
    // With an early return on the first fault, this order decides which fault comes back when both
    // directions could fail.
    if (r1 && !r2) {  // A: nodes of the linear figure into the areal one, B: the other way
        if (GeoFault f = nodesTo(d2, j2, d1, j1, true); Failed(f)) return f;
        if (GeoFault f = nodesTo(d1, j1, d2, j2, false); Failed(f)) return f;
    } else {
        if (GeoFault f = nodesTo(d1, j1, d2, j2, r2); Failed(f)) return f;
        if (GeoFault f = nodesTo(d2, j2, d1, j1, r1); Failed(f)) return f;
    }
    for (int p2 = 1; p2 <= d2.noden(j2); ++p2) {
        const int n2 = d2.Polygonnode(j2, p2);
        const int s2 = r2 ? n2 : n2 - 1;
        for (int k2 = 1; k2 <= s2; ++k2) {
            // For an areal part the last edge wraps from node n back to node 1.
            const int e2 = k2 == n2 ? 1 : k2 + 1;
            for (int p1 = 1; p1 <= d1.noden(j1); ++p1) {
                const int n1 = d1.Polygonnode(j1, p1);
                const int s1 = r1 ? n1 : n1 - 1;
                for (int k1 = 1; k1 <= s1; ++k1) {
                    const int e1 = k1 == n1 ? 1 : k1 + 1;
                    int hit = 0;
                    xross_line_line(hit, d2.nodex(j2, p2, k2), d2.nodey(j2, p2, k2), d2.nodex(j2, p2, e2),
                                    d2.nodey(j2, p2, e2), d1.nodex(j1, p1, k1), d1.nodey(j1, p1, k1),
                                    d1.nodex(j1, p1, e1), d1.nodey(j1, p1, e1));
                    if (hit) dist = 0;
                }
            }
        }
    }
    return GeoFault::None;
}

}  // namespace plain

// A random figure: a few parts of random-walk nodes, on a coarse grid (many
// touching and collinear cases) or with arbitrary coordinates.
int RandomFigure(VectorData& d, std::mt19937& rng, bool areal, bool coarse, double shift) {
    // Area parts get "out", "in", "out" in turn, with one chance in twelve of "hole" so
    // UnknownRole faults occur; tree parts get "root" then "connect 1".
    static const char* kAreaRoles[] = {"out", "in", "out"};
    const int parts = 1 + static_cast<int>(rng() % 3);
    const int j = d.addFigure(areal ? "area" : "tree", "r");
    std::uniform_real_distribution<double> u(-1, 1);
    for (int p = 0; p < parts; ++p) {
        d.addPart(areal ? (rng() % 12 == 0 ? "hole" : kAreaRoles[p]) : (p == 0 ? "root" : "connect 1"));
        // Usually 3 to 14 nodes; one time in four up to 152, to reach the sizes where prepared and
        // indexed paths differ from the plain loops.
        const int n = 3 + static_cast<int>(rng() % (rng() % 4 == 0 ? 150 : 12));
        // A random walk starting within 20 of (shift, 0) with steps of up to 4 on each axis;
        // coarse rounds snap every node to integers.
        double x = shift + 20 * u(rng), y = 20 * u(rng);
        for (int k = 0; k < n; ++k) {
            if (coarse) d.addNode(std::round(x), std::round(y));
            else d.addNode(x, y);
            x += 4 * u(rng);
            y += 4 * u(rng);
        }
    }
    return j;
}

TEST(DistF1F2, AgreesWithThePlainLoopsOnRandomFigures) {
    InTempDir dir;
    std::mt19937 rng(2024);
    int zero = 0, apart = 0, faults = 0;
    for (int round = 0; round < 400; ++round) {
        VectorData d1, d2;
        const bool coarse = round % 2 == 0;
        // The second figure is shifted 0, 12, 24, 36 or 48 to the right in turn, so both touching
        // and separate pairs occur.
        const double shift = (round % 5) * 12.0;
        const int j1 = RandomFigure(d1, rng, rng() % 2 == 0, coarse, 0);
        const int j2 = RandomFigure(d2, rng, rng() % 2 == 0, coarse, shift);
        double want = -1, got = -2;
        const GeoFault fw = plain::F1F2(want, d1, j1, d2, j2);
        const GeoFault fg = dist_f1f2(got, j1, j2, d1, d2);
        ASSERT_EQ(fg, fw) << "round " << round;
        if (fw != GeoFault::None) {
            ++faults;
            continue;
        }
        ASSERT_EQ(got, want) << "round " << round;  // the same double, not only close
        (got == 0 ? zero : apart)++;
        // Point tests of each figure agree as well.
        for (int k = 0; k < 20 && d1.objtype(j1) == "area"; ++k) {
            const double x = std::round(40 * std::uniform_real_distribution<double>(-1, 1)(rng));
            const double y = std::round(40 * std::uniform_real_distribution<double>(-1, 1)(rng));
            int hw = -5, hg = -6;
            const GeoFault aw = plain::AreaHit(hw, d1, j1, x, y);
            ASSERT_EQ(areahit(hg, j1, x, y, d1), aw);
            if (aw == GeoFault::None) {
                ASSERT_EQ(hg, hw);
            }
            double pw = -1, pg = -2;
            const GeoFault bw = plain::PointPolygon(pw, d1, j1, x, y);
            ASSERT_EQ(dist_point_polygon(pg, j1, x, y, d1), bw);
            if (bw == GeoFault::None) {
                ASSERT_EQ(pg, pw);
            }
        }
    }
    // Requires enough touching pairs, enough separate pairs and at least one fault, so each
    // outcome is really compared.
    EXPECT_GT(zero, 20);
    EXPECT_GT(apart, 20);
    EXPECT_GT(faults, 0);
}

// A one-ring figure (or a line) of many nodes, a wobbly circle, for the
// call between unprepared figures that settles pairs from the views alone.
int WobblyFigure(VectorData& d, std::mt19937& rng, const std::string& type, double cx, double cy, double r, int n) {
    const int j = d.addFigure(type, "w");
    d.addPart(type == "polygon" ? "out" : "root");
    std::uniform_real_distribution<double> u(0, 1);
    const double wobble = 0.3 * u(rng), turns = 1 + std::floor(20 * u(rng)), phase = 6.3 * u(rng);
    for (int k = 0; k < n; ++k) {
        // The constant is π, so k running to n - 1 spans one full turn.
        const double a = 2 * 3.141592653589793 * k / n + phase;
        const double rr = r * (1 + wobble * std::sin(turns * a));
        d.addNode(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    return j;
}

TEST(DistF1F2, LargeOneRingFiguresAgreeWithThePlainLoopsAndThePreparedCall) {
    InTempDir dir;
    struct Arrangement {
        const char* name;
        // The first figure is always centred at (0, 0) with radius 10; these place the second so
        // the pair ranges from far apart to crossing to nested.
        double cx, cy, r;  // the second figure, beside the first (centre 0 0, radius 10)
    };
    const Arrangement arrangements[] = {
        {"far apart", 40, 7, 10},
        {"just apart", 20.9, 3, 8},
        {"apart on the diagonal", 17, 17, 9},
        {"outlines crossing", 15, 0, 10},
        {"one inside the other", 0.5, -0.5, 3},
        {"the other around it", 0, 0, 30},
        {"boxes meeting, apart", 14, 14, 6},
    };
    const char* types[] = {"polygon", "line"};
    std::mt19937 rng(47);
    for (const Arrangement& a : arrangements) {
        for (int round = 0; round < 12; ++round) {
            VectorData d1, d2;
            // Each figure gets 3 to 402 nodes.
            const int n1 = 3 + static_cast<int>(rng() % 400), n2 = 3 + static_cast<int>(rng() % 400);
            // round % 2 picks the first type and (round / 2) % 2 the second, so the 12 rounds
            // cover all four polygon and line pairings.
            const int j1 = WobblyFigure(d1, rng, types[round % 2], 0, 0, 10, n1);
            const int j2 = WobblyFigure(d2, rng, types[(round / 2) % 2], a.cx, a.cy, a.r, n2);
            double want = -1, got = -2, prepared = -3;
            ASSERT_EQ(plain::F1F2(want, d1, j1, d2, j2), GeoFault::None);
            ASSERT_EQ(dist_f1f2(got, j1, j2, d1, d2), GeoFault::None);
            // The third route prepares both figures, and all three must agree exactly.
            ASSERT_EQ(dist_f1f2(prepared, PreparedFigure(FigureOf(d1, j1)), PreparedFigure(FigureOf(d2, j2))),
                      GeoFault::None);
            // The same doubles, not only close.
            EXPECT_EQ(got, want) << a.name << ", round " << round;
            EXPECT_EQ(got, prepared) << a.name << ", round " << round;
        }
    }
}

TEST(DistF1F2, PreparedFiguresReusedAcrossPairs) {
    VectorData a, b;
    const int sq = Add(a, "polygon", {{"out", kSquare10}});
    const int p1 = Add(b, "point", {{"", {{13, 14}}}});
    const int p2 = Add(b, "point", {{"", {{5, 5}}}});
    // One prepared square is reused against two points: (13,14) is 5 from the corner (10,10), via
    // offsets 3 and 4, and (5,5) lies inside, so the first pair's result must not carry over into
    // the second.
    const PreparedFigure fa(FigureOf(a, sq));
    double d = 0;
    ASSERT_EQ(dist_f1f2(d, fa, PreparedFigure(FigureOf(b, p1))), GeoFault::None);
    EXPECT_DOUBLE_EQ(d, 5);
    ASSERT_EQ(dist_f1f2(d, fa, PreparedFigure(FigureOf(b, p2))), GeoFault::None);
    EXPECT_EQ(d, 0);
}

}  // namespace
}  // namespace tv
