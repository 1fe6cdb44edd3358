/*
 * Checks the single-value operation of the attribute calculator, which turns an operation code and
 * two operand texts into the text stored for one selected item. A table gives the expected text
 * for each code, for the vector calculator, the raster one or both. Further tests cover operands
 * that are not numbers, the random draw of code 27, and the helpers that tell which operands a
 * code reads, which codes each calculator accepts and their captions. Number results carry a
 * leading blank when not negative, and missing or undefined results read "null".
 */
#include "attributes/calc_ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/random.h"

namespace tv {
namespace {

// Which calculator a table row applies to; TableOfCodes skips a row for the other kind.
enum Kinds { Both, VecOnly, RasOnly };

// One row of kCases: v and w are the operand texts as typed or stored, and want is the exact text
// expected, leading blank included.
struct OpCase {
    int code;
    Kinds kinds;
    const char* v;
    const char* w;
    const char* want;
};

// Stored text for a selected item, per code; numbers as number text.
const std::vector<OpCase> kCases = {
    // 1: v unless missing, then w unchanged (also missing w, any letter case).
    {1, Both, "3", "5", "3"},
    {1, Both, "null", "5", "5"},
    {1, Both, "NULL", "Null", "Null"},
    {1, Both, "Null", "0", "0"},
    {1, Both, "abc", "5", "abc"},
    // 2: mean; v missing gives w unchanged.
    {2, Both, "3", "5", " 4"},
    {2, Both, "null", "5", "5"},
    {2, Both, "null", "NULL", "NULL"},
    {2, VecOnly, "3", "null", "3"},
    {2, VecOnly, "3.50", "null", "3.50"},
    {2, RasOnly, "3.50", "null", " 3.5"},
    {2, Both, "-1", "0", "-.5"},
    // 3-5.
    {3, Both, "1.5", "2", " 3.5"},
    {3, Both, "null", "2", "null"},
    {3, Both, "1", "Null", "null"},
    {3, Both, ".1", ".2", " .3"},
    {4, Both, "1", "3", "-2"},
    {4, Both, "NULL", "3", "null"},
    {5, Both, "10", "-2.5", "-25"},
    {5, Both, "1E+300", "1E+300", "null"},  // overflow
    // 6: division; zero divisor.
    {6, Both, "1", "4", " .25"},
    {6, Both, "1", "0", "null"},
    {6, Both, "1", "0.00", "null"},
    {6, Both, "1", "-0", "null"},
    {6, VecOnly, "1E-10", "1E-301", " 1E+291"},
    {6, RasOnly, "1E-10", "1E-301", "null"},
    {6, VecOnly, "1", "1E-301", " 1E+301"},
    {6, RasOnly, "1", "1E-301", "null"},
    {6, Both, "null", "0", "null"},
    // 7: power; no real value or overflow.
    {7, Both, "2", "10", " 1024"},
    {7, Both, "-8", "3", "-512"},
    {7, Both, "-8", ".5", "null"},
    {7, Both, "0", "-1", "null"},
    {7, Both, "10", "400", "null"},
    {7, Both, "0", "0", " 1"},
    // 8: count of present operands.
    {8, Both, "1", "2", " 2"},
    {8, Both, "1", "NULL", " 1"},
    {8, Both, "null", "7", " 1"},
    {8, Both, "NULL", "Null", " 0"},
    // The empty text (a missing value once the data set has been written) is
    // missing like "null".
    {8, Both, "abc", "", " 1"},
    {8, Both, "", "null", " 0"},
    {1, Both, "", "7", "7"},
    {3, Both, "", "1", "null"},
    // 9, 10: logarithms.
    {9, Both, "1", "", " 0"},
    {9, Both, "2", "", " .693147180559945"},
    {9, Both, "0", "", "null"},
    {9, Both, "-1", "", "null"},
    {9, Both, "null", "", "null"},
    {10, Both, "1000", "", " 3"},
    {10, Both, "0.01", "", "-2"},
    {10, Both, "0", "", "null"},
    // 11, 12, 13.
    {11, Both, "0", "", " 1"},
    {11, Both, "1", "", " 2.71828182845905"},
    {11, Both, "1000", "", "null"},
    {11, Both, "Null", "", "null"},
    {12, Both, "2", "", " 1.4142135623731"},
    {12, Both, "0", "", " 0"},
    {12, Both, "-1", "", "null"},
    {13, Both, "-2.5", "", "-3"},
    {13, Both, "2.7", "", " 2"},
    {13, Both, "-0.5", "", "-1"},
    {13, Both, "null", "", "null"},
    // 14-16: degrees with π as 3.14159265358979.
    {14, Both, "180", "", " 3.23108914886517E-15"},
    {14, Both, "30", "", " .499999999999999"},
    {14, Both, "0", "", " 0"},
    {15, Both, "90", "", " 1.61554457443259E-15"},
    {15, Both, "0", "", " 1"},
    {16, Both, "45", "", " .999999999999998"},
    {16, Both, "null", "", "null"},
    // 17-19: inverse functions in degrees, wrapped into [0, 360).
    {17, Both, "1", "", "90.0"},
    {17, Both, "1.0", "", "90.0"},
    {17, Both, "0.5", "", " 30"},
    {17, Both, "-0.5", "", " 330"},
    {17, Both, "-1", "", " 270"},
    {17, Both, "0", "", " 0"},
    {17, Both, "1.5", "", "null"},
    {17, Both, "null", "", "null"},
    {18, Both, "1", "", "0.0"},
    {18, Both, "-1", "", " 180"},
    {18, Both, "0.5", "", " 60.0000000000001"},  // π as 3.14159265358979
    {18, Both, "0", "", " 90.0000000000001"},
    {18, Both, "-2", "", "null"},
    {19, Both, "1", "", " 45"},
    {19, Both, "-1", "", " 315"},
    {19, Both, "0", "", " 0"},
    {19, Both, "NULL", "", "null"},
    // 24: direction of (v, w).
    {24, Both, "1", "1", " 45"},
    {24, Both, "0", "1", " 90"},
    {24, Both, "-1", "0", " 180"},
    {24, Both, "0", "-1", " 270"},
    {24, Both, "1", "0", " 0"},
    {24, Both, "0", "0", "null"},
    {24, Both, "-0", "0.0", "null"},
    // Vectors whose squares overflow or vanish, and the axes.
    {24, Both, "1E+200", "1E+200", " 45"},
    {24, Both, "-1E+200", "1E+200", " 135"},
    {24, Both, "-1E+200", "-1E+200", " 225"},
    {24, Both, "1E+200", "-1E+200", " 315"},
    {24, Both, "1E-200", "1E-200", " 45"},
    {24, Both, "-1E-200", "-1E-200", " 225"},
    {24, Both, "1E+200", "0", " 0"},
    {24, Both, "0", "1E+200", " 90"},
    {24, Both, "-1E+200", "0", " 180"},
    {24, Both, "0", "-1E+200", " 270"},
    {24, Both, "1E-200", "0", " 0"},
    {24, Both, "0", "1E-200", " 90"},
    {24, Both, "-1E-200", "0", " 180"},
    {24, Both, "0", "-1E-200", " 270"},
    {24, Both, "null", "1", "null"},
    {24, Both, "1", "NULL", "null"},
    // 25: v unchanged, letter case kept.
    {25, Both, "12.50", "", "12.50"},
    {25, Both, "Null", "", "Null"},
    {25, Both, "oak", "", "oak"},
    // 26: absolute value (vector only).
    {26, VecOnly, "-2.5", "", " 2.5"},
    {26, VecOnly, "3", "", " 3"},
    {26, VecOnly, "null", "", "null"},
    {26, RasOnly, "-2.5", "", "null"},  // the raster calculator has no code 26
};

// Every row must return Ok for each kind it applies to, so a zero divisor or an overflow shows up
// only as the text "null", never as a status. out starts as "unset", so a call that leaves it
// untouched fails the text comparison.
TEST(CalcOperation, TableOfCodes) {
    for (const OpCase& c : kCases) {
        for (CalcKind k : {CalcKind::Vector, CalcKind::Raster}) {
            if (c.kinds == VecOnly && k != CalcKind::Vector) continue;
            if (c.kinds == RasOnly && k != CalcKind::Raster) continue;
            std::string out = "unset";
            CalcStatus s = CalcOperation(c.code, k, c.v, c.w, out);
            EXPECT_EQ(s, CalcStatus::Ok) << "code " << c.code << " v=" << c.v << " w=" << c.w;
            EXPECT_EQ(out, c.want) << "code " << c.code << (k == CalcKind::Vector ? " vector" : " raster")
                                   << " v=" << c.v << " w=" << c.w;
        }
    }
}

// Operand texts that do not read as plain numbers give a status naming the box. A lone blank,
// "inf", "nan", "0x10", "1,5" and "12abc" are all refused, so the reading is stricter than
// std::stod.
TEST(CalcOperation, OperandsThatAreNotNumbers) {
    struct Bad {
        int code;
        const char* v;
        const char* w;
        CalcStatus want;
    };
    const std::vector<Bad> cases = {
        {3, "abc", "1", CalcStatus::VNotNumber},   {3, "1", "x1", CalcStatus::WNotNumber},
        {3, " ", "1", CalcStatus::VNotNumber},     {3, "12abc", "1", CalcStatus::VNotNumber},
        {6, "1", "zero", CalcStatus::WNotNumber},  {9, "e", "", CalcStatus::VNotNumber},
        {14, "inf", "", CalcStatus::VNotNumber},   {17, "nan", "", CalcStatus::VNotNumber},
        {24, "1", "0x10", CalcStatus::WNotNumber}, {2, "a", "1", CalcStatus::VNotNumber},
        {26, "1,5", "", CalcStatus::VNotNumber},
    };
    for (const Bad& b : cases) {
        std::string out;
        EXPECT_EQ(CalcOperation(b.code, CalcKind::Vector, b.v, b.w, out), b.want)
            << "code " << b.code << " v=" << b.v << " w=" << b.w;
    }
    // A missing operand decides before any number is read.
    std::string out;
    // Code 3 yields "null" as soon as w is missing, so the bad text "abc" in v is never read.
    EXPECT_EQ(CalcOperation(3, CalcKind::Vector, "abc", "null", out), CalcStatus::Ok);
    EXPECT_EQ(out, "null");
    // Code 2 of the raster calculator reads v even when w is missing.
    EXPECT_EQ(CalcOperation(2, CalcKind::Raster, "abc", "null", out), CalcStatus::VNotNumber);
    EXPECT_EQ(CalcOperation(2, CalcKind::Vector, "abc", "null", out), CalcStatus::Ok);
    EXPECT_EQ(out, "abc");
}

// Code 27 ignores both operands and draws a value in [0, 1). Unlike the other number results, its
// text has no leading blank. Without an exponent it starts with "0." and has at most seven
// significant digits.
TEST(CalcOperation, RandomNumbersInSinglePrecisionText) {
    SeedRandom(11);
    for (int i = 0; i < 200; ++i) {
        std::string out;
        ASSERT_EQ(CalcOperation(27, CalcKind::Raster, "ignored", "", out), CalcStatus::Ok);
        ASSERT_FALSE(out.empty());
        EXPECT_NE(out[0], ' ') << out;
        // std::stod also reads exponent forms, so the range checks hold for texts that the digit
        // count below skips.
        double x = std::stod(out);
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
        if (out.find('E') == std::string::npos) {
            EXPECT_EQ(out.rfind("0.", 0), 0u) << out;  // a zero before the point
            // Leading zeros and the point are skipped before counting: "0.0012345" has its first
            // counted digit at '1', giving 5 digits.
            std::size_t first = out.find_first_not_of("0.");
            std::size_t digits = first == std::string::npos ? 0 : out.size() - first;
            EXPECT_LE(digits, 7u) << out;  // at most 7 significant digits
        }
    }
    // The draws follow the process-wide generator.
    SeedRandom(5);
    float first = Rnd();
    SeedRandom(5);
    std::string out;
    CalcOperation(27, CalcKind::Vector, "", "", out);
    EXPECT_NEAR(std::stod(out), first, 1e-6);
}

// Codes 1 to 8 and 24 read w; code 27 reads no operand at all. Codes 0, 20 to 23 and 28 are
// refused by both calculators, and code 26 only by the raster one. The two captions of code 27
// differ only by a full-width blank.
TEST(CalcOperation, OperandUse) {
    for (int code : {1, 2, 3, 4, 5, 6, 7, 8, 24}) EXPECT_TRUE(CalcUsesW(code)) << code;
    for (int code : {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 25, 26, 27}) EXPECT_FALSE(CalcUsesW(code)) << code;
    EXPECT_FALSE(CalcUsesV(27));
    EXPECT_TRUE(CalcUsesV(25));
    for (int code : {20, 21, 22, 23, 0, 28}) {
        EXPECT_FALSE(CalcCodeValid(code, CalcKind::Vector)) << code;
        EXPECT_FALSE(CalcCodeValid(code, CalcKind::Raster)) << code;
    }
    EXPECT_TRUE(CalcCodeValid(26, CalcKind::Vector));
    EXPECT_FALSE(CalcCodeValid(26, CalcKind::Raster));
    EXPECT_STREQ(CalcOptionCaption(27, CalcKind::Vector), "一様乱数　0-1");
    EXPECT_STREQ(CalcOptionCaption(27, CalcKind::Raster), "一様乱数0-1");
    EXPECT_STREQ(CalcShortName(25), "v代入");
}

}  // namespace
}  // namespace tv
