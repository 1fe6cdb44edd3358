// The canopy window's voxel counters, the tracing of one beam, the raw-data
// file and its re-reading, the measurement of one point, the order of the
// scan, and the foliage densities with the result files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "instruments/canopy_density.h"
#include "instruments/canopy_trace.h"
#include "instruments/instrument_link.h"
#include "core/numform.h"
#include "platform/textfile.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

CanopyGrid Grid(double x0, double x1, int nx, double y0, double y1, int ny, double z0, double z1, int nz) {
    return MakeCanopyGrid({x0, x1, y0, y1, z0, z1, nx, ny, nz});
}

// The unit cube grid: typed 0..1 on every axis, one voxel, so voxel 1 is the
// added layer from -1 to 0 and voxel 2 the typed cell.
CanopyGrid Cube() { return Grid(0, 1, 1, 0, 1, 1, 0, 1, 1); }

Beam Up(double x, double y, double z, double d) { return {{x, y, z}, {0, 0, 1}, d}; }

// ------------------------------------------------------------- the grid

TEST(CanopyGrid, AddsOneLayerBelowTheTypedArea) {
    const CanopyGrid g = Cube();
    EXPECT_EQ(g.Zno, 2);
    EXPECT_DOUBLE_EQ(g.Zmin, -1);
    EXPECT_EQ(g.SubNo, 2);
    EXPECT_FLOAT_EQ(g.SegUnit, static_cast<float>(std::sqrt(3.0) / 10));
    EXPECT_NEAR(g.SegUnit, 0.1732, 1e-4);
    EXPECT_EQ(g.voxel(1, 1, 1), 1);
    EXPECT_EQ(g.voxel(1, 1, 2), 2);
    const CanopyGrid h = Grid(0, 4, 2, 0, 6, 3, 0, 3, 3);
    EXPECT_EQ(h.Zno, 4);
    EXPECT_EQ(h.voxel(2, 3, 4), 4 + 2 * 4 + 1 * 3 * 4);
}

