// The fits and the resampling split among threads (and four trials at a
// time) give what one thread, one trial after the other, gives: to the bit,
// with the process-wide generator left as the plain order leaves it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/raster_file.h"
#include "core/raster_grid.h"
#include "mapimages/bmp_resample.h"
#include "mapimages/map_fit.h"
#include "core/feedback.h"
#include "platform/random.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

using testing::FileTest;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct FitRun {
    MapFitResult result;
    std::vector<std::string> labels;
    std::string log;
    float nextDraw = 0;
};

class SplitWorkTest : public FileTest {
protected:
    static FitRun RunFit(int threads, bool fourLanes, long ticks, const std::string& logFile);
};

// 37 points (the four-trial groups and the blocks of trials end unevenly);
// the check box is unticked after `ticks` reads, in the middle of a pass.
FitRun SplitWorkTest::RunFit(int threads, bool fourLanes, long ticks, const std::string& logFile) {
    std::vector<ControlPoint> pts;
    for (int k = 0; k < 37; ++k) {
        ControlPoint c;
        c.pixelX = 20 + (k % 7) * 130 + (k * 29 % 13);
        c.pixelY = 15 + (k / 7) * 110 + (k * 41 % 9);
        c.realX = 5000 + 0.4 * c.pixelX - 0.1 * c.pixelY + (k % 3) * 0.7;
        c.realY = 7000 + 0.1 * c.pixelX + 0.4 * c.pixelY - (k % 5) * 0.3;
        pts.push_back(c);
    }
    FitRun run;
    long reads = 0;
    MapFitSettings set;
    set.bmppixelx = 1000;
    set.bmppixely = 800;
    set.threads = threads;
    set.fourLanes = fourLanes;
    set.logFile = logFile;
    set.jitter = [&] { return ++reads <= ticks; };
    SeedRandom(31);
    run.result = MapFit(pts, FitState{}, set, Feedback([&](const std::string& t) { run.labels.push_back(t); }));
    run.nextDraw = Rnd();
    run.log = ReadRaw(logFile);
    return run;
}

TEST_F(SplitWorkTest, MapFitEqualsOneTrialAfterTheOther) {
    // Unticked within the first pass, within the third, and never (seven
    // cycles of jitter).
    for (long ticks : {37L * 5000 + 11, 37L * 10201 * 2 + 37 * 777 + 5, 1L << 40}) {
        const FitRun plain = RunFit(1, false, ticks, "plain.csv");
        for (auto [threads, four] : {std::pair{1, true}, {4, false}, {4, true}}) {
            const FitRun split = RunFit(threads, four, ticks, "split.csv");
            ASSERT_TRUE(split.result.ok);
            const FitState& a = plain.result.state;
            const FitState& b = split.result.state;
            EXPECT_TRUE(SameBits(a.MapScale, b.MapScale)) << ticks << " " << threads << four;
            EXPECT_TRUE(SameBits(a.MapRotation, b.MapRotation)) << ticks << " " << threads << four;
            EXPECT_TRUE(SameBits(a.ShiftX, b.ShiftX)) << ticks << " " << threads << four;
            EXPECT_TRUE(SameBits(a.ShiftY, b.ShiftY)) << ticks << " " << threads << four;
            EXPECT_TRUE(SameBits(plain.result.bestError, split.result.bestError));
            EXPECT_EQ(plain.labels, split.labels);
            EXPECT_EQ(plain.log, split.log);
            EXPECT_EQ(plain.nextDraw, split.nextDraw) << ticks << " " << threads << four;
        }
    }
}

