// The sky luminance fit: the factor, the records read, the active-set fit
// and its correlation, and the glovebrightness window around them.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "instruments/glovebrightness.h"
#include "instruments/sky_division.h"
#include "instruments/sky_luminance.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

constexpr double kRad = kLuminancePi / 180;

TEST(LuminanceFactor, CapsTheAngleAtFortyFiveDegrees) {
    struct Case {
        double cellAz, cellEl, normalAz, normalEl, share;
    };
    const double c45 = std::cos(kLuminanceCap);
    const Case cases[] = {
        {30, 40, 30, 40, 1},                    // normal at the cell centre
        {0, 90, 123, 90, 1},                    // both at the zenith, any azimuth
        {10, 20, 10, 50, std::cos(30 * kRad)},  // 30 degrees apart
        {0, 0, 60, 0, c45},                     // 60 degrees
        {0, 30, 180, -30, c45},                 // opposite: 180 degrees
        {0, 0, 0, 90, c45},                     // 90 degrees: behind the cap too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalAz);
        EXPECT_NEAR(LuminanceFactor(c.cellAz * kRad, c.cellEl * kRad, .25, c.normalAz * kRad, c.normalEl * kRad),
                    .25 * c.share, 1e-12);
    }
}

TEST(LuminanceFactor, NormalAtEveryCellCentreGivesTheSolidAngle) {
    // Rounding makes the cosine of some of these exceed 1; the factor must
    // still be the cell's solid angle, never NaN.
    for (const std::int64_t n : {50, 100, 200, 1000}) {
        for (const SkyCell& c : DivideSky(n, 1, kGlovedvPi)) {
            const double a = c.ac * kRad, e = (90 - c.zc) * kRad;
            const double f = LuminanceFactor(a, e, c.area, a, e);
            ASSERT_FALSE(std::isnan(f)) << n << " " << c.ring << "-" << c.cell;
            ASSERT_NEAR(f, c.area, 1e-15) << n << " " << c.ring << "-" << c.cell;
        }
    }
}

class SkyRecordsTest : public testing::FileTest {};

TEST_F(SkyRecordsTest, ReadsStreamsOfThreeAndRefusesTheRest) {
    WriteRaw("ok.csv", " 10, 20, .5\r\n30,40\r\n1.5\r\n\r\n");
    std::vector<SkyRecord> r;
    ASSERT_TRUE(ReadSkyRecords("ok.csv", r).ok);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].azimuth, 30);
    EXPECT_EQ(r[1].elevation, 40);
    EXPECT_EQ(r[1].value, 1.5);

    struct Case {
        const char *name, *bytes, *message;
    };
    const Case cases[] = {
        {"four.csv", "1,2,3\r\n4\r\n", "four.csv の値の数が3の倍数ではありません"},
        {"head.csv", "az,el,v\r\n1,2,3\r\n", "head.csv の 1 番目の値が数値ではありません"},
        {"gap.csv", "1,,3\r\n", "gap.csv の 2 番目の値が数値ではありません"},
        {"empty.csv", "", "empty.csv にデータがありません"},
    };
    for (const Case& c : cases) {
        WriteRaw(c.name, c.bytes);
        const RunStatus s = ReadSkyRecords(c.name, r);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.message, c.message);
    }
    EXPECT_EQ(ReadSkyRecords("missing.csv", r).message, "ファイルが開けません：missing.csv");
}

