// The total-station window's transforms: the control-point file, the
// points a fit takes, and the four fits. The searching fits are held to the
// least-squares optimum of a rigid motion (computed here by Horn's
// quaternion method; its values for the fixtures below were checked with
// numpy's singular value decomposition, tests/instruments/kabsch_oracle.py)
// and to the angles that made the synthetic points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "instruments/frame_fit.h"
#include "platform/textfile.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

// The smallest summed squared distance of a rotation and translation of
// the machine points onto the true points.
double RigidOptimum(const std::vector<FitPoint>& pts) {
    Vec3 mc{0, 0, 0}, pc{0, 0, 0};
    for (const FitPoint& q : pts)
        for (int i = 0; i < 3; ++i) {
            mc[i] += q.m[i] / static_cast<double>(pts.size());
            pc[i] += q.p[i] / static_cast<double>(pts.size());
        }
    double S[3][3] = {}, norms = 0;
    for (const FitPoint& q : pts) {
        double a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = q.m[i] - mc[i];
            b[i] = q.p[i] - pc[i];
            norms += a[i] * a[i] + b[i] * b[i];
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) S[i][j] += a[i] * b[j];
    }
    const double xx = S[0][0], xy = S[0][1], xz = S[0][2], yx = S[1][0], yy = S[1][1], yz = S[1][2], zx = S[2][0],
                 zy = S[2][1], zz = S[2][2];
    double N[4][4] = {{xx + yy + zz, yz - zy, zx - xz, xy - yx},
                      {yz - zy, xx - yy - zz, xy + yx, zx + xz},
                      {zx - xz, xy + yx, -xx + yy - zz, yz + zy},
                      {xy - yx, zx + xz, yz + zy, -xx - yy + zz}};
    // Jacobi rotations to the eigenvalues; the largest gives the optimum.
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) off += N[p][q] * N[p][q];
        if (off < 1e-30) break;
        for (int p = 0; p < 4; ++p)
            for (int q = p + 1; q < 4; ++q) {
                if (N[p][q] == 0) continue;
                const double theta = (N[q][q] - N[p][p]) / (2 * N[p][q]);
                const double t = (theta >= 0 ? 1 : -1) / (std::abs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (int k = 0; k < 4; ++k) {
                    const double kp = N[k][p], kq = N[k][q];
                    N[k][p] = c * kp - s * kq;
                    N[k][q] = s * kp + c * kq;
                }
                for (int k = 0; k < 4; ++k) {
                    const double pk = N[p][k], qk = N[q][k];
                    N[p][k] = c * pk - s * qk;
                    N[q][k] = s * pk + c * qk;
                }
            }
    }
    double top = N[0][0];
    for (int i = 1; i < 4; ++i) top = std::max(top, N[i][i]);
    return norms - 2 * top;
}

const std::vector<Vec3> kMachine = {{300, 500, 100}, {-400, 200, 50}, {100, -600, 250}, {-250, -300, -80}};
// Made by Rz(37.3) Ry(88.2 - 90) Rx(93.5 - 90) from the machine points plus
// a translation of length 250 at A = 60, E = 100, with noise of up to 0.5 cm.
const std::vector<Vec3> kTrueTilted = {{770.943682, 319.250093, 112.562456},
                                       {31.267493, 501.629383, 59.533327},
                                       {-53.415247, -421.511011, 322.897044},
                                       {-153.969005, 5.424378, -35.090264}};
// Made by Rz(123.4) from the machine points plus (150, -80, 35), the same noise.
const std::vector<Vec3> kTrueTurned = {{103.248713, -606.512968, 134.718},
                                       {237.532647, 142.646079, 85.253},
                                       {-705.111898, 166.06549, 284.568},
                                       {-262.20164, 292.506788, -44.898}};

std::vector<FitPoint> Points(const std::vector<Vec3>& truth, std::size_t n = 4) {
    std::vector<FitPoint> pts;
    for (std::size_t k = 0; k < n; ++k) pts.push_back({kMachine[k], truth[k]});
    return pts;
}

