/*
 * Tests that mesh codes read into latitude and longitude bounds, and that points map back to
 * codes. A code of 4, 6 or 8 digits reads as one, two or three levels. Each further digit up to 15
 * characters halves the cell. MeshCodeToCell is the reference reading: the direct second- and
 * third-level formulas and the display form from MeshCode3FromLatLong are each checked against it.
 * MeshCodeFromLatLong is checked by round trips through MeshCodeToCell, with points on a boundary
 * falling into the cell to their north and east.
 */
#include "core/mesh_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tv {
namespace {

// Tolerance in degrees for every bound comparison; the boundary and round-trip tests rely on it
// being far below one 45-second step.
constexpr double kTol = 1e-12;

// Degrees, minutes and seconds to decimal degrees, e.g. dms(35, 40, 30) = 35 + 0.6667 + 0.0083 =
// 35.675.
double dms(double d, double m, double s) { return d + m / 60.0 + s / 3600.0; }

// One expected reading: the code, the level count it must give, and the four edges in decimal
// degrees.
struct ReadCase {
    const char* code;
    int levels;
    double south, north, west, east;
};

TEST(MeshCodeToCell, ReadsEveryLevelIntoItsBounds) {
    // For "5339" the south edge is 53 / 1.5 = 35.333..., the north edge is 54 / 1.5 = 36, and the
    // west edge is 100 + 39 = 139. For "533945" lat digit 4 adds 4 × 5' to 35°20', and lon digit 5
    // adds 5 × 0.125 to 139.
    const std::vector<ReadCase> cases = {
        {"5339", 1, 53 / 1.5, 36.0, 139.0, 140.0},
        {"533945", 2, dms(35, 40, 0), dms(35, 45, 0), 139.625, 139.75},
        {"53394500", 3, dms(35, 40, 0), dms(35, 40, 30), 139.625, 139.6375},
        {"533945001", 4, dms(35, 40, 0), dms(35, 40, 15), 139.625, 139.63125},
        {"5339450012", 5, dms(35, 40, 0), dms(35, 40, 7.5), 139.628125, 139.63125},
        {"5339450014", 5, dms(35, 40, 7.5), dms(35, 40, 15), 139.628125, 139.63125},
        {"0000", 1, 0.0, 1 / 1.5, 100.0, 101.0},
        {"9999", 1, 66.0, 100 / 1.5, 199.0, 200.0},
        {"99997799", 3, 99 / 1.5 + 7 * 5 / 60.0 + 9 / 120.0, 100 / 1.5, 199.9875, 200.0},
        // Digits out of range keep the formulas: a cell outside the parent.
        {"533989", 2, dms(35, 20, 0) + 8 * 5 / 60.0, dms(35, 20, 0) + 9 * 5 / 60.0, 139 + 9 * 0.125, 139 + 10 * 0.125},
        {"533945000", 4, dms(35, 40, 0) - 15 / 3600.0, dms(35, 40, 0), 139.625 - 22.5 / 3600.0, 139.625},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const MeshCell cell = MeshCodeToCell(c.code);
        // ASSERT rather than EXPECT, so that cell() is never read from a refused code.
        ASSERT_TRUE(cell.ok());
        EXPECT_EQ(cell.levels, c.levels);
        EXPECT_NEAR(cell.cell().south, c.south, kTol);
        EXPECT_NEAR(cell.cell().north, c.north, kTol);
        EXPECT_NEAR(cell.cell().west, c.west, kTol);
        EXPECT_NEAR(cell.cell().east, c.east, kTol);
    }
}

TEST(MeshCodeToCell, CornersCentreAndDigits) {
    const MeshCell c = MeshCodeToCell("5339");
    EXPECT_NEAR(c.centre().lat, dms(35, 40, 0), kTol);
    EXPECT_NEAR(c.centre().lon, 139.5, kTol);
    EXPECT_NEAR(c.southEast().lat, 53 / 1.5, kTol);
    EXPECT_NEAR(c.southEast().lon, 140.0, kTol);
    EXPECT_NEAR(c.northWest().lat, 36.0, kTol);
    EXPECT_NEAR(c.northWest().lon, 139.0, kTol);

    const MeshCell h = MeshCodeToCell("5339450012");
    ASSERT_EQ(h.levels, 5);
    EXPECT_EQ(h.level[0].latDigit, 53);
    EXPECT_EQ(h.level[0].lonDigit, 39);
    EXPECT_EQ(h.level[1].latDigit, 4);
    EXPECT_EQ(h.level[1].lonDigit, 5);
    EXPECT_EQ(h.level[3].latDigit, 0);  // halving digit 1: south-west
    EXPECT_EQ(h.level[3].lonDigit, 0);
    EXPECT_EQ(h.level[4].latDigit, 0);  // halving digit 2: south-east
    EXPECT_EQ(h.level[4].lonDigit, 1);

    // A halving digit of 0 reads as -1, -1, which is the cell one step south and west of the
    // parent. That matches the table row whose south edge is 35°40' less 15".
    const MeshCell z = MeshCodeToCell("533945000");
    EXPECT_EQ(z.level[3].latDigit, -1);
    EXPECT_EQ(z.level[3].lonDigit, -1);
}

TEST(MeshCodeToCell, EachHalvingDigitNestsInsideItsParent) {
    // Every ninth digit 1–4 with every tenth digit 1–4: the level-5 child must lie inside its
    // level-4 parent and be half as tall.
    for (char d = '1'; d <= '4'; ++d) {
        const std::string nine = std::string("53394500") + d;
        for (char e = '1'; e <= '4'; ++e) {
            const MeshBounds parent = MeshCodeToCell(nine).cell();
            const MeshBounds child = MeshCodeToCell(nine + e).cell();
            SCOPED_TRACE(nine + e);
            EXPECT_GE(child.south, parent.south - kTol);
            EXPECT_LE(child.north, parent.north + kTol);
            EXPECT_GE(child.west, parent.west - kTol);
            EXPECT_LE(child.east, parent.east + kTol);
            EXPECT_NEAR(child.north - child.south, (parent.north - parent.south) / 2, kTol);
        }
    }
    // Fifteen characters are 8 digits for three levels plus 7 halving digits, giving 10 levels.
    // The height is therefore 30" / 2^7 = 30 / 3600 / 128 degrees.
    const MeshCell deepest = MeshCodeToCell("533945001234123");
    ASSERT_EQ(deepest.levels, 10);
    EXPECT_NEAR(deepest.cell().north - deepest.cell().south, 30.0 / 3600 / 128, kTol);
}

TEST(MeshCodeToCell, UnreadableCodesAreRefused) {
    // Refused codes have lengths 0, 1, 2, 3, 5, 7 or 16, or contain hyphens, letters, spaces or
    // full-width digits.
    for (const char* code : {"", "5", "53", "533", "53394", "5339450", "5339450012341234", "5339-45-00", "53a9",
                             "5339 45", " 5339", "533945x0", "５３３９"}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(MeshCodeToCell(code).ok());
    }
}

TEST(MeshDirectFormulas, AgreeWithTheGeneralReading) {
    for (const char* code : {"533945", "000000", "999977", "684071", "362367", "53394500", "53394599", "00000000",
                             "99997799", "52352493"}) {
        SCOPED_TRACE(code);
        const std::string c = code;
        // Six-character codes go to the second-level formula and the rest to the third-level one.
        // Both return an empty result on refusal, which the ASSERT catches.
        const auto direct = c.size() == 6 ? MeshSecondLevelBounds(c) : MeshThirdLevelBounds(c);
        ASSERT_TRUE(direct);
        const MeshBounds g = MeshCodeToCell(c).cell();
        EXPECT_NEAR(direct->south, g.south, kTol);
        EXPECT_NEAR(direct->north, g.north, kTol);
        EXPECT_NEAR(direct->west, g.west, kTol);
        EXPECT_NEAR(direct->east, g.east, kTol);
    }
    // Each direct formula refuses the other's length and the hyphenated display form.
    EXPECT_FALSE(MeshSecondLevelBounds("53394500"));
    EXPECT_FALSE(MeshThirdLevelBounds("533945"));
    EXPECT_FALSE(MeshThirdLevelBounds("5339-45-"));
}

TEST(MeshCode3FromLatLong, GivesTheDisplayForm) {
    struct Case {
        double lat, lon;
        const char* code;
    };
    // For (35.6895, 139.6917) the lat digits are 53, then 4 (0.356° / 5' = 4.27), then 2 (82" /
    // 30"). The lon digits are 39, then 5, then 5 (240" / 45"). Together they give "5339-45-25".
    const std::vector<Case> cases = {
        {35.6895, 139.6917, "5339-45-25"},
        {36.0, 140.0, "5440-00-00"},
        {0.0, 0.0, "9900-00-00"},
        // On the 30-second and 45-second boundaries: the cell north and east.
        {dms(35, 40, 30), dms(139, 45, 0), "5339-46-10"},
        {35.675, 139.75, "5339-46-10"},
        {dms(35, 45, 0), 139.625, "5339-55-00"},
        {dms(35, 44, 59.999), 139.62499, "5339-44-99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(MeshCode3FromLatLong(c.lat, c.lon), c.code);
    }
    // A NaN latitude gives the empty string rather than a code.
    EXPECT_EQ(MeshCode3FromLatLong(std::nan(""), 139.0), "");
}

// Every latitude on a 30-second boundary, and every longitude on a 45-second
// boundary, starts the cell whose south or west edge it is.
TEST(MeshCode3FromLatLong, BoundaryPointsFallNorthAndEast) {
    // k runs from 2400 to 7199, which is every 30-second latitude from 20° up to just below 60°.
    // Each must come back as the south edge of its level-3 cell and never round into the cell
    // below.
    for (int k = 20 * 120; k < 60 * 120; ++k) {
        const double lat = k / 120.0;
        const std::string code = MeshCodeFromLatLong(lat, 139.3, 3);
        ASSERT_FALSE(code.empty());
        ASSERT_NEAR(MeshCodeToCell(code).cell().south, lat, kTol) << k;
    }
    // Longitudes run from 100 to 199.9875 in 0.0125° (45") steps, and each must be the west edge
    // of its cell.
    for (int k = 0; k < 100 * 80; ++k) {
        const double lon = 100.0 + k * 0.0125;
        const std::string code = MeshCodeFromLatLong(35.3, lon, 3);
        ASSERT_FALSE(code.empty());
        ASSERT_NEAR(MeshCodeToCell(code).cell().west, lon, kTol) << k;
    }
}

// Code -> corner -> code at every level: the south-west corner and the centre
// of a cell both lie in it; the north-east corner lies in the next cell over.
TEST(MeshCodeFromLatLong, RoundTripsAtEveryLevel) {
    // One code for each level from 1 to 10, plus codes at the south-west and north-east ends of
    // the bands.
    const std::vector<std::string> codes = {"5339",           "533945",          "53394525",     "533945254",
                                            "5339452541",     "53394525413",     "533945254132", "5339452541324",
                                            "53394525413241", "533945254132413", "0000",         "9999779944"};
    for (const auto& code : codes) {
        SCOPED_TRACE(code);
        const MeshCell cell = MeshCodeToCell(code);
        ASSERT_TRUE(cell.ok());
        EXPECT_EQ(MeshCodeFromLatLong(cell.southWest().lat, cell.southWest().lon, cell.levels), code);
        EXPECT_EQ(MeshCodeFromLatLong(cell.centre().lat, cell.centre().lon, cell.levels), code);
        const MeshLatLong ne = cell.northEast();
        const std::string next = MeshCodeFromLatLong(ne.lat, ne.lon, cell.levels);
        // An empty code is allowed when the north-east corner lies past the northern or eastern
        // end of the bands.
        if (!next.empty()) {
            const MeshBounds n = MeshCodeToCell(next).cell();
            EXPECT_NEAR(n.south, cell.cell().north, kTol);
            EXPECT_NEAR(n.west, cell.cell().east, kTol);
        }
    }
    // A level-3 code agrees with the display form.
    EXPECT_EQ(MeshCodeFromLatLong(35.6895, 139.6917, 3), "53394525");
}

TEST(MeshCodeFromLatLong, OutsideTheBandsOrLevelsIsEmpty) {
    struct Case {
        double lat, lon;
        int levels;
    };
    // Latitudes below 0 or at 66.7 and longitudes below 100 or at 200 are refused. So are levels
    // outside 1–10 and non-finite input.
    for (const auto& c : std::vector<Case>{{-0.1, 139, 3},
                                           {66.7, 139, 3},
                                           {35, 99.99, 3},
                                           {35, 200, 1},
                                           {35, 139, 0},
                                           {35, 139, 11},
                                           {std::nan(""), 139, 3},
                                           {35, INFINITY, 3}}) {
        EXPECT_EQ(MeshCodeFromLatLong(c.lat, c.lon, c.levels), "") << c.lat << " " << c.lon << " " << c.levels;
    }
}

}  // namespace
}  // namespace tv