TEST_F(SkyRecordsTest, DirectionFileCellsAndTheTextsTheLuminanceFollows) {
    // One cell a line keeps its line; a file extended by a run keeps the line
    // without its fourth field; records across lines take the short text
    // form. Refusals are those of the records.
    struct Case {
        const char* bytes;
        std::vector<std::string> texts;
        std::string message;
    };
    const Case cases[] = {
        {" 10.5,  20, .5 \r\n\r\n 30,  40,  1.5\r\n", {" 10.5,  20, .5", " 30,  40,  1.5"}, ""},
        {" 10.5,  20, .5,  3\r\n 30,  40,  1.5, 0\r\n", {" 10.5,  20, .5", " 30,  40,  1.5"}, ""},
        {"10.5, 20\r\n.5, 30\r\n40, 1.5\r\n", {" 10.5,  20,  .5", " 30,  40,  1.5"}, ""},
        {"10.5, 20, .5, 3\r\n30, 40, 1\r\n", {}, "d.csv の値の数が3の倍数ではありません"},
        {"10.5, 20, .5, x\r\n30, 40, 1.5, 1\r\n", {}, "d.csv の 4 番目の値が数値ではありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        WriteRaw("d.csv", c.bytes);
        const SkyCellsFile f = ReadSkyCells("d.csv");
        EXPECT_EQ(f.message, c.message);
        if (!c.message.empty()) continue;
        EXPECT_EQ(f.texts, c.texts);
        ASSERT_EQ(f.cells.size(), 2u);
        EXPECT_EQ(f.cells[0].azimuth, 10.5);
        EXPECT_EQ(f.cells[0].elevation, 20);
        EXPECT_EQ(f.cells[0].value, .5);
        EXPECT_EQ(f.cells[1].value, 1.5);
    }
    EXPECT_EQ(ReadSkyCells("missing.csv").message, "ファイルが開けません：missing.csv");
}

TEST(LuminanceFit, OneCell) {
    // j = 1: b / N when b > 0, else 0.
    const std::vector<double> m = {.5, 1, 2};
    for (const double sign : {1.0, -1.0}) {
        const std::vector<double> y = {sign * 1, sign * 3, sign * 2};
        const LuminanceFit f = FitLuminanceFactors(m, 1, 3, y);
        ASSERT_TRUE(f.ok);
        const double b = sign * (.5 + 3 + 4), n = .25 + 1 + 4;
        EXPECT_DOUBLE_EQ(f.luminance[0], sign > 0 ? b / n : 0);
    }
}

TEST(LuminanceFit, ZeroReadingsLeaveZeroAndNoCorrelation) {
    const std::vector<double> m = {1, .5, .2, .7, .3, .9};
    const LuminanceFit f = FitLuminanceFactors(m, 2, 3, {0, 0, 0});
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.luminance, (std::vector<double>{0, 0}));
    EXPECT_FALSE(f.haveR);
    EXPECT_FALSE(f.message.empty());
}

// Random problems of the window's form: cells of a division, normals in
// random directions, 1 to 3 readings per cell. Factors capped at cos 45
// make cells repeat one another, so the normal matrix is often singular.
struct Problem {
    std::vector<SkyRecord> cells, readings;
};

Problem RandomProblem(std::mt19937& gen, bool fromLuminance) {
    std::uniform_int_distribution<int> cellsIn(3, 30), per(1, 3);
    std::uniform_real_distribution<double> u(0, 1);
    Problem p;
    for (const SkyCell& c : DivideSky(cellsIn(gen), 1, kGlovedvPi)) p.cells.push_back({c.ac, 90 - c.zc, c.area});
    const int k = static_cast<int>(p.cells.size()) * per(gen);
    std::vector<double> lum(p.cells.size());
    for (double& v : lum) v = u(gen) < .3 ? 0 : u(gen);
    for (int i = 0; i < k; ++i) {
        SkyRecord r{360 * u(gen), 180 * u(gen) - 90, u(gen)};
        if (fromLuminance) {
            r.value = 0;
            for (std::size_t l = 0; l < p.cells.size(); ++l) {
                r.value += lum[l] * LuminanceFactor(p.cells[l].azimuth * kRad, p.cells[l].elevation * kRad,
                                                    p.cells[l].value, r.azimuth * kRad, r.elevation * kRad);
            }
        }
        p.readings.push_back(r);
    }
    return p;
}

TEST(LuminanceFit, RandomProblemsEndAtTheOptimum) {
    // The optimum of a non-negative least-squares problem: no free cell can
    // lower the residual (w = b - N x is 0 where x > 0 and not positive
    // where x = 0), checked on the factors themselves.
    std::mt19937 gen(20261215);
    for (int t = 0; t < 400; ++t) {
        SCOPED_TRACE(t);
        const Problem p = RandomProblem(gen, false);
        const LuminanceFit f = FitSkyLuminance(p.cells, p.readings);
        ASSERT_TRUE(f.ok) << f.message;
        ASSERT_LE(f.steps, 3 * static_cast<int>(p.cells.size()));
        const std::size_t j = p.cells.size(), k = p.readings.size();
        std::vector<double> residual(k);
        double scale = 0;
        for (std::size_t i = 0; i < k; ++i) {
            residual[i] = p.readings[i].value - f.fitted[i];
            scale = std::max(scale, std::abs(p.readings[i].value));
        }
        for (std::size_t l = 0; l < j; ++l) {
            ASSERT_TRUE(std::isfinite(f.luminance[l]));
            ASSERT_GE(f.luminance[l], 0);
            double w = 0;
            for (std::size_t i = 0; i < k; ++i) {
                const SkyRecord& r = p.readings[i];
                w += residual[i] * LuminanceFactor(p.cells[l].azimuth * kRad, p.cells[l].elevation * kRad,
                                                   p.cells[l].value, r.azimuth * kRad, r.elevation * kRad);
            }
            if (f.luminance[l] > 0) EXPECT_NEAR(w, 0, 1e-9 * scale * static_cast<double>(k));
            else EXPECT_LE(w, 1e-9 * scale * static_cast<double>(k));
        }
        if (f.haveR) {
            EXPECT_TRUE(std::isfinite(f.r));
            EXPECT_LE(std::abs(f.r), 1 + 1e-12);
        }
    }
}