TEST(FrameFit, TheOptimumOfTheTestAgreesWithNumpy) {
    // numpy: U, S, Vt = svd(H), R = V diag(1, 1, det) U^T.
    EXPECT_NEAR(RigidOptimum(Points(kTrueTilted)), 0.5303189450789294, 1e-8);
    EXPECT_NEAR(RigidOptimum(Points(kTrueTurned)), 0.665001684072534, 1e-8);
    EXPECT_NEAR(RigidOptimum(Points(kTrueTurned, 3)), 0.414778803963563, 1e-8);
}

TEST(FrameFit, TrnAzmAltRecoversTheTiltsAndTheTurn) {
    const std::vector<FitPoint> pts = Points(kTrueTilted);
    std::vector<std::string> progress;
    const FitResult f = FitTrnAzmAlt(pts, Feedback([&](const std::string& t) { progress.push_back(t); }));
    ASSERT_TRUE(f) << f.message;
    EXPECT_EQ(f.n, 4);
    EXPECT_GE(f.misfit, RigidOptimum(pts));
    EXPECT_DOUBLE_EQ(f.misfit, Misfit(pts, f.transform.tmuv, f.transform.translation));
    // Within one step of the last iteration (2 x 360 / 6^4 degrees) of the
    // truth; the same best point as the vectorised search in numpy.
    const double step = 8 * 360.0 / 1296;
    EXPECT_NEAR(f.transform.rotation[0], 93.5, step);
    EXPECT_NEAR(f.transform.rotation[1], 88.2, step);
    EXPECT_NEAR(f.transform.rotation[2], 37.3, step);
    EXPECT_NEAR(f.misfit, 132.58577638836397, 1e-7);
    EXPECT_NEAR(f.transform.rotation[0], 93.33333333333333, 1e-9);
    EXPECT_NEAR(f.transform.rotation[1], 87.77777777777779, 1e-9);
    EXPECT_NEAR(f.transform.rotation[2], 37.77777777777778, 1e-9);
    EXPECT_EQ(f.angleTexts[0], "37.7777777777778");
    EXPECT_EQ(f.kind, " 4point adjst  trnsl+azm+alt");
    EXPECT_EQ(f.result, "Accuracy  5cm  ok");
    // One progress text per value of r, each iteration out of 4.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), " 0% of itr 1/4");
    EXPECT_EQ(progress.back().substr(progress.back().size() - 7), "itr 4/4");
}

TEST(FrameFit, TranslAzmRecoversTheTurn) {
    for (std::size_t n : {3u, 4u}) {
        const std::vector<FitPoint> pts = Points(kTrueTurned, n);
        std::vector<std::string> progress;
        const FitResult f = FitTranslAzm(pts, Feedback([&](const std::string& t) { progress.push_back(t); }));
        ASSERT_TRUE(f) << f.message;
        EXPECT_GE(f.misfit, RigidOptimum(pts)) << n;
        EXPECT_DOUBLE_EQ(f.misfit, Misfit(pts, f.transform.tmuv, f.transform.translation));
        EXPECT_NEAR(f.transform.rotation[2], 123.4, 4 * 360.0 / 1000) << n;
        EXPECT_EQ(f.transform.rotation[0], 0);
        EXPECT_EQ(f.transform.rotation[1], 0);
        // The translation's z is the mean height difference.
        double tz = 0;
        for (const FitPoint& p : pts) tz += (p.p[2] - p.m[2]) / static_cast<double>(n);
        EXPECT_DOUBLE_EQ(f.transform.translation[2], tz);
        EXPECT_EQ(f.kind, (n == 3 ? " 3" : " 4") + std::string("point adjust  transl+azm"));
        // First the span of r, then " p% of itr i/3".
        EXPECT_EQ(progress[1], " 0% of itr 1/3");
        EXPECT_EQ(progress.back().substr(progress.back().size() - 7), "itr 3/3");
    }
}