TEST(CanopyGrid, RefusesAreasItCannotUse) {
    const std::array<std::string, 9> good{"0", "10", "5", "0", "10", "5", "0", "4", "2"};
    EXPECT_TRUE(ReadCanopyArea(good));
    struct Case {
        int box;
        const char* text;
        const char* says;
    } cases[] = {
        {0, "", "X minimum needs a number"},         {4, "ten", "Y maximum needs a number"},
        {1, "0", "X maximum must be above"},         {7, "-1", "Z maximum must be above"},
        {2, "0", "X resolution must be 1 or more"},  {8, "0.2", "Z resolution must be 1 or more"},
        {5, "-3", "Y resolution must be 1 or more"}, {2, "100000", "do not fit in memory"},
    };
    for (const Case& c : cases) {
        std::array<std::string, 9> t = good;
        t[c.box] = c.text;
        if (std::string(c.says).find("memory") != std::string::npos) t[5] = t[8] = "100000";
        const CanopyAreaRead r = ReadCanopyArea(t);
        EXPECT_FALSE(r) << c.box << " " << c.text;
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
    // A resolution is rounded half to even: 2.5 gives 2.
    std::array<std::string, 9> t = good;
    t[8] = "2.5";
    EXPECT_EQ(ReadCanopyArea(t).area.Zno, 2);
}

// ------------------------------------------------------------- tracing

TEST(CanopyTrace, ABeamStoppingInTheAddedLayer) {
    const CanopyGrid g = Cube();
    CanopyCounters c(g.SubNo);
    TraceBeam(g, c, {{0.5, 0.5, -0.5}, RecordDirection(90, 0), 0.3});
    // Voxel 1: "in" at once, 0.5 m of line in it (n = 2), stopped in the
    // second tenth.
    EXPECT_NEAR(c.sum(1, 1), 0.3, 1e-6);
    EXPECT_EQ(c.sum(1, 2), 1);
    EXPECT_EQ(c.sum(1, 3), 1);
    EXPECT_EQ(c.reach(1, 1), 1);
    EXPECT_EQ(c.reach(1, 2), 1);
    EXPECT_EQ(c.reach(1, 3), 0);
    EXPECT_EQ(c.pass(1, 1), 1);
    EXPECT_EQ(c.pass(1, 2), 0);
    EXPECT_EQ(c.stop(1, 1), 0);
    EXPECT_EQ(c.stop(1, 2), 1);
    // Voxel 2: "less"; its line counts five tenths.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(c.reach(2, i), i <= 5 ? 1 : 0) << i;
    for (int col = 1; col <= 3; ++col) EXPECT_EQ(c.sum(2, col), 0);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(c.pass(2, i) + c.stop(2, i), 0);
}

TEST(CanopyTrace, ADistanceOnAnExitIsOverThenInWithNoLength) {
    const CanopyGrid g = Cube();
    CanopyCounters c(g.SubNo);
    TraceBeam(g, c, Up(0.5, 0.5, -0.5, 0.5));
    EXPECT_FLOAT_EQ(c.sum(1, 1), 0.5);
    EXPECT_EQ(c.sum(1, 2), 1);
    EXPECT_EQ(c.sum(1, 3), 0);
    EXPECT_EQ(c.pass(1, 2), 1);
    EXPECT_EQ(c.sum(2, 1), 0);
    EXPECT_EQ(c.sum(2, 2), 1);
    EXPECT_EQ(c.sum(2, 3), 1);
    EXPECT_EQ(c.stop(2, 1), 1);
    EXPECT_EQ(c.pass(2, 1), 0);
}

TEST(CanopyTrace, LessThanOneTenthCountsOnlyTheSums) {
    const CanopyGrid g = Cube();
    struct Case {
        double d;
        float entered, stopped, length;
    } cases[] = {{10, 1, 0, 0.05f}, {0.02, 1, 1, 0.02f}};
    for (const Case& k : cases) {
        CanopyCounters c(g.SubNo);
        // 0.05 m of the typed cell's corner, along x.
        TraceBeam(g, c, {{0.95, 0.5, 0.5}, {1, 0, 0}, k.d});
        EXPECT_NEAR(c.sum(2, 1), k.length, 1e-6) << k.d;
        EXPECT_EQ(c.sum(2, 2), k.entered);
        EXPECT_EQ(c.sum(2, 3), k.stopped);
        for (int i = 1; i <= 10; ++i) EXPECT_EQ(c.reach(2, i) + c.pass(2, i) + c.stop(2, i), 0) << i;
    }
}

TEST(CanopyTrace, AZeroComponentCrossesOnlyTheSlabOfTheOrigin) {
    // 3 x 1 x 3 voxels (two typed layers and the added one); a level beam
    // along x (elevation 0 makes the vertical component exactly 0).
    const CanopyGrid g = Grid(0, 3, 3, 0, 1, 1, 0, 2, 2);
    ASSERT_EQ(g.Zno, 3);
    const Vec3 east = RecordDirection(0, 90);
    ASSERT_EQ(east[2], 0);
    struct Case {
        double z;
        int layer;
    } cases[] = {{0.5, 2}, {0.0, 2}, {1.0, 3}, {-0.25, 1}, {2.0, 0}, {-1.5, 0}};
    for (const Case& k : cases) {
        CanopyCounters c(g.SubNo);
        TraceBeam(g, c, {{-1, 0.5, k.z}, east, 1E+25});
        int entered = 0;
        for (int ix = 1; ix <= 3; ++ix)
            for (int iz = 1; iz <= 3; ++iz) {
                const float n = c.sum(g.voxel(ix, 1, iz), 2);
                entered += static_cast<int>(n);
                if (n > 0) {
                    EXPECT_EQ(iz, k.layer) << k.z;
                }
            }
        EXPECT_EQ(entered, k.layer ? 3 : 0) << k.z;
    }
}

// The walk over the beam's own voxels gives what testing every voxel gives.
TEST(CanopyTrace, TheWalkCountsWhatTheFullPassCounts) {
    const CanopyGrid g = Grid(-3, 5, 7, -2, 6, 5, 0, 6, 4);
    std::mt19937 rng(56);
    std::uniform_real_distribution<double> any(-8, 8), unit(-1, 1), dist(0, 20);
    std::vector<float> ground(static_cast<std::size_t>(g.Xno + 1) * (g.Yno + 1));
    for (float& z : ground) z = static_cast<float>(any(rng) / 4);
    CanopyCounters walk(g.SubNo), full(g.SubNo), walkCut(g.SubNo), fullCut(g.SubNo);
    for (int i = 0; i < 3000; ++i) {
        Beam b;
        b.o = {any(rng), any(rng), any(rng) / 2 + 2};
        // Some beams along the axes, the faces and the grid's corners.
        switch (i % 6) {
            case 0: b.u = {unit(rng), unit(rng), unit(rng)}; break;
            case 1: b.u = {0, unit(rng), unit(rng)}; break;
            case 2: b.u = {unit(rng), 0, 0}; break;
            case 3:
                b.o = {-3 + (i % 7) * 8.0 / 7, -2 + (i % 5) * 1.6, 1.5 * (i % 4)};
                b.u = {0, 0, 1};
                break;
            case 4:
                b.o = {-3, -2, -1.5};
                b.u = {unit(rng) + 1.2, unit(rng) + 1.2, unit(rng) + 1.2};
                break;
            default: b.u = {unit(rng), unit(rng), 0}; break;
        }
        const double len = std::sqrt(b.u[0] * b.u[0] + b.u[1] * b.u[1] + b.u[2] * b.u[2]);
        for (double& x : b.u) x /= len;
        b.d = i % 9 == 0 ? 1E+25 : dist(rng);
        TraceBeam(g, walk, b);
        TraceBeamEveryVoxel(g, full, b);
        TraceBeam(g, walkCut, b, {&ground, 0.5});
        TraceBeamEveryVoxel(g, fullCut, b, {&ground, 0.5});
    }
    EXPECT_EQ(walk.VoxelSum, full.VoxelSum);
    EXPECT_EQ(walk.SegReach, full.SegReach);
    EXPECT_EQ(walk.SegPass, full.SegPass);
    EXPECT_EQ(walk.SegStop, full.SegStop);
    EXPECT_EQ(walkCut.VoxelSum, fullCut.VoxelSum);
    EXPECT_EQ(walkCut.SegReach, fullCut.SegReach);
    EXPECT_EQ(walkCut.SegStop, fullCut.SegStop);
}

TEST(CanopyTrace, UsableDistances) {
    struct Case {
        double d;
        bool sky, usable;
    } cases[] = {{1500, true, false}, {1000, false, true}, {999, false, true},   {0, true, false},
                 {-1, true, false},   {1E+25, true, true}, {1E+25, false, false}};
    for (const Case& k : cases) EXPECT_EQ(UsableDistance(k.d, 1000, k.sky), k.usable) << k.d << " " << k.sky;
}

// ------------------------------------------------------------- raw data

class CanopyFiles : public testing::FileTest {};

// An instrument that takes every target (or none) and answers with a
// distance chosen by the test.
class FakeCanopyInstrument : public CanopyInstrument {
public:
    std::function<double()> reply = [] { return -1.0; };
    bool refuse = false;
    std::vector<std::pair<double, double>> aims;
    bool slew(double E, double& A) override {
        aims.emplace_back(E, A);
        A = FoldAzimuth(A);
        return !refuse;
    }
    double distance() override { return reply(); }
};

TEST_F(CanopyFiles, RecordsAreWrittenAndReadBack) {
    RawRecord r;
    r.date = "2026-12-15";
    r.time = "09:05:07";
    r.origin = {0.5f, -0.25f, 12.125f};
    r.Azmset = "30";
    r.E = 12.5;
    r.A = -170.25;
    r.d = 1E+25;
    EXPECT_EQ(RawRecordLine(r), "#2026-12-15#,#09:05:07#,.5,-.25,12.125,\"30\",12.5,-170.25,1E+25");
    {
        RawDataAppender out;
        ASSERT_TRUE(out.open("RawData.csv"));
        ASSERT_TRUE(out.append(r));
        r.d = 3.5;
        ASSERT_TRUE(out.append(r));
    }
    EXPECT_EQ(ReadRaw("RawData.csv"),
              "#2026-12-15#,#09:05:07#,.5,-.25,12.125,\"30\",12.5,-170.25,1E+25\r\n"
              "#2026-12-15#,#09:05:07#,.5,-.25,12.125,\"30\",12.5,-170.25,3.5\r\n");
    CanopyTrace t(Cube(), 1000, 0);
    const RawDataRead read = FileRead(t, "RawData.csv", CanopyFrame{}.tmuv, [] { return CanopyChecks{}; }, {}, {});
    ASSERT_TRUE(read) << read.message;
    EXPECT_EQ(read.records, 2);
    EXPECT_EQ(read.last.date, "2026-12-15");
    EXPECT_EQ(read.last.Azmset, "30");
    EXPECT_DOUBLE_EQ(read.last.d, 3.5);
    EXPECT_FLOAT_EQ(read.last.origin[2], 12.125f);
}

TEST_F(CanopyFiles, UnreadableRawDataStopsTheReading) {
    struct Case {
        const char* bytes;
        const char* says;
    } cases[] = {
        {"#2026-12-15#,#09:05:07#,0,0,0,\"0\",45,0,x3\r\n", "holds \"x3\" in field 9"},
        {"#2026-12-15#,#09:05:07#,0,0,0,\"0\",45,0,3\r\n#2026-12-15#,#09:05:07#,0,0\r\n", "record 2 has 4 fields"},
    };
    for (const Case& k : cases) {
        WriteRaw("bad.csv", k.bytes);
        CanopyTrace t(Cube(), 1000, 0);
        const RawDataRead r = FileRead(t, "bad.csv", CanopyFrame{}.tmuv, [] { return CanopyChecks{}; }, {}, {});
        EXPECT_FALSE(r);
        EXPECT_NE(r.message.find(k.says), std::string::npos) << r.message;
    }
    CanopyTrace t(Cube(), 1000, 0);
    const RawDataRead r = FileRead(t, "missing/none.csv", CanopyFrame{}.tmuv, [] { return CanopyChecks{}; }, {}, {});
    EXPECT_FALSE(r);
    EXPECT_NE(r.message.find("cannot be opened"), std::string::npos);
}

TEST_F(CanopyFiles, AnEmptyFileLeavesTheCountersAndTheCountAlone) {
    ASSERT_TRUE(TouchRawData("new.csv"));
    EXPECT_EQ(ReadRaw("new.csv"), "");
    CanopyTrace t(Cube(), 1000, 0);
    int shown = 0;
    CanopyChecks both;
    both.fileDataOnly = both.groundCancellation = true;
    const RawDataRead r = FileRead(
        t, "new.csv", CanopyFrame{}.tmuv, [&] { return both; }, [&](long long) { ++shown; }, {});
    EXPECT_TRUE(r);
    EXPECT_EQ(shown, 0);
    for (float v : t.counters.VoxelSum) EXPECT_EQ(v, 0);
    for (float v : t.counters.SegReach) EXPECT_EQ(v, 0);
    EXPECT_EQ(t.ground(1, 1), -1E+25f);
}

// Records of a beam from (x, y, z) at elevation E, azimuth A.
std::string Record(double x, double y, double z, double E, double A, double d) {
    RawRecord r;
    r.date = "2026-12-15";
    r.time = "10:00:00";
    r.origin = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    r.Azmset = "0";
    r.E = E;
    r.A = A;
    r.d = d;
    return RawRecordLine(r) + "\r\n";
}

TEST_F(CanopyFiles, TheSkyOptionsOfEachPass) {
    // A sky beam straight along x at 0.5 m and one too long.
    WriteRaw("raw.csv", Record(-1, 0.5, 0.5, 0, 90, 1E+25) + Record(-1, 0.5, 0.5, 0, 90, 1500));
    struct Case {
        bool ignoreSky;
        long long records;
        float entered;
    } cases[] = {{false, 1, 1}, {true, 0, 0}};
    for (const Case& k : cases) {
        CanopyTrace t(Cube(), 1000, 0);
        CanopyChecks ck;
        ck.ignoreSkyFoliage = k.ignoreSky;
        long long last = -1;
        const RawDataRead r = FileRead(
            t, "raw.csv", CanopyFrame{}.tmuv, [&] { return ck; }, [&](long long n) { last = n; }, {});
        EXPECT_EQ(r.records, k.records);
        EXPECT_EQ(t.counters.sum(2, 2), k.entered);
        EXPECT_EQ(last, k.records ? k.records : -1);
    }
    // The ground pass counts every record it reads; with Check4 ticked the
    // sky beam does not lower the ground.
    CanopyTrace t(Cube(), 1000, 0);
    CanopyChecks ck;
    ck.fileDataOnly = ck.groundCancellation = true;
    std::vector<long long> shown;
    FileRead(
        t, "raw.csv", CanopyFrame{}.tmuv, [&] { return ck; }, [&](long long n) { shown.push_back(n); }, {});
    EXPECT_EQ(shown, (std::vector<long long>{1, 2, 1}));
    EXPECT_EQ(t.ground(1, 1), -1E+25f);
}

TEST_F(CanopyFiles, GroundCancellationCutsEachColumnAboveItsLowestHit) {
    // Two columns of 1 m layers from 0 to 4 (typed 1..4, three layers).
    const CanopyGrid g = Grid(0, 2, 2, 0, 1, 1, 1, 4, 3);
    ASSERT_EQ(g.Zno, 4);
    ASSERT_DOUBLE_EQ(g.Zmin, 0);
    // Straight down in column 1 from 10 m, stopping at 2.0; a sky beam along
    // x at 0.5 m through both columns (not used by the ground pass).
    WriteRaw("raw.csv", Record(0.5, 0.5, 10, -90, 0, 8) + Record(-1, 0.5, 0.5, 0, 90, 1E+25));
    CanopyTrace t(g, 1000, 0.5);
    CanopyChecks ck;
    ck.fileDataOnly = ck.groundCancellation = true;
    ASSERT_TRUE(FileRead(t, "raw.csv", CanopyFrame{}.tmuv, [&] { return ck; }, {}, {}));
    EXPECT_NEAR(t.ground(1, 1), 2.0, 1e-4);
    EXPECT_EQ(t.ground(2, 1), -1E+25f);
    const CanopyCounters& c = t.counters;
    // Column 1: the 2..3 layer counts 2.5..3 only, the layers below nothing.
    EXPECT_NEAR(c.sum(g.voxel(1, 1, 3), 1), 0.5, 1e-4);
    EXPECT_EQ(c.sum(g.voxel(1, 1, 3), 2), 1);
    EXPECT_NEAR(c.sum(g.voxel(1, 1, 4), 1), 1, 1e-4);
    for (int iz : {1, 2}) {
        EXPECT_EQ(c.sum(g.voxel(1, 1, iz), 2), 0) << iz;
        EXPECT_EQ(c.reach(g.voxel(1, 1, iz), 1), 0) << iz;
    }
    // Column 2 is not cut: the level beam counts in its bottom layer.
    EXPECT_EQ(c.sum(g.voxel(2, 1, 1), 2), 1);
    EXPECT_NEAR(c.sum(g.voxel(2, 1, 1), 1), 1, 1e-6);
    // Without "File data only" nothing is cut.
    CanopyTrace u(g, 1000, 0.5);
    ck.fileDataOnly = false;
    ASSERT_TRUE(FileRead(u, "raw.csv", CanopyFrame{}.tmuv, [&] { return ck; }, {}, {}));
    EXPECT_EQ(u.counters.sum(g.voxel(1, 1, 1), 2), 1);
    EXPECT_EQ(u.ground(1, 1), 1E+25f);
}

// ------------------------------------------------------------- Scan

TEST_F(CanopyFiles, ScanRecordsWhatItMeasures) {
    const CanopyGrid g = Grid(-5, 5, 5, -5, 5, 5, -5, 5, 5);
    CanopyFrame frame;
    struct Case {
        Vec3 P;
        double reply;
        bool refuse;
        ScanEnd end;
    } cases[] = {
        {{0.9, 0, 0}, 3, false, ScanEnd::NoTarget},   // closer than 1 m
        {{0.1, 0, 3}, 3, false, ScanEnd::NoTarget},   // above 85 degrees
        {{3, 4, 0}, 5, true, ScanEnd::Refused},       // the mount refuses
        {{3, 4, 0}, 1500, false, ScanEnd::Recorded},  // beyond Max dist
        {{3, 4, 0}, -1, false, ScanEnd::Recorded},    // a failed measurement
        {{3, 4, 0}, 1E+25, false, ScanEnd::Traced},   // the sky
        {{3, 4, 0}, 5, false, ScanEnd::Traced},
    };
    for (const Case& k : cases) {
        RemoveFile("raw.csv");
        CanopyTrace t(g, 1000, 0);
        FakeCanopyInstrument inst;
        inst.reply = [&] { return k.reply; };
        inst.refuse = k.refuse;
        RawDataAppender out;
        ASSERT_TRUE(out.open("raw.csv"));
        const ScanResult s = Scan(t, k.P, frame, "15", inst, out);
        out.close();
        EXPECT_EQ(s.end, k.end) << k.P[0] << " " << k.reply;
        const std::string raw = ReadRaw("raw.csv");
        const bool recorded = k.end == ScanEnd::Recorded || k.end == ScanEnd::Traced;
        EXPECT_EQ(!raw.empty(), recorded);
        float entered = 0;
        for (long long v = 1; v <= g.SubNo; ++v) entered += t.counters.sum(v, 2);
        EXPECT_EQ(entered > 0, k.end == ScanEnd::Traced);
        if (!recorded) continue;
        EXPECT_NE(raw.find(",\"15\","), std::string::npos);
        EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
        // Level and toward azimuth 90 - atan(4/3) from +y: E 0, A folded.
        ASSERT_EQ(inst.aims.size(), 1u);
        EXPECT_NEAR(inst.aims[0].first, 0, 1e-9);
        EXPECT_NEAR(inst.aims[0].second, 450 - std::atan(4.0 / 3) * 180 / kInstrumentPi, 1e-9);
        EXPECT_NEAR(s.record.A, 90 - std::atan(4.0 / 3) * 180 / kInstrumentPi, 1e-9);
        if (k.reply == 1E+25) {
            // The sky beam runs through every voxel on its line to the edge.
            EXPECT_GE(entered, 2);
        }
    }
}

TEST(CanopyScan, TheBeamStartsAtTheRangefinderOffset) {
    // Level toward +y: phi = 180 - 45 degrees, so 0.21 m at 135 degrees in
    // the vertical plane of the pointing: up 0.148 m, back 0.148 m.
    const Vec3f o = RangefinderOffset(0, 0);
    EXPECT_NEAR(o[0], 0, 1e-6);
    EXPECT_NEAR(o[1], -0.21 * std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(o[2], 0.21 * std::sqrt(0.5), 1e-4);
    const Vec3f e = RangefinderOffset(0, 90);
    EXPECT_NEAR(e[0], -0.21 * std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(std::hypot(std::hypot(e[0], e[1]), e[2]), 0.21, 1e-6);
}

// A quarter turn between the frames: the beam is traced toward the true
// target, by Scan and by the reading of the record it wrote alike.
TEST_F(CanopyFiles, TheTracedDirectionFollowsTheTransform) {
    const CanopyGrid g = Grid(-12, 12, 12, -12, 12, 12, 0, 4, 2);
    ASSERT_EQ(g.Zno, 3);
    CanopyFrame frame;
    const Mat3 rz = Rz(90);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) frame.tmuv[i][j] = static_cast<float>(rz[i][j]);
    ASSERT_EQ(Inverse(frame.tmuv, frame.rtmuv), 0);
    const Vec3 P{10.5, 3, 2.5};
    CanopyTrace t(g, 1000, 0);
    FakeCanopyInstrument inst;
    inst.reply = [&] { return std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]); };
    {
        RawDataAppender out;
        ASSERT_TRUE(out.open("raw.csv"));
        ASSERT_EQ(Scan(t, P, frame, "90", inst, out).end, ScanEnd::Traced);
    }
    auto stopVoxel = [&](const CanopyCounters& c) {
        for (int ix = 1; ix <= g.Xno; ++ix)
            for (int iy = 1; iy <= g.Yno; ++iy)
                for (int iz = 1; iz <= g.Zno; ++iz)
                    if (c.sum(g.voxel(ix, iy, iz), 3) > 0) return std::array<int, 3>{ix, iy, iz};
        return std::array<int, 3>{0, 0, 0};
    };
    EXPECT_EQ(stopVoxel(t.counters), (std::array<int, 3>{12, 8, 3}));
    CanopyTrace again(g, 1000, 0);
    ASSERT_TRUE(FileRead(again, "raw.csv", frame.tmuv, [] { return CanopyChecks{}; }, {}, {}));
    EXPECT_EQ(again.counters.VoxelSum, t.counters.VoxelSum);
    EXPECT_EQ(again.counters.SegReach, t.counters.SegReach);
    EXPECT_EQ(again.counters.SegPass, t.counters.SegPass);
    EXPECT_EQ(again.counters.SegStop, t.counters.SegStop);
    // Under the identity the same machine direction stays where it points.
    CanopyTrace plain(g, 1000, 0);
    ASSERT_TRUE(FileRead(plain, "raw.csv", CanopyFrame{}.tmuv, [] { return CanopyChecks{}; }, {}, {}));
    EXPECT_EQ(stopVoxel(plain.counters), (std::array<int, 3>{5, 12, 3}));
}