TEST_F(SplitWorkTest, FailingTrialLeavesTheGeneratorAsItsOwnDraws) {
    // A and B share one pixel position (their pair is dropped), C lies 19.5
    // from A: a trial whose jitter brings C within 10 (a hundredth of the
    // diagonal) of A keeps one pair and ends the fit. The first such trial,
    // found here draw by draw, fixes how far the generator has gone.
    const std::vector<ControlPoint> pts = {{0, 0, 0, 0, 0}, {0, 0, 1000, 0, 0}, {500, 500, 19.5, 0, 0}};
    const double cx = (19.5 - 0) / 1000 * 1000;
    SeedRandom(3);
    long long failing = -1;
    for (long long t = 0; t < 7 * 2 * 10201 && failing < 0; ++t) {
        double w[3];
        const double frameX[3] = {0, 1000, cx};
        for (int k = 0; k < 3; ++k) {
            w[k] = frameX[k] + (Rnd() - 0.5) * 1000 / 100;
            Rnd();  // y: no extent
        }
        if (std::abs(w[2] - w[0]) < 10) failing = t;
    }
    ASSERT_GT(failing, 16) << "the fixture should fail beyond the first block of trials";
    SeedRandom(3);
    for (long long d = 0; d < 6 * (failing + 1); ++d) Rnd();
    const float expected = Rnd();
    for (auto [threads, four] : {std::pair{1, false}, {1, true}, {4, true}}) {
        MapFitSettings set;
        set.bmppixelx = set.bmppixely = 600;
        set.threads = threads;
        set.fourLanes = four;
        set.jitter = [] { return true; };
        SeedRandom(3);
        const MapFitResult r = MapFit(pts, FitState{}, set, Feedback());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "ポイントが重なっています");
        EXPECT_EQ(Rnd(), expected) << threads << four;
    }
}

struct Scan {
    CameraScan scan;
    std::vector<std::pair<int, double>> rows;
};

Scan RunScan(const std::vector<ControlPoint>& pts, int threads, bool four) {
    Scan s;
    s.scan = CameraFirstPhase(
        pts, [&](int i, double best) { s.rows.emplace_back(i, best); }, threads, four);
    return s;
}

TEST(SplitWork, CameraScanEqualsOneCellAfterTheOther) {
    // Eight points; eleven (more than one register's worth of pairs); and
    // four points a few 1E-161 apart, where the products of the lengths
    // underflow to 0 near the points: pairs drop out and lines of cells end
    // part way, also inside a group of four cells.
    std::vector<ControlPoint> eight, eleven, tiny;
    for (int k = 0; k < 11; ++k) {
        ControlPoint c;
        c.realX = 100 + (k * 37 % 11) * 60;
        c.realY = 400 + (k * 53 % 7) * 70;
        c.realZ = 5 + k * 6;
        c.pixelX = 100 + c.realX * 3 - c.realY * 0.2;
        c.pixelY = 100 + (c.realY - 300) * 2 + c.realZ * 3;
        if (k < 8) eight.push_back(c);
        eleven.push_back(c);
    }
    for (int k = 0; k < 4; ++k)
        tiny.push_back({1.0 + k, 2.0 * (k % 2), k * 1e-161, (k % 3) * 2e-161, (k / 2) * 1e-161});
    for (const auto* pts : {&eight, &eleven, &tiny}) {
        const Scan plain = RunScan(*pts, 1, false);
        long scored = 0;
        for (double v : plain.scan.score) scored += v >= 0;
        if (pts == &tiny) {
            EXPECT_GT(scored, 0);
            EXPECT_LT(scored, 1000000);
        }
        for (auto [threads, four] : {std::pair{1, true}, {4, false}, {4, true}}) {
            const Scan split = RunScan(*pts, threads, four);
            ASSERT_EQ(split.scan.score.size(), plain.scan.score.size());
            EXPECT_EQ(
                std::memcmp(split.scan.score.data(), plain.scan.score.data(), plain.scan.score.size() * sizeof(double)),
                0)
                << pts->size() << " points, " << threads << four;
            EXPECT_TRUE(SameBits(split.scan.best, plain.scan.best));
            EXPECT_EQ(split.rows, plain.rows);
        }
    }
}

