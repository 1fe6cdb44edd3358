// The instrument frame: the transform both ways, the inversion, the points
// readings give, the record rules and "transdata.csv" with the canopy
// window's "LOAD".
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "instruments/frame_fit.h"
#include "instruments/instrument_frame.h"
#include "platform/textfile.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

Mat3 M(std::initializer_list<std::initializer_list<double>> rows) {
    Mat3 m{};
    int i = 0;
    for (const auto& r : rows) {
        int j = 0;
        for (double v : r) m[i][j++] = v;
        ++i;
    }
    return m;
}

TEST(InstrumentFrame, TheLoadTimeStateChangesNothing) {
    const CanopyFrame f;
    Vec3f p{1.25f, -3.5f, 7};
    MachineTrue(p, f.tmuv, f.translation);
    EXPECT_EQ(p, (Vec3f{1.25f, -3.5f, 7}));
    TrueMachine(p, f.rtmuv, f.translation);
    EXPECT_EQ(p, (Vec3f{1.25f, -3.5f, 7}));
    Vec3 d{1.25, -3.5, 7};
    MachineTrue(d, Identity3(), Vec3{0, 0, 0});
    EXPECT_EQ(d, (Vec3{1.25, -3.5, 7}));
}

TEST(InstrumentFrame, AQuarterTurnSendsAzimuthZeroToAzimuthNinety) {
    // The matrix as a file holds it, and as the fits build it (pi as 3.1416).
    const Mat3 exact = M({{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
    for (const Mat3& m : {exact, Rz(90)}) {
        Vec3 north{0, 1, 0};
        MachineTrue(north, m, Vec3{0, 0, 0});
        EXPECT_NEAR(north[0], 1, 1e-10);
        EXPECT_NEAR(north[1], 0, 1e-5);
        EXPECT_NEAR(north[2], 0, 1e-15);
    }
    Mat3 inv{};
    ASSERT_EQ(Inverse(exact, inv), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(inv[i][j], exact[j][i]) << i << j;
    // The three rotations and their product: Rz(c) Ry(b) Rx(a) is a rotation.
    const Mat3 r = Multiply(Rz(30), Multiply(Ry(-4), Rx(7)));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const double dot = r[i][0] * r[j][0] + r[i][1] * r[j][1] + r[i][2] * r[j][2];
            EXPECT_NEAR(dot, i == j ? 1 : 0, 1e-15);
        }
    EXPECT_NEAR(Rx(90)[1][2], 1, 1e-9);
    EXPECT_NEAR(Ry(90)[0][2], 1, 1e-9);
    EXPECT_NEAR(Rz(90)[0][1], 1, 1e-9);
}

TEST(InstrumentFrame, InverseByScaledPivots) {
    // An interchange of rows 2 and 3 at the second step while column 1 holds
    // a multiplier of 1: the exact inverse.
    Mat3 inv{};
    ASSERT_EQ(Inverse(M({{1, 0, 0}, {0, 0, 1}, {1, 1, 0}}), inv), 0);
    EXPECT_EQ(inv, M({{1, 0, 0}, {-1, 0, 1}, {0, 1, 0}}));
    // Singular: a row of zeros, or a row twice another; rtmuv keeps its content.
    for (const Mat3& singular : {M({{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}), M({{1, 2, 3}, {2, 4, 6}, {1, 0, 0}}),
                                 M({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}})}) {
        Mat3 kept = M({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}});
        EXPECT_EQ(Inverse(singular, kept), 1);
        EXPECT_EQ(kept, M({{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}));
    }
    // Random matrices, their rows of very different sizes: each element of
    // the inverse is its cofactor over the determinant.
    std::mt19937 rng(55);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int t = 0; t < 200; ++t) {
        Mat3 a{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) a[i][j] = u(rng) * std::pow(10.0, i * 3 - 3);
        ASSERT_EQ(Inverse(a, inv), 0);
        auto cof = [&](int i, int j) {
            const int r0 = (i + 1) % 3, r1 = (i + 2) % 3, c0 = (j + 1) % 3, c1 = (j + 2) % 3;
            return a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0];
        };
        const double det = a[0][0] * cof(0, 0) + a[0][1] * cof(0, 1) + a[0][2] * cof(0, 2);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const double want = cof(j, i) / det;
                EXPECT_NEAR(inv[i][j], want, 1e-9 * std::abs(want) + 1e-300) << t;
            }
    }
    // The single-precision form.
    Mat3f f{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, fi{};
    ASSERT_EQ(Inverse(f, fi), 0);
    EXPECT_EQ(fi, (Mat3f{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}));
}

TEST(InstrumentFrame, PointsOfAReading) {
    // The manual window: no offset; straight up gives X = Y = 0, Z = the
    // distance, up to pi taken as 3.1416.
    Vec3 up = InstrumentPoint(90, 37, 120);
    EXPECT_NEAR(up[0], 0, 1e-3);
    EXPECT_NEAR(up[1], 0, 1e-3);
    EXPECT_NEAR(up[2], 120, 1e-6);
    Vec3 north = InstrumentPoint(0, 0, 100);
    EXPECT_NEAR(north[0], 0, 1e-3);
    EXPECT_NEAR(north[1], 100, 1e-6);
    // The total station: the beam starts 21 cm from the centre at 45 degrees
    // from the vertical, its horizontal part 90 degrees counter-clockwise
    // from the pointing (-x when pointing at +y).
    const double half = 21 * std::sin(3.1416 / 4);
    Vec3 s = StationPoint(0, 0, 100);
    EXPECT_NEAR(s[0], -half, 1e-3);
    EXPECT_NEAR(s[1], 100, 1e-4);
    EXPECT_NEAR(s[2], 21 * std::cos(3.1416 / 4), 1e-12);
    Vec3 none = StationPoint(30, 200, 0);
    EXPECT_NEAR(std::hypot(none[0], none[1]), half, 1e-12);
}

TEST(RecordRules, NumbersTextsAndNothing) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {{0, "0"},         {1, "1"},    {.5, ".5"},           {-.25, "-.25"},
                          {1E+25, "1E+25"}, {-1, "-1"},  {123.456, "123.456"}, {1.0 / 3, ".333333333333333"},
                          {1e-5, "1E-05"},  {-85, "-85"}};
    for (const Case& c : cases) EXPECT_EQ(RecordNumber(c.v), c.text) << c.v;
    EXPECT_EQ(RecordNumberSingle(1.0f / 3), ".3333333");
    EXPECT_EQ(RecordNumberSingle(0.21f), ".21");
    EXPECT_EQ(RecordField(RecordValue::OfText("12")), "\"12\"");
    EXPECT_EQ(RecordField(RecordValue::OfText("")), "\"\"");
    EXPECT_EQ(RecordField(RecordValue()), "");
    EXPECT_EQ(RecordField(RecordValue::Of(-.5)), "-.5");
    double v = 0;
    EXPECT_TRUE(RecordValue::OfText(" 12.5").asNumber(v));
    EXPECT_EQ(v, 12.5);
    EXPECT_FALSE(RecordValue::OfText("").asNumber(v));
    EXPECT_FALSE(RecordValue().asNumber(v));
    EXPECT_EQ(RecordValue::Of(.5).shown(), "0.5");
}