// ------------------------------------------------------------- the scan

TEST(CanopyScan, OctantsInTurnFarthestFirstTiesInVoxelOrder) {
    // Two columns either side of x = 0, the mount at the origin: centres at
    // x = -0.5 and 0.5, y 0.5, z -0.5 (added layer) and 0.5.
    const CanopyGrid g = Grid(-1, 1, 2, 0, 1, 1, 0, 1, 1);
    const std::vector<ScanVoxel> order = ScanOrder(g, CanopyFrame{});
    std::vector<std::array<int, 4>> got;
    for (const ScanVoxel& v : order) got.push_back({v.ix, v.iy, v.iz, v.octant});
    // Equal distances everywhere: voxel order within each octant.
    EXPECT_EQ(got, (std::vector<std::array<int, 4>>{{1, 1, 1, 2}, {1, 1, 2, 3}, {2, 1, 1, 6}, {2, 1, 2, 7}}));
    // A centre on an axis plane belongs to the negative side.
    const CanopyGrid h = Grid(-0.5, 0.5, 1, 2, 4, 2, 0, 2, 1);
    const std::vector<ScanVoxel> o2 = ScanOrder(h, CanopyFrame{});
    ASSERT_EQ(o2.size(), 4u);
    for (const ScanVoxel& v : o2) EXPECT_EQ(v.octant & 4, 0);
    // Octant 2 (z <= 0) before octant 3, the farthest first.
    EXPECT_EQ(o2[0].iy, 2);
    EXPECT_EQ(o2[0].iz, 1);
    EXPECT_EQ(o2[1].iy, 1);
    EXPECT_EQ(o2[2].iy, 2);
    EXPECT_EQ(o2[2].iz, 2);
}