TEST(SplitWork, ResamplingEqualsOneBandAfterTheOther) {
    // A turned, scaled image sampled into 150 × 37 cells (three bands of
    // columns, the last one short; cells off the image stay missing).
    RgbImage img(300, 200);
    for (int y = 1; y <= 200; ++y)
        for (int x = 1; x <= 300; ++x)
            img.set(x, y, static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(x ^ y),
                    static_cast<std::uint8_t>((x / 4 + y / 4) * 9));
    FitState fit;
    fit.RealRange = 1000;
    fit.SkewScale = 1;
    fit.MapScale = 0.6;
    fit.MapRotation = 0.3;
    fit.ShiftX = 40;
    fit.ShiftY = -30;
    BmpResampleSettings set;
    set.grid = {150, 37, -20.3, 480.1, 10.7, 390.2};
    for (auto m :
         {ResampleMethod::Thin, ResampleMethod::Mean, ResampleMethod::Mode, ResampleMethod::Max, ResampleMethod::Min}) {
        set.method = m;
        ResampledImage one, split;
        std::vector<std::string> oneColumns, splitColumns;
        set.threads = 1;
        ASSERT_TRUE(
            ResampleGrids(img, fit, set, one, Feedback([&](const std::string& t) { oneColumns.push_back(t); })));
        set.threads = 4;
        ASSERT_TRUE(
            ResampleGrids(img, fit, set, split, Feedback([&](const std::string& t) { splitColumns.push_back(t); })));
        long missing = 0;
        for (int c = 0; c < 3; ++c)
            for (int r = 1; r <= 37; ++r)
                for (int e = 1; e <= 150; ++e) {
                    missing += std::isnan(one.channel[c].at(r, e));
                    EXPECT_TRUE(SameBits(one.channel[c].at(r, e), split.channel[c].at(r, e)))
                        << static_cast<int>(m) << " " << c << " " << r << " " << e;
                }
        EXPECT_GT(missing, 0);
        EXPECT_LT(missing, 3 * 37 * 150);
        EXPECT_EQ(oneColumns, splitColumns);
        ASSERT_EQ(oneColumns.size(), 150u);
        EXPECT_EQ(oneColumns.front(), " 0%");  // 1 of 150 columns
        EXPECT_EQ(oneColumns[2], " 2%");       // 3 of 150
        EXPECT_EQ(oneColumns.back(), " 100%");
    }
}

TEST_F(SplitWorkTest, GridFileEqualsOneBlockAfterTheOther) {
    // 37 rows (blocks of rows end short), fractions, missing cells; and a
    // grid without columns.
    RasterSize size;
    size.pixelx = 23;
    size.pixely = 37;
    size.xto = 23;
    size.yto = 37;
    RasterGrid a(23, 37), b(23, 37);
    for (int r = 1; r <= 37; ++r)
        for (int c = 1; c <= 23; ++c) {
            a.at(r, c) = (r * c) % 11 == 0 ? kMissingNumber : r * 1000.0 / c;
            b.at(r, c) = -r - c / 7.0;
        }
    RasterSize empty = size;
    empty.pixelx = 0;
    RasterGrid none(0, 37);
    for (const auto& [sz, grids] : {std::pair{size, std::vector<const RasterGrid*>{&a, &b}},
                                    std::pair{empty, std::vector<const RasterGrid*>{&none}}}) {
        std::string file[2];
        std::vector<std::string> ticks[2];
        for (int run = 0; run < 2; ++run) {
            FileContext ctx;
            ctx.progress = Feedback([&](const std::string& t) { ticks[run].push_back(t); });
            int erf = 1;
            erf = Told(RasterGridFileWrite("grid.csv", "two", sz, {"a", "b"}, grids, ctx, run == 0 ? 1 : 4));
            ASSERT_EQ(erf, 0);
            file[run] = ReadRaw("grid.csv");
        }
        EXPECT_EQ(file[0], file[1]);
        EXPECT_EQ(ticks[0], ticks[1]);
        EXPECT_FALSE(ticks[0].empty());
    }
}

}  // namespace
}  // namespace tv