class TransDataTest : public testing::FileTest {};

TEST_F(TransDataTest, WrittenAsTheTotalStationHoldsIt) {
    StationTransform t;
    ASSERT_TRUE(t.save("transdata.csv"));
    EXPECT_EQ(ReadRaw("transdata.csv"), "0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0,0,0\r\n");
    t.translationTexts = std::array<std::string, 3>{"100", "-20.5", ".5"};
    t.tmuv = M({{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}});
    t.rotation = {90, 90.5, -.25};
    ASSERT_TRUE(t.save("transdata.csv"));
    EXPECT_EQ(ReadRaw("transdata.csv"),
              "\"100\"\r\n\"-20.5\"\r\n\".5\"\r\n0\r\n1\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n90,90.5,-.25\r\n");
    // A file that cannot be written is reported and nothing is left.
    std::filesystem::create_directory("dir.csv");
    RunStatus r = t.save("dir.csv");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, StartFolderWriteText("transdata.csv"));
}

TEST_F(TransDataTest, LoadTurnsCentimetresIntoMetresAndInverts) {
    WriteRaw("transdata.csv", "100\r\n200\r\n50\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0,0,0\r\n");
    CanopyFrame f;
    TransLoad r = LoadTransData("transdata.csv", f);
    ASSERT_TRUE(r) << r.message;
    EXPECT_TRUE(r.inverted);
    EXPECT_EQ(r.position, (std::array<std::string, 3>{"1", "2", "0.5"}));
    EXPECT_EQ(r.rotation, (std::array<std::string, 3>{"0", "0", "0"}));
    Vec3f p{0, 0, 0};
    MachineTrue(p, f.tmuv, f.translation);
    EXPECT_EQ(p, (Vec3f{1, 2, 0.5f}));
    TrueMachine(p, f.rtmuv, f.translation);
    EXPECT_EQ(p, (Vec3f{0, 0, 0}));

    // The total-station window's direct input: quoted translations; angles
    // kept as read.
    WriteRaw("transdata.csv",
             "\"-150\"\r\n\" 20\"\r\n\".5\"\r\n0\r\n1\r\n0\r\n-1\r\n0\r\n0\r\n0\r\n0\r\n1\r\n\"x\",.5,90\r\n");
    r = LoadTransData("transdata.csv", f);
    ASSERT_TRUE(r) << r.message;
    EXPECT_EQ(r.position, (std::array<std::string, 3>{"-1.5", "0.2", "0.005"}));
    EXPECT_EQ(r.rotation, (std::array<std::string, 3>{"x", "0.5", "90"}));
    EXPECT_EQ(f.rotation, r.rotation);
    EXPECT_EQ(f.rtmuv, (Mat3f{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}));
}