TEST_F(CanopyFiles, ShotsPerVoxelAndTheirTargets) {
    // One typed voxel from 10 to 12 in x, 0 to 2 in y and z: two voxels with
    // the added layer, octant 6 (below) first, then octant 7.
    const CanopyGrid g = Grid(10, 12, 1, 0, 2, 1, 0, 2, 1);
    struct Case {
        long long maxTrial;
        bool covered;
        long long beams;
    } cases[] = {{10, false, 22}, {0, false, 2}, {3, true, 4}};
    for (const Case& k : cases) {
        CanopyTrace t(g, 1000, 0);
        // The typed voxel already holds enough beam length.
        if (k.covered) t.counters.sum(2, 1) = static_cast<float>(2 * g.EdgeLen);
        FakeCanopyInstrument inst;  // every measurement fails: nothing traced
        std::vector<double> draws{0.25, 0.5, 0.75, 0.0, 0.1, 0.9};
        std::size_t next = 0;
        auto uniform = [&] { return draws[next++ % draws.size()]; };
        std::vector<std::array<int, 3>> shown;
        std::vector<long long> beams;
        ScanHooks hooks;
        hooks.voxel = [&](int ix, int iy, int iz) { shown.push_back({ix, iy, iz}); };
        hooks.beams = [&](long long n) { beams.push_back(n); };
        RawDataAppender out;
        ASSERT_TRUE(out.open("raw.csv"));
        ScanSettings s;
        s.MaxTrial = k.maxTrial;
        const ScanRun r = ScanArea(t, CanopyFrame{}, s, inst, out, uniform, hooks, {});
        ASSERT_TRUE(r);
        EXPECT_EQ(r.beams, k.beams);
        EXPECT_EQ(shown, (std::vector<std::array<int, 3>>{{1, 1, 1}, {1, 1, 2}}));
        EXPECT_EQ(beams.front(), 0);
        EXPECT_EQ(beams.back(), k.beams);
        EXPECT_EQ(static_cast<long long>(inst.aims.size()), k.beams);
        // The first target: r1, r2, r3 in x, y, z of voxel (1, 1, 1), z from -2.
        if (!inst.aims.empty()) {
            const ScanAim a = AimAt({10 + 0.25 * 2, 0.5 * 2, -2 + 0.75 * 2}, CanopyFrame{});
            EXPECT_DOUBLE_EQ(inst.aims[0].first, a.E);
            EXPECT_DOUBLE_EQ(inst.aims[0].second, a.A);
        }
    }
}