TEST(LuminanceFit, ReadingsOfNonNegativeLuminancesAreReproduced) {
    std::mt19937 gen(7);
    for (int t = 0; t < 100; ++t) {
        const Problem p = RandomProblem(gen, true);
        const LuminanceFit f = FitSkyLuminance(p.cells, p.readings);
        ASSERT_TRUE(f.ok) << f.message;
        if (!f.haveR) continue;  // all luminances drawn 0, or one reading
        EXPECT_NEAR(f.r, 1, 1e-9) << t;
    }
}

class GlovebrightnessTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<glovebrightness>("glovebrightness");
        w = Show<glovebrightness>("glovebrightness");
    }
    glovebrightness* w = nullptr;
};

TEST_F(GlovebrightnessTest, ShowsTheCorrelationOrWhyThereIsNone) {
    // Two cells at the zenith and the horizon; readings of luminances 2 and 0.
    WriteRaw("cells.csv", "0, 90, 1\r\n0, 0, 1\r\n");
    WriteRaw("fit.csv", "0, 90, 2\r\n90, 0, 1.41421356\r\n0, 0, 1.41421356\r\n");
    WriteRaw("zero.csv", "0, 90, 0\r\n0, 0, 0\r\n");
    Act(w, [&] {
        w->Text1.setText("cells.csv");
        w->Text2.setText("fit.csv");
    });
    Press(w->Command1);
    const std::string shown = w->Label7.caption();
    ASSERT_EQ(shown.substr(0, 16), "相関係数＝ ");
    EXPECT_NEAR(std::stod(shown.substr(16)), 1, 1e-8);
    EXPECT_TRUE(Shown().empty());

    Act(w, [&] { w->Text2.setText("zero.csv"); });
    Press(w->Command1);
    EXPECT_EQ(w->Label7.caption(), "相関係数＝");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"日射量か推定値にばらつきがないので相関係数を計算できません"}));

    Act(w, [&] { w->Text2.setText("none.csv"); });
    Press(w->Command1);
    EXPECT_EQ(Shown().back(), "ファイルが開けません：none.csv");
}

TEST_F(GlovebrightnessTest, AppendsTheFittedLuminanceOfEachCellToTheDirectionFile) {
    // A cell at the zenith and one at the horizon, the horizon reading too
    // low for any light from the horizon: the zenith's luminance is the
    // least-squares fit of it alone, the horizon's 0. Each cell's line gets
    // its luminance; a
    // second run replaces it, and the direction file named as the readings
    // too is refused and left as it is.
    WriteRaw("cells.csv", " 0,  90,  1\r\n 0,  0,  1\r\n");
    WriteRaw("fit.csv", "0, 90, 2\r\n90, 0, 1.4142135623731\r\n0, 0, 1\r\n");
    Act(w, [&] {
        w->Text1.setText("cells.csv");
        w->Text2.setText("fit.csv");
    });
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        Press(w->Command1);
        EXPECT_TRUE(Shown().empty());
        const std::string file = ReadRaw("cells.csv");
        const std::size_t second = file.find("\r\n") + 2;
        ASSERT_EQ(file.substr(0, 14), " 0,  90,  1,  ");
        const double c = std::cos(kLuminanceCap);
        EXPECT_NEAR(std::stod(file.substr(14)), (2 + c * (1.4142135623731 + 1)) / (1 + 2 * c * c), 1e-12);
        EXPECT_EQ(file.substr(second), " 0,  0,  1,  0\r\n");
    }
    const std::string before = ReadRaw("cells.csv");
    Act(w, [&] { w->Text2.setText("./cells.csv"); });
    Press(w->Command1);
    EXPECT_EQ(
        Shown(),
        (std::vector<std::string>{"書き出すファイルが読み込むファイルと同じです．別の名前にしてください：cells.csv"}));
    EXPECT_EQ(ReadRaw("cells.csv"), before);
}

}  // namespace
}  // namespace tv