TEST_F(TransDataTest, ABadFileChangesNothing) {
    WriteRaw("transdata.csv", "100\r\n200\r\n50\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0,0,0\r\n");
    CanopyFrame f;
    ASSERT_TRUE(LoadTransData("transdata.csv", f));
    const CanopyFrame before = f;
    struct Case {
        const char* bytes;  // null: no file
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "transdata.csv cannot be read."},
        {"1\r\n2\r\n3\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n", "transdata.csv: record 13 is missing."},
        {"1\r\n2\r\n3\r\n1\r\n0\r\n0\r\n", "transdata.csv: record 7 is missing."},
        {"1\r\n2\r\nabc\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0,0,0\r\n",
         "transdata.csv: record 3 holds \"abc\", which is not a number."},
        {"1\r\n2\r\n3\r\n1\r\n0\r\n0\r\n0\r\n\"one\"\r\n0\r\n0\r\n0\r\n1\r\n0,0,0\r\n",
         "transdata.csv: record 8 holds \"one\", which is not a number."},
    };
    for (const Case& c : cases) {
        RemoveFile("transdata.csv");
        if (c.bytes) WriteRaw("transdata.csv", c.bytes);
        TransLoad r = LoadTransData("transdata.csv", f);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(f.translation, before.translation);
        EXPECT_EQ(f.tmuv, before.tmuv);
        EXPECT_EQ(f.rtmuv, before.rtmuv);
        EXPECT_EQ(f.rotation, before.rotation);
    }
    // A singular matrix: the new translation and matrix, the previous inverse.
    WriteRaw("transdata.csv", "10\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0,0,0\r\n");
    TransLoad r = LoadTransData("transdata.csv", f);
    EXPECT_FALSE(r.inverted);
    EXPECT_EQ(r.message, "Error in coordinate transformation");
    EXPECT_EQ(f.translation, (Vec3f{0.1f, 0, 0}));
    EXPECT_EQ(f.tmuv[2], (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(f.rtmuv, before.rtmuv);
}

class WriteTextTest : public testing::FileTest {};

// The English refusals of a file that cannot be written tell it as it stays
// only where a file of that name is there; a name that a folder holds cannot
// be made for that folder; one that nothing holds cannot be made, in its
// folder or for want of that folder.
TEST_F(WriteTextTest, OnlyAFileThatIsThereStaysAsItWas) {
    std::filesystem::create_directory("sub");
    WriteRaw("sub/r.csv", "mine\r\n");
    EXPECT_EQ(CannotWriteText("Result file \"sub/r.csv\"", "sub/r.csv"),
              "Result file \"sub/r.csv\" cannot be written; it is as it was. Make the file and its folder writable, or "
              "choose another name.");
    EXPECT_EQ(CannotWriteText("Result file \"sub/n.csv\"", "sub/n.csv"),
              "Result file \"sub/n.csv\" cannot be made. Make its folder writable, or choose another name or folder.");
    EXPECT_EQ(CannotWriteText("Result file \"no/n.csv\"", "no/n.csv"),
              "Result file \"no/n.csv\" cannot be made: its folder does not exist. Make the folder, or choose another "
              "folder.");
    EXPECT_EQ(StartFolderWriteText("slicer.dat"),
              "\"slicer.dat\" cannot be made. The program keeps it in the folder it was started from: make that folder "
              "writable, or start the program from a folder you can write.");
    WriteRaw("slicer.dat", "mine\r\n");
    EXPECT_EQ(StartFolderWriteText("slicer.dat"),
              "\"slicer.dat\" cannot be written; it is as it was. The program keeps it in the folder it was started "
              "from: make that folder and the file writable, or start the program from a folder you can write.");
    std::filesystem::create_directory("sub/held.csv");
    EXPECT_EQ(CannotWriteText("Result file \"sub/held.csv\"", "sub/held.csv"),
              "Result file \"sub/held.csv\" cannot be made: a folder holds that name. Choose another name or folder, "
              "or move that folder.");
    std::filesystem::create_directory("held.dat");
    EXPECT_EQ(
        StartFolderWriteText("held.dat"),
        "\"held.dat\" cannot be made: a folder holds that name. The program keeps it in the folder it was started "
        "from: move that folder, or start the program from another folder.");
}

}  // namespace
}  // namespace tv