// ------------------------------------------------------------- densities

TEST(CanopyDensity, TheEvenDistributionEstimator) {
    struct Case {
        double h, S, want;
    } cases[] = {{100, 100, 1.00503}, {90, 100, 0.90453}, {110, 100, 1.10554}, {0, 5, 0},
                 {1, 1, 1.00503},     {0, 0, -255},       {4, 0, -255}};
    for (const Case& k : cases) EXPECT_NEAR(EvenDensity(k.h, k.S), k.want, 5e-6) << k.h << " " << k.S;
}

TEST(CanopyDensity, DensitiesOfSmallCounts) {
    const CanopyGrid g = Grid(0, 1, 1, 0, 1, 1, 0, 4, 4);  // 5 voxels, edge 1
    CanopyCounters c(g.SubNo);
    // 1: crossed by lines of beams that all stopped before it.
    c.reach(1, 1) = c.reach(1, 2) = 3;
    // 2: four beams ran through, each over 6 tenths.
    c.sum(2, 1) = 4 * 0.6f;
    c.sum(2, 2) = 4;
    for (int i = 1; i <= 6; ++i) c.reach(2, i) = c.pass(2, i) = 4;
    // 3: 100 hits over 100 m of beams.
    c.sum(3, 1) = 100;
    c.sum(3, 2) = 150;
    c.sum(3, 3) = 100;
    c.reach(3, 1) = c.pass(3, 1) = 40;
    c.stop(3, 1) = 10;
    // 4: 3 beams, 0.9 m in all, one stopped; FolDen exists.
    c.sum(4, 1) = 0.9f;
    c.sum(4, 2) = 3;
    c.sum(4, 3) = 1;
    c.reach(4, 1) = c.pass(4, 1) = 3;
    c.stop(4, 2) = 1;
    // 5: five beams all stopped on its face: no length inside.
    c.sum(5, 2) = 5;
    c.sum(5, 3) = 5;
    const CanopyDensities f = FoliageDensities(g, c);
    EXPECT_EQ(f.FolDen[1], -255);
    EXPECT_EQ(f.FolDenEven[1], -255);
    EXPECT_EQ(f.FolDenLow[1], -255);
    EXPECT_EQ(f.FolDenHigh[1], -255);
    EXPECT_EQ(f.slicer[1], 255);
    EXPECT_EQ(f.FolDen[2], 0);
    EXPECT_EQ(f.FolDenEven[2], 0);
    EXPECT_EQ(f.FolDenLow[2], 0);
    EXPECT_EQ(f.FolDenHigh[2], 0);
    EXPECT_EQ(f.slicer[2], 0);
    EXPECT_NEAR(f.FolDen[3], -std::log(40.0 / 50) / g.SegUnit, 1e-5);
    EXPECT_NEAR(f.FolDenEven[3], 1.00503, 1e-5);
    EXPECT_NEAR(f.FolDenLow[3], 0.90453, 1e-5);
    EXPECT_NEAR(f.FolDenHigh[3], 1.10554, 1e-5);
    EXPECT_EQ(f.slicer[3], 200);
    EXPECT_EQ(f.FolDen[4], 0);
    EXPECT_EQ(f.FolDenEven[4], -255);
    EXPECT_EQ(f.FolDenEven[5], -255);
    EXPECT_EQ(f.FolDenLow[5], -255);
    EXPECT_EQ(f.FolDenHigh[5], -255);
    // One hit: the lowered count is 0.
    c.sum(4, 2) = 4;
    EXPECT_EQ(FoliageDensities(g, c).FolDenLow[4], 0);
}

