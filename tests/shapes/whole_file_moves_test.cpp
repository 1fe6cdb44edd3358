// Moves of whole files over data sets: the three moves of a node, the raster
// grids they make, the refusals and the comment texts.
#include <gtest/gtest.h>

#include <cmath>

#include "shapes/whole_file_moves.h"

namespace tv {
namespace {

// Each argument fills several boxes, so one call serves every kind of move: a goes to dx, angle
// and unit, b to dy and cx, and c to cy. For example, Params(Rotate, "180", "10", "10") gives 180
// degrees about (10, 10). ReadMove returns an empty text when it accepts the boxes.
MoveParams Params(MoveKind kind, const char* a, const char* b = "0", const char* c = "0") {
    MoveJob j;
    j.kind = kind;
    j.dx = a;
    j.dy = b;
    j.angle = a;
    j.cx = b;
    j.cy = c;
    j.unit = a;
    MoveParams p;
    EXPECT_EQ(ReadMove(j, p), "");
    return p;
}

TEST(WholeFileMoves, NodesAndComments) {
    struct Case {
        MoveParams p;
        double x, y, wantX, wantY;
        const char* comment;
    } cases[] = {
        {Params(MoveKind::Shift, "100", "-50"), 1, 2, 101, -48, "　移動　ｘ 100　ｙ-50"},
        {Params(MoveKind::Rotate, "90"), 1, 0, 1.61554457443259e-15, -1, "　回転 90度　中心ｘ 0　ｙ 0"},
        {Params(MoveKind::Rotate, "180", "10", "10"), 11, 10, 9, 9.9999999999999968, "　回転 180度　中心ｘ 10　ｙ 10"},
        {Params(MoveKind::Scale, "1000"), 500, -2000, 0.5, -2, "　倍率 .001"},
    };
    // The cases trace MovePoint: a shift adds (100, -50) to (1, 2); a turn of 90 takes (1, 0) to
    // about (0, -1), so positive angles turn clockwise; a unit of 1000 divides, so 500 becomes
    // 0.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        double x = c.x, y = c.y;
        MovePoint(c.p, x, y);
        // The x tolerance is absolute 1e-20 plus relative 1e-15, so the near-zero x of the 90
        // degree turn has to match almost to its last bit.
        EXPECT_NEAR(x, c.wantX, 1e-20 + 1e-15 * std::fabs(c.wantX));
        EXPECT_NEAR(y, c.wantY, 1e-15 * (1 + std::fabs(c.wantY)));
        EXPECT_EQ(MoveComment(c.p), c.comment);
    }
}

// MoveBoxMissing only reports empty boxes; "abc" passes it, and only ReadMove refuses it.
TEST(WholeFileMoves, BoxesThatAreNotNumbers) {
    MoveJob j;
    j.kind = MoveKind::Shift;
    j.dx = "1";
    j.dy = "";
    EXPECT_EQ(MoveBoxMissing(j), "原点の位置（ｙ）に数値を入れてください");
    j.dy = "abc";
    EXPECT_EQ(MoveBoxMissing(j), "");
    MoveParams p;
    EXPECT_NE(ReadMove(j, p), "");
    // Only the boxes of the chosen move count: the empty angle and centre
    // boxes of a shift, and the shift's boxes of a rotation.
    j.kind = MoveKind::Rotate;
    j.angle = "45";
    j.cx = "0";
    j.cy = "";
    EXPECT_EQ(MoveBoxMissing(j), "回転の中心（ｙ）に数値を入れてください");
    j.cy = "2";
    j.dx = "";
    EXPECT_EQ(MoveBoxMissing(j), "");
    j.kind = MoveKind::Scale;
    EXPECT_EQ(MoveBoxMissing(j), "倍率に数値を入れてください");
}

// Every cell of every variable holds row * 100 + column as text, so row 5, column 10 reads "510".
RasterData Grid(int px, int py, double x0, double x1, double y0, double y1, int valn = 1) {
    RasterData d;
    RasterSize s;
    s.valn = valn;
    s.pixelx = px;
    s.pixely = py;
    s.xfrom = x0;
    s.xto = x1;
    s.yfrom = y0;
    s.yto = y1;
    d.dimension(s);
    for (int v = 1; v <= valn; ++v)
        for (int r = 1; r <= py; ++r)
            for (int c = 1; c <= px; ++c) d.setVal(v, r, c, std::to_string(r * 100 + c));
    return d;
}

// A turn by zero still yields a grid one cell larger each way: 10 by 5 cells of 10 over 0..100 and
// 0..50 become 11 by 6, with the extent growing by one cell. Old cells keep their place and the
// new ones are "null".
TEST(WholeFileMoves, RasterTurnedByZeroGainsAColumnAndARow) {
    RasterData d = Grid(10, 5, 0, 100, 0, 50);
    ASSERT_EQ(MoveRaster(d, Params(MoveKind::Rotate, "0")), "");
    EXPECT_EQ(d.pixelx(), 11);
    EXPECT_EQ(d.pixely(), 6);
    EXPECT_EQ(d.xto, 110);
    EXPECT_EQ(d.yto, 60);
    EXPECT_EQ(d.val(1, 1, 1), "101");
    EXPECT_EQ(d.val(1, 5, 10), "510");
    EXPECT_EQ(d.val(1, 6, 3), "null");
    EXPECT_EQ(d.val(1, 2, 11), "null");
}

// Turned 45 degrees about its centre, the corners of the new grid fall outside the turned square
// and stay "null", while the middle cell holds a value.
TEST(WholeFileMoves, RasterTurnedBy45LeavesTheCornersMissing) {
    RasterData d = Grid(4, 4, 0, 4, 0, 4);
    ASSERT_EQ(MoveRaster(d, Params(MoveKind::Rotate, "45", "2", "2")), "");
    EXPECT_EQ(d.val(1, 1, 1), "null");
    EXPECT_EQ(d.val(1, d.pixely(), d.pixelx()), "null");
    const int mid = (d.pixelx() + 1) / 2;
    EXPECT_NE(d.val(1, mid, mid), "null");
}

// A zero-width extent cannot be turned; the refusal leaves the grid as it was.
TEST(WholeFileMoves, RasterThatCannotBeTurnedIsRefused) {
    RasterData flat = Grid(3, 2, 5, 5, 0, 10);
    EXPECT_NE(MoveRaster(flat, Params(MoveKind::Rotate, "30")), "");
    EXPECT_EQ(flat.pixelx(), 3);
    // Cells of 1e-6 over 1e6: far more cells than memory holds.
    RasterData huge = Grid(1, 1, 0, 1e-6, 0, 1e6);
    EXPECT_NE(MoveRaster(huge, Params(MoveKind::Rotate, "45")), "");
    EXPECT_EQ(huge.pixelx(), 1);
    EXPECT_EQ(huge.val(1, 1, 1), "101");
}

// A shift moves the extent alone, so xfrom 0 becomes 5 and yto 10 becomes 5. Scale 5 then divides
// the extent: xto 25 becomes 5 and yfrom -5 becomes -1. The cells are untouched.
TEST(WholeFileMoves, RasterShiftAndScaleMoveTheExtentOnly) {
    RasterData d = Grid(2, 2, 0, 20, 0, 10);
    ASSERT_EQ(MoveRaster(d, Params(MoveKind::Shift, "5", "-5")), "");
    EXPECT_EQ(d.xfrom, 5);
    EXPECT_EQ(d.yto, 5);
    ASSERT_EQ(MoveRaster(d, Params(MoveKind::Scale, "5")), "");
    EXPECT_EQ(d.xto, 5);
    EXPECT_EQ(d.yfrom, -1);
    EXPECT_EQ(d.val(1, 2, 2), "202");
}

}  // namespace
}  // namespace tv