TEST(FrameFit, PointsEqualInBothFramesGiveNoMotion) {
    std::vector<FitPoint> same;
    for (const Vec3& m : kMachine) same.push_back({m, m});
    FitResult f = FitTranslAzm(same, Feedback());
    ASSERT_TRUE(f);
    EXPECT_EQ(f.transform.translation, (Vec3{0, 0, 0}));
    EXPECT_EQ(f.transform.rotation, (Vec3{0, 0, 0}));
    EXPECT_EQ(f.misfit, 0);
    EXPECT_EQ(f.result, "Accuracy  0cm  ok");
    EXPECT_EQ(f.positionTexts, (std::array<std::string, 3>{"0", "0", "0"}));
    EXPECT_EQ(f.angleTexts, (std::array<std::string, 3>{"0", "0", "0"}));
    f = FitTrnAzmAlt(same, Feedback());
    ASSERT_TRUE(f);
    EXPECT_EQ(f.transform.translation, (Vec3{0, 0, 0}));
    EXPECT_EQ(f.transform.rotation, (Vec3{90, 90, 0}));
    EXPECT_EQ(f.angleTexts, (std::array<std::string, 3>{"0", "90", "90"}));
    EXPECT_EQ(f.result, "Accuracy  0cm  ok");
}

TEST(FrameFit, TheBoundsOfTheTranslationLength) {
    // Every machine point at the centre and every true point 10 cm away:
    // rmin = rmax = 10, one r a pass, its progress 100.
    std::vector<FitPoint> ring = {{{0, 0, 0}, {10, 0, 0}}, {{0, 0, 0}, {0, 10, 0}}, {{0, 0, 0}, {-10, 0, 0}}};
    std::vector<std::string> progress;
    FitResult f = FitTranslAzm(ring, Feedback([&](const std::string& t) { progress.push_back(t); }));
    ASSERT_TRUE(f);
    EXPECT_EQ(progress, (std::vector<std::string>{"0", " 100% of itr 1/3", " 100% of itr 2/3", " 100% of itr 3/3"}));
    progress.clear();
    f = FitTrnAzmAlt(ring, Feedback([&](const std::string& t) { progress.push_back(t); }));
    ASSERT_TRUE(f);
    EXPECT_EQ(progress.size(), 4u);
    // Crossing bounds stop both searches.
    const std::vector<FitPoint> crossing = {{{1, 0, 0}, {100, 0, 0}}, {{1, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {0, 1, 0}}};
    for (const FitResult& r : {FitTranslAzm(crossing, Feedback()), FitTrnAzmAlt(crossing, Feedback())}) {
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, "Error (rmax < rmin)");
    }
}

ControlTable TableOf(std::initializer_list<std::array<const char*, 6>> rows) {
    ControlTable t;
    int k = 0;
    for (const auto& r : rows) {
        for (int i = 0; i < 3; ++i) {
            double v = 0;
            if (r[i]) t[k].machine[i] = RecordValue::Of(std::stod(r[i]));
            (void)v;
            if (r[3 + i]) t[k].truth[i] = RecordValue::OfText(r[3 + i]);
        }
        ++k;
    }
    return t;
}

TEST(FrameFit, ThePointsAFitTakes) {
    const ControlTable t = TableOf({{"1", "2", "3", "4", "5", "6"},
                                    {"7", "8", "9", "10", " 11", "12"},
                                    {"0", "0", "0", "abc", "0", "0"},
                                    {"1", "1", "1", "2", "2", "2"}});
    // Points 1, 2 and 4 with data: n = 3, point 3 left out.
    FitPoints p = TakeFitPoints(t, {true, true, false, true});
    ASSERT_TRUE(p) << p.message;
    EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(p.points[1].p, (Vec3{10, 11, 12}));
    // A true value that is not a number refuses the fit.
    p = TakeFitPoints(t, {true, true, true, true});
    EXPECT_FALSE(p);
    EXPECT_EQ(p.message, "POINT3: the true x (\"abc\") is not a number.");
    const ControlTable blank = TableOf({{"1", "2", "3", "", "5", "6"}});
    p = TakeFitPoints(blank, {true, false, false, false});
    EXPECT_EQ(p.message, "POINT1: the true x (\"\") is not a number.");
}