TEST(CanopyDensity, SlicerValues) {
    struct Case {
        double v;
        int want;
    } cases[] = {{2, 200}, {1, 184}, {0.2, 150}, {0.02, 100}, {0.0002, 0}, {0.00001, 0}, {0, 0}, {-255, 255}};
    for (const Case& k : cases) EXPECT_EQ(SlicerValue(k.v, 2), k.want) << k.v;
}

TEST(CanopyDensity, SlicerValuesOfSinglePrecisionDensities) {
    // Densities whose ratio is a power of ten, each rounded to single
    // precision as the densities are held: the ratio lands just below it.
    struct Case {
        float v, max;
        int want;
    } cases[] = {
        {static_cast<float>(0.029197080291970802 / 10), static_cast<float>(0.029197080291970802), 150},
        {static_cast<float>(0.0948905109489051 / 10), static_cast<float>(0.0948905109489051), 150},
        {static_cast<float>(0.0948905109489051 / 100), static_cast<float>(0.0948905109489051), 100},
        {static_cast<float>(0.0948905109489051), static_cast<float>(0.0948905109489051), 200},
        // A density a little below a tenth stays below.
        {static_cast<float>(0.0948905109489051 / 10 * 0.9999), static_cast<float>(0.0948905109489051), 149},
    };
    for (const Case& k : cases) EXPECT_EQ(SlicerValue(k.v, k.max), k.want) << k.v << " / " << k.max;
}

