// The measures of one figure: the worked examples, and the fast estimators
// held to the plain loops (the same doubles) on random and awkward figures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "shape_fixtures.h"
#include "shapes/figure_measures.h"
#include "shapes/measure_run.h"
#include "tests/support/stopping_feedback.h"

namespace tv {
namespace {

using namespace testing_shapes;

// Owns the coordinates of one test figure. view() builds the FigureView that the measure functions
// take: one PartView per part, in order, each with that part's role and x and y nodes.
struct Shape {
    std::string type;
    std::vector<FigurePart> parts;
    FigureView view() const {
        FigureView f;
        f.type = type;
        for (const FigurePart& p : parts) f.parts.push_back(PartView{p.role, p.x, p.y});
        return f;
    }
};

// The unit square as an open ring of four nodes, counter-clockwise, with the first node not
// repeated at the end.
const Shape kSquare{"polygon", {Part("out", {{0, 0}, {1, 0}, {1, 1}, {0, 1}})}};

TEST(FigureMeasures, UnitSquare) {
    FigureView f = kSquare.view();
    FigureBox box = BoxOf(f);
    EXPECT_EQ(FigureArea(f, box), 1);
    EXPECT_EQ(FigurePerimeter(f), 4);
    // The longest chord is the diagonal from (0,0) to (1,1), so its width is exactly √2. Its
    // height is only held to 5e-8 of 1.4142131, a little under √2 ≈ 1.41421356.
    Chord c = LongestChord(f);
    EXPECT_EQ(c.width, std::sqrt(2.0));
    EXPECT_EQ(c.x1, 0);
    EXPECT_EQ(c.y1, 0);
    EXPECT_EQ(c.x2, 1);
    EXPECT_EQ(c.y2, 1);
    EXPECT_NEAR(c.height, 1.4142131, 5e-8);
    Circle in;
    ASSERT_EQ(InscribedCircle(f, box, in), GeoFault::None);
    ASSERT_TRUE(in.found);
    // The inscribed and enclosing circles are pinned to 0.4995 and 0.5005 rather than the exact
    // 0.5. Any change in how these estimators reach their result shows up here, while GridCentre
    // gives 0.5 to 1e-9.
    EXPECT_NEAR(in.r, 0.4995, 1e-12);
    EXPECT_NEAR(in.x, 0.4995, 1e-12);
    EXPECT_NEAR(in.y, 0.4995, 1e-12);
    Circle out = EnclosingCircle(f, box);
    EXPECT_NEAR(out.r, 0.5005 * std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(out.x, 0.4995, 1e-12);
    EXPECT_NEAR(out.y, 0.4995, 1e-12);
    Centre g;
    ASSERT_EQ(GridCentre(f, box, g), GeoFault::None);
    EXPECT_NEAR(g.x, 0.5, 1e-9);
    EXPECT_NEAR(g.y, 0.5, 1e-9);
}

TEST(FigureMeasures, LinesPointsAndHoles) {
    Shape line{"line", {Part("root", {{0, 0}, {3, 4}})}};
    FigureView f = line.view();
    // The perimeter of an open line is its length walked once: (0,0) to (3,4) is 5, with no
    // closing edge back.
    EXPECT_EQ(FigurePerimeter(f), 5);
    Chord c = LongestChord(f);
    EXPECT_EQ(c.width, 5);
    EXPECT_EQ(c.height, 0);
    Centre lc = LineCentre(f);
    EXPECT_TRUE(lc.found);
    EXPECT_EQ(lc.x, 1.5);
    EXPECT_EQ(lc.y, 2);

    // A line whose two nodes coincide has no length, so LineCentre reports found as false instead
    // of a centre.
    Shape still{"line", {Part("root", {{2, 2}, {2, 2}})}};
    EXPECT_FALSE(LineCentre(still.view()).found);

    // A point figure: the enclosing circle has radius 0 on the point itself, and the chord has
    // width 0.
    Shape point{"point", {Part("", {{7, -3}})}};
    Circle p = EnclosingCircle(point.view(), BoxOf(point.view()));
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, -3);
    EXPECT_EQ(LongestChord(point.view()).width, 0);

    Shape segment{"line", {Part("root", {{0, 0}, {10, 0}})}};
    Circle s = EnclosingCircle(segment.view(), BoxOf(segment.view()));
    // The same 0.5005 and 0.4995 factors as for the square, scaled by the extent: 10 × 0.5005 =
    // 5.005 and 10 × 0.4995 = 4.995.
    EXPECT_NEAR(s.r, 5.005, 1e-12);
    EXPECT_NEAR(s.x, 4.995, 1e-12);
    EXPECT_EQ(s.y, 0);

    Shape holed{"area",
                {Part("out", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Part("in", {{2, 2}, {7, 2}, {7, 7}, {2, 7}})}};
    // "in" rings subtract from the area and add to the perimeter: 100 − 25 = 75, and 40 + 20 = 60.
    EXPECT_EQ(FigureArea(holed.view(), BoxOf(holed.view())), 75);
    EXPECT_EQ(FigurePerimeter(holed.view()), 60);
}

// A stop asked during the run (the window closed) ends it at the next
// figure without a message, the data set as it was.
TEST(FigureMeasures, TheRunStopsAtTheNextFigure) {
    std::vector<testing_shapes::Fig> figs;
    // 300 quadrilaterals whose one corner height cycles through 5 + i % 7, each with the single
    // value "1".
    for (int i = 0; i < 300; ++i)
        figs.push_back({"polygon",
                        "f" + std::to_string(i),
                        {"1"},
                        {testing_shapes::Part("out", {{0, 0}, {10, 0}, {10, 5 + i % 7}, {0, 5}})}});
    VectorData d = testing_shapes::MakeData({"a"}, figs);
    MeasureChoice c;
    c.area = c.inscribe = true;
    testing::StoppingFeedback stop(20);
    const MeasureResult r = AddFigureMeasures(d, c, "null", stop.feedback());
    // A stopped run reports failure with an empty message. valn stays 1, so no measure column was
    // added. Nothing is yielded after the stop.
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(d.valn(), 1);
    EXPECT_TRUE(stop.told());
    EXPECT_EQ(stop.yieldsAfterStop(), 0);
}

// Arms only 0.2 wide. Both estimators return GeoFault::None with found false, so "no circle fits"
// is a result, not a fault.
TEST(FigureMeasures, ThinChevronHasNoInscribedCircle) {
    Shape chevron{"polygon", {Part("out", {{0, 0}, {500, 500}, {1000, 0}, {999.8, 0}, {500, 499.8}, {0.2, 0}})}};
    FigureView f = chevron.view();
    Circle in;
    EXPECT_EQ(InscribedCircle(f, BoxOf(f), in), GeoFault::None);
    EXPECT_FALSE(in.found);
    Centre g;
    EXPECT_EQ(GridCentre(f, BoxOf(f), g), GeoFault::None);
    EXPECT_FALSE(g.found);
}

TEST(FigureMeasures, ChordEndsStayOnTheChordDespiteRounding) {
    // Large coordinates on a small triangle, where rounding could push the chord ends off the
    // chord. The height must come out finite and never slightly negative.
    Shape tri{"polygon",
              {Part("out", {{-20096.35822285198, -63496.55537132454},
                            {-20215.442176287386, -63401.489466199935},
                            {-20095.391217608874, -63373.12627428053}})}};
    Chord c = LongestChord(tri.view());
    EXPECT_GT(c.width, 0);
    EXPECT_TRUE(std::isfinite(c.height));
    EXPECT_GE(c.height, 0);
}

// Random stars (many nodes, so that the hull path is taken), stars with a
// hole, polylines, and a figure whose vertical edges and horizontal edges lie
// exactly on sample columns and rows.
std::vector<Shape> AwkwardShapes() {
    std::vector<Shape> shapes;
    // A fixed seed, so the random stars are the same on every run.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.3, 1.0);
    auto star = [&](double cx, double cy, double r, int n, std::string role) {
        std::vector<std::pair<double, double>> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * i / n;
            // Even nodes reach 0.3r to r; odd nodes reach 0.18r to 0.6r, which alternates spikes
            // and dents.
            const double rr = r * (i % 2 ? u(rng) * 0.6 : u(rng));
            pts.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
        }
        return Part(std::move(role), pts);
    };
    shapes.push_back({"polygon", {star(10, 20, 50, 101, "out")}});
    shapes.push_back({"polygon", {star(-3, 7, 2, 80, "out")}});
    shapes.push_back({"area", {star(0, 0, 100, 90, "out"), Part("in", {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}})}});
    shapes.push_back({"line", {star(0, 0, 10, 70, "root")}});
    // A stepped outline with edges at x = 2.5, 500.5 and 1000 and at y = 10.5 and 600.5.
    shapes.push_back(
        {"polygon",
         {Part(
             "out",
             {{0, 0}, {1000, 0}, {1000, 10.5}, {500.5, 10.5}, {500.5, 600.5}, {2.5, 600.5}, {2.5, 1000}, {0, 1000}})}});
    return shapes;
}

// Each fast estimator must give bit-for-bit the same doubles as its plain loop. The trace is the
// node count of the first part, which tells the shapes apart.
TEST(FigureMeasures, FastEstimatorsGiveThePlainLoopsDoubles) {
    for (const Shape& s : AwkwardShapes()) {
        FigureView f = s.view();
        SCOPED_TRACE(f.parts[0].x.size());
        const FigureBox box = BoxOf(f);
        Chord a = LongestChord(f), b = PlainLongestChord(f);
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.x1, b.x1);
        EXPECT_EQ(a.y2, b.y2);
        Circle ea = EnclosingCircle(f, box), eb = PlainEnclosingCircle(f, box);
        EXPECT_EQ(ea.r, eb.r);
        EXPECT_EQ(ea.x, eb.x);
        EXPECT_EQ(ea.y, eb.y);
        // Lines have no inside, so the grid centre and the inscribed circle are compared only for
        // closed figures.
        if (s.type == "line") continue;
        Centre ga, gb;
        ASSERT_EQ(GridCentre(f, box, ga), GeoFault::None);
        ASSERT_EQ(PlainGridCentre(f, box, gb), GeoFault::None);
        EXPECT_EQ(ga.found, gb.found);
        EXPECT_EQ(ga.x, gb.x);
        EXPECT_EQ(ga.y, gb.y);
        Circle ia, ib;
        ASSERT_EQ(InscribedCircle(f, box, ia), GeoFault::None);
        ASSERT_EQ(PlainInscribedCircle(f, box, ib), GeoFault::None);
        EXPECT_EQ(ia.found, ib.found);
        EXPECT_EQ(ia.r, ib.r);
        EXPECT_EQ(ia.x, ib.x);
        EXPECT_EQ(ia.y, ib.y);
    }
}

}  // namespace
}  // namespace tv