TEST(FrameFit, TranslationAndDirectInput) {
    FitResult f = FitTranslation(TableOf({{"10", "20", "30", "110", "220", "330"}})[0]);
    ASSERT_TRUE(f);
    EXPECT_EQ(f.transform.translation, (Vec3{100, 200, 300}));
    EXPECT_EQ(f.transform.tmuv, Identity3());
    EXPECT_EQ(f.positionTexts, (std::array<std::string, 3>{"100", "200", "300"}));
    EXPECT_EQ(f.result, "ok");
    EXPECT_EQ(f.kind, "1 point adjust");
    // A point never measured counts as zeros.
    f = FitTranslation(FrameControlPoint());
    ASSERT_TRUE(f);
    EXPECT_EQ(f.transform.translation, (Vec3{0, 0, 0}));

    StationTransform current;
    current.rotation = {90, 91, 5};
    f = DirectInput(current, {"10", "-5", "2.5"}, "0");
    ASSERT_TRUE(f);
    EXPECT_EQ(f.transform.translation, (Vec3{10, -5, 2.5}));
    EXPECT_EQ(*f.transform.translationTexts, (std::array<std::string, 3>{"10", "-5", "2.5"}));
    EXPECT_EQ(f.transform.rotation, (Vec3{90, 91, 5}));
    EXPECT_EQ(f.kind, "by direct input");
    // With the azimuth 0 a measurement is shifted by the position.
    Vec3 x{1, 2, 3};
    MachineTrue(x, f.transform.tmuv, f.transform.translation);
    EXPECT_EQ(x, (Vec3{11, -3, 5.5}));
    f = DirectInput(current, {"10", "x", "2.5"}, "0");
    EXPECT_FALSE(f);
    EXPECT_EQ(f.message, "The machine position y (\"x\") is not a number.");
    f = DirectInput(current, {"10", "1", "2.5"}, "");
    EXPECT_EQ(f.message, "The rotation +azm (\"\") is not a number.");
}

class ControlPointsFile : public testing::FileTest {};

TEST_F(ControlPointsFile, WrittenAndReadBack) {
    ControlTable t = TableOf({{"12.5", "-3", ".25", "1", "", "x y"}});
    // Point 3 loaded from a file with numbers as its true values.
    t[2].machine = {RecordValue::Of(1), RecordValue::Of(2), RecordValue::Of(3)};
    t[2].truth = {RecordValue::Of(-.5), RecordValue::Of(0), RecordValue::Of(1E+25)};
    ASSERT_TRUE(WriteControlPoints("controlpoints.csv", t, {true, false, false, false}));
    EXPECT_EQ(ReadRaw("controlpoints.csv"),
              "12.5,-3,.25,\"1\",\"\",\"x y\",1\r\n"
              ",,,,,,0\r\n"
              "1,2,3,-.5,0,1E+25,0\r\n"
              ",,,,,,0\r\n");
    ControlPointsRead r = ReadControlPoints("controlpoints.csv");
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(r.hasData, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(r.table[0].truth[1].kind, RecordValue::Kind::Text);
    EXPECT_EQ(r.table[0].truth[1].text, "");
    EXPECT_EQ(r.table[0].truth[2].text, "x y");
    EXPECT_EQ(r.table[0].machine[2].number, .25);
    EXPECT_TRUE(r.table[1].machine[0].empty());
    EXPECT_EQ(r.table[2].truth[2].number, 1E+25);
}

TEST_F(ControlPointsFile, MissingShortOrBad) {
    struct Case {
        const char* bytes;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "controlpoints.csv cannot be read."},
        {"1,2,3,\"4\",\"5\",\"6\",1\r\n,,,,,,0\r\n", "controlpoints.csv: record 3 is missing."},
        {"1,2,3,\"4\",\"5\",\"6\",1\r\n,,,,,,0\r\n,,,,,,0\r\n,,,,,", "controlpoints.csv: record 4 is missing."},
        {"1,2,3,\"4\",\"5\",\"6\",1\r\n,,,,,,0\r\n,x,,,,,0\r\n,,,,,,0\r\n",
         "controlpoints.csv: record 3 holds \"x\", which is not a number."},
    };
    for (const Case& c : cases) {
        RemoveFile("controlpoints.csv");
        if (c.bytes) WriteRaw("controlpoints.csv", c.bytes);
        const ControlPointsRead r = ReadControlPoints("controlpoints.csv");
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, c.message);
    }
}

}  // namespace
}  // namespace tv