class CanopyResult : public testing::FileTest {};

TEST_F(CanopyResult, TheResultFileAndTheSlicerFile) {
    // 2 x 2 voxels, one typed layer: layers -1..0 and 0..1.
    const CanopyGrid g = Grid(0, 2, 2, 0, 2, 2, 0, 1, 1);
    CanopyDensities f;
    const std::size_t n = static_cast<std::size_t>(g.SubNo + 1);
    f.FolDen.assign(n, 0);
    f.FolDenEven.assign(n, -255);
    f.FolDenLow.assign(n, -255);
    f.FolDenHigh.assign(n, -255);
    f.slicer.assign(n, 0);
    for (long long v = 1; v <= g.SubNo; ++v) f.slicer[v] = static_cast<int>(10 * v);
    f.FolDen[g.voxel(2, 1, 2)] = 0.5f;
    std::vector<float> ground(9, 0);
    ground[1 * 3 + 2] = 1.25f;
    CanopyResultInfo info{"12-15-2026", "RawData.csv", "1000", "0.5", {}};
    info.checks.fileDataOnly = info.checks.groundCancellation = info.checks.ignoreSkyFoliage = true;
    ASSERT_TRUE(WriteCanopyResult("Result.csv", g, f, info, ground));
    const std::string head =
        "Calculated in 12-15-2026 \r\n"
        "Source file: RawData.csv\r\n"
        "X from  0 m to  2 m  resolution  2  subareas\r\n"
        "Y from  0 m to  2 m  resolution  2  subareas\r\n"
        "Z(vertical)  from -1 m to  1 m resolution  2  subareas\r\n"
        "Max value of laser data: 1000m\r\n"
        "Ground cancell: 0.5m\r\n"
        "Sky data (1E+25) in source file was ignored in foliage calculation. \r\n"
        "Sky data (1E+25) in source file was ignored in ground topography estimation. \r\n"
        "\r\n\r\n\r\n"
        "\"X\",\"Y\",\"Z\",\"Xmin\",\"Xmax\",\"Ymin\",\"Ymax\",\"Zmin\",\"Zmax\",\"Foliage density (FD) m^-1\","
        "\"FD assuming even distribution m^-1\",\"FD-SD\",\"FD+SD\"\r\n"
        "1,1,1,0,1,0,1,-1,0,0,-255,-255,-255\r\n";
    const std::string text = ReadRaw("Result.csv");
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("2,1,2,1,2,0,1,0,1,.5,-255,-255,-255\r\n"), std::string::npos);
    const std::string matrix =
        "\r\n\r\n\r\nMatrix style\r\nData are in logarithmic intervals.\r\n"
        "Value = Log10(FD / Maximum FD)*50+200\r\n"
        "\r\nHeight= 2 \r\n"
        " 2 ,:, 40 , 80 \r\n"
        " 1 ,:, 20 , 60 \r\n"
        "y,, - - , - - \r\n"
        " ,  x , 1 , 2 \r\n"
        "\r\nHeight= 1 \r\n"
        " 2 ,:, 30 , 70 \r\n"
        " 1 ,:, 10 , 50 \r\n"
        "y,, - - , - - \r\n"
        " ,  x , 1 , 2 \r\n"
        "\r\n\r\n\r\nGround Topography\r\n"
        "\"X\",\"Y\",\"Xmin\",\"Xmax\",\"Ymin\",\"Ymax\",\"Ground level (m) \"\r\n"
        "1,1,0,1,0,1,0\r\n"
        "1,2,0,1,1,2,1.25\r\n"
        "2,1,1,2,0,1,0\r\n"
        "2,2,1,2,1,2,0\r\n"
        "\r\n\r\n";
    ASSERT_GE(text.size(), matrix.size());
    EXPECT_EQ(text.substr(text.size() - matrix.size()), matrix);
    ASSERT_TRUE(WriteSlicerFile("slicer.dat", g, f));
    EXPECT_EQ(ReadRaw("slicer.dat"), " 10 \r\n 50 \r\n 30 \r\n 70 \r\n 20 \r\n 60 \r\n 40 \r\n 80 \r\n");
    // Without ground cancellation from file data: no ground lines.
    info.checks = {};
    ASSERT_TRUE(WriteCanopyResult("Result.csv", g, f, info, ground));
    const std::string plain = ReadRaw("Result.csv");
    EXPECT_EQ(plain.find("Ground"), std::string::npos);
    EXPECT_EQ(plain.find("Sky data"), std::string::npos);

    // The two files of one run: the same bytes, both replaced or neither.
    const std::string slicer = ReadRaw("slicer.dat");
    std::filesystem::create_directory("folder.dat");
    WriteRaw("Result.csv", "before");
    EXPECT_EQ(WriteCanopyFiles("Result.csv", "folder.dat", g, f, info, ground).message,
              StartFolderWriteText("folder.dat"));
    EXPECT_EQ(ReadRaw("Result.csv"), "before");
    ASSERT_TRUE(WriteCanopyFiles("Result.csv", "both.dat", g, f, info, ground));
    EXPECT_EQ(ReadRaw("Result.csv"), plain);
    EXPECT_EQ(ReadRaw("both.dat"), slicer);
}

}  // namespace
}  // namespace tv
