// The control-point list: write and read back, the fixed list of "直接", and
// lists that are refused with the points held unchanged.
#include <gtest/gtest.h>

#include "mapimages/map_fit.h"
#include "mapimages/point_list.h"
#include "core/feedback.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

using testing::Crlf;
using testing::FileTest;

class PointListTest : public FileTest {};

// Runs once per image type; the raw-file check after the loop sees only the last write, which is
// type 1.
TEST_F(PointListTest, WritesAndReadsBack) {
    for (int type : {0, 1}) {
        PointList l;
        l.ImageType = type;
        // Per the checks below, the third value reads back as realX, the second as pixelY and the
        // fifth as realZ.
        l.points = {{0.5, 12, -3.25, 1e6, 7}, {100, 200.125, 4, 5, -0.5}};
        ASSERT_TRUE(WritePointList(kPointListFile, l));
        PointList back;
        ASSERT_TRUE(ReadPointList(kPointListFile, back));
        EXPECT_EQ(back.ImageType, type);
        ASSERT_EQ(back.points.size(), 2u);
        EXPECT_EQ(back.points[0].realX, -3.25);
        EXPECT_EQ(back.points[1].pixelY, 200.125);
        // A type-0 list does not keep the fifth value, so realZ reads back as 0 there.
        EXPECT_EQ(back.points[1].realZ, type == 1 ? -0.5 : 0);
    }
    // The second line is one more than the number of points held (2 points give "3"), and 1e6 is
    // written as "1000000".
    EXPECT_EQ(ReadRaw(kPointListFile), Crlf({"1", "3", "0.5,12,-3.25,1000000,7", "100,200.125,4,5,-0.5"}));
}

TEST_F(PointListTest, DirectListFitsTheIdentity) {
    // The written list has four records whose pixel values equal their real values, yet reading it
    // back gives three points, one fewer than its count line.
    ASSERT_TRUE(WriteDirectPointList(kPointListFile));
    EXPECT_EQ(ReadRaw(kPointListFile), Crlf({"0", "4", "1,1,1,1", "1,100,1,100", "100,1,100,1", "100,100,100,100"}));
    PointList l;
    ASSERT_TRUE(ReadPointList(kPointListFile, l));
    ASSERT_EQ(l.points.size(), 3u);
    MapFitSettings set;
    set.bmppixelx = 64;
    set.bmppixely = 48;
    const MapFitResult r = MapFit(l.points, FitState{}, set, Feedback());
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.bestError, 0, 1e-9);
    // Since pixel and real positions coincide, the fit's error is expected to vanish and MapScale
    // to equal RealRange / 1000.
    EXPECT_NEAR(r.state.MapScale, r.state.RealRange / 1000, 1e-12);
}

TEST_F(PointListTest, Refusals) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const std::string bad = "ポイントファイルの内容が正しくありません　" + std::string(kPointListFile);
    // Every case but "count 102" expects the same message, which ends with the file name; too many
    // points has its own message.
    const Case cases[] = {
        {"type 2", Crlf({"2", "2", "1,1,1,1"}), bad.c_str()},
        {"count 0", Crlf({"0", "0"}), bad.c_str()},
        {"count 102", Crlf({"0", "102"}), "コントロールポイントが多すぎます"},
        {"fewer records", Crlf({"0", "4", "1,1,1,1", "2,2,2,2"}), bad.c_str()},
        {"short record", Crlf({"0", "2", "1,1,1"}), bad.c_str()},
        {"not a number", Crlf({"0", "2", "1,1,x,1"}), bad.c_str()},
        {"oblique without z", Crlf({"1", "2", "1,1,1,1"}), bad.c_str()},
    };
    for (const auto& c : cases) {
        WriteRaw(kPointListFile, c.text);
        PointList l;
        // Pre-filled with type 1 and two points, so any refusal that partly overwrites the list
        // shows up in the checks below.
        l.ImageType = 1;
        l.points.resize(2);
        const RunStatus r = ReadPointList(kPointListFile, l);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
        EXPECT_EQ(l.points.size(), 2u) << c.what;
        EXPECT_EQ(l.ImageType, 1) << c.what;
    }
    PointList l;
    // A file that does not exist is also refused.
    EXPECT_FALSE(ReadPointList("none.txt", l));
}

}  // namespace
}  // namespace tv
