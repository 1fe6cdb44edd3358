/*
 * Tests the conversion between a RasterData's cell texts and doubles. ReadRasterGrid and
 * ReadRasterRow parse one variable into a RasterGrid or a row vector, and record the first cell
 * they cannot parse in a CellFault. WriteRasterRow and WriteRasterGrid format doubles back into
 * cell texts. Variables, rows and columns are numbered from 1. The cases cover missing texts, cell
 * order, range checks, write-read-write stability and a trip through the raster file.
 */
#include "core/raster_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/missing_value.h"
#include "core/raster_data.h"
#include "core/raster_file.h"
#include "core/read_file.h"
#include "file_fixture.h"

namespace tv {
namespace {

// One variable of `texts.size()` columns on a single row, after a second
// variable so that the variable index matters.
RasterData OneRow(const std::vector<std::string>& texts) {
    RasterData d;
    // The fields are the variable count, then x columns with their range, then y rows with theirs.
    // The file test below shows the same order in its "x" and "y" lines.
    d.dimension({2, static_cast<int>(texts.size()), 0, 10, 1, 0, 10});
    for (int c = 1; c <= d.pixelx(); ++c) {
        // Variable 1 is filled with "7" so that a write to variable 2 can be checked to leave it
        // untouched.
        d.setVal(1, 1, c, "7");
        d.setVal(2, 1, c, texts[static_cast<std::size_t>(c - 1)]);
    }
    return d;
}

TEST(MissingText, EmptyAndNullInAnyCaseAreMissing) {
    // Only the empty text or "null" in any letter case is missing. Blanks are not trimmed, so "
    // null" counts as a value.
    for (const char* t : {"", "null", "Null", "NULL", "nUlL"}) EXPECT_TRUE(IsMissingValue(t)) << t;
    for (const char* t : {"nul", "null ", " null", "nulls", "0", "NaN", "-"}) EXPECT_FALSE(IsMissingValue(t)) << t;
}

TEST(RasterGridRead, CellTextsToNumbers) {
    const double kMiss = kMissingNumber;
    struct Case {
        const char* text;
        double value;  // kMiss: missing
        bool fault;
    } cases[] = {
        {" 12", 12, false},        {"-.5", -0.5, false},        {"3.25", 3.25, false},  {" 1E+15", 1e15, false},
        {"1.5e-3", 1.5e-3, false}, {"-1E-300", -1e-300, false}, {"null", kMiss, false}, {"NULL", kMiss, false},
        {"", kMiss, false},        {"abc", kMiss, true},        {"12abc", kMiss, true}, {"1E+400", kMiss, true},
        {"-1E+400", kMiss, true},  {"Inf", kMiss, true},        {"NaN", kMiss, true},
    };
    for (const Case& k : cases) {
        // Column 1 holds a good "1", so a bad text must be reported at column 2 and must not spoil
        // column 1.
        RasterData d = OneRow({"1", k.text});
        CellFault fault;
        RasterGrid g = ReadRasterGrid(d, 2, &fault);
        ASSERT_EQ(g.pixelx(), 2);
        ASSERT_EQ(g.pixely(), 1);
        EXPECT_EQ(g.at(1, 1), 1) << k.text;
        if (IsMissingNumber(k.value)) EXPECT_TRUE(IsMissingNumber(g.at(1, 2))) << k.text;
        else EXPECT_EQ(g.at(1, 2), k.value) << k.text;
        // Empty and "null" give a missing cell with no fault. Garbage, overflowing exponents,
        // "Inf" and "NaN" also give a missing cell, but raise the fault.
        EXPECT_EQ(static_cast<bool>(fault), k.fault) << k.text;
        if (k.fault) {
            EXPECT_EQ(fault.row, 1);
            EXPECT_EQ(fault.column, 2);
            EXPECT_EQ(fault.text, k.text);
        }
    }
}

TEST(RasterGridRead, RowsAndColumnsKeepTheDataSetsOrder) {
    RasterData d;
    d.dimension({1, 3, 0, 30, 2, 0, 20});
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) d.setVal(1, r, c, std::to_string(r * 10 + c));
    RasterGrid g = ReadRasterGrid(d, 1);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(g.at(r, c), r * 10 + c);
    // The cells are row-major: all of row 1's columns come before row 2's.
    EXPECT_EQ(std::vector<double>(g.cells().begin(), g.cells().end()), (std::vector<double>{11, 12, 13, 21, 22, 23}));

    std::vector<double> row(3);
    // The arguments are the variable, then the row; the row fills the given vector.
    ReadRasterRow(d, 1, 2, row);
    EXPECT_EQ(row, (std::vector<double>{21, 22, 23}));
}

TEST(RasterGridRead, KeepsTheFirstFaultAcrossRows) {
    RasterData d;
    d.dimension({1, 2, 0, 2, 2, 0, 2});
    d.setVal(1, 1, 1, "1");
    d.setVal(1, 1, 2, "x1");
    d.setVal(1, 2, 1, "x2");
    d.setVal(1, 2, 2, "4");
    CellFault fault;
    std::vector<double> row(2);
    ReadRasterRow(d, 1, 1, row, &fault);
    // The fault is already set from row 1, so row 2's bad "x2" does not replace it.
    ReadRasterRow(d, 1, 2, row, &fault);
    EXPECT_EQ(fault.row, 1);
    EXPECT_EQ(fault.column, 2);
    EXPECT_EQ(fault.text, "x1");
    EXPECT_EQ(CellFaultMessage("標高", fault), "標高 の値が数値ではありません（行 1　列 2）：x1");
}

TEST(RasterGridRead, RefusesRowsOutsideTheDataSet) {
    RasterData d = OneRow({"1", "2"});
    std::vector<double> two(2), three(3);
    // An output vector that does not match the column count throws invalid_argument. Variable 3,
    // row 2 and variable 0 are out of range.
    EXPECT_THROW(ReadRasterRow(d, 2, 1, three), std::invalid_argument);
    EXPECT_THROW(ReadRasterRow(d, 3, 1, two), std::out_of_range);
    EXPECT_THROW(ReadRasterRow(d, 2, 2, two), std::out_of_range);
    EXPECT_THROW(WriteRasterRow(d, 0, 1, two), std::out_of_range);
    // RasterGrid(columns, rows): the grid has 2 rows but the data has 1, so the shapes differ.
    EXPECT_THROW(WriteRasterGrid(d, 1, RasterGrid(2, 2)), std::invalid_argument);
}

TEST(RasterGridWrite, NumbersToCellTexts) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> values = {12.5, -0.25, 0, 1e15, 1.5e-5, 2.0 / 3, kMissingNumber, inf, -inf};
    // Positive values get a leading blank and lose the zero before the point. Values keep 15
    // significant digits, and exponents carry a sign and two digits. Missing and infinite values
    // become "null".
    const std::vector<std::string> texts = {" 12.5", "-.25", " 0",  " 1E+15", " 1.5E-05", " .666666666666667",
                                            "null",  "null", "null"};
    RasterData d = OneRow(std::vector<std::string>(values.size(), "old"));
    WriteRasterRow(d, 2, 1, values);
    for (int c = 1; c <= d.pixelx(); ++c) {
        EXPECT_EQ(d.val(2, 1, c), texts[static_cast<std::size_t>(c - 1)]) << c;
        EXPECT_EQ(d.val(1, 1, c), "7");
    }
}

TEST(RasterGridWrite, GridToAnAddedVariable) {
    RasterData d;
    d.dimension({1, 2, 0, 2, 2, 0, 2});
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) d.setVal(1, r, c, "null");
    RasterGrid g(2, 2);
    // A new grid starts with every cell missing.
    EXPECT_TRUE(IsMissingNumber(g.at(2, 2)));
    g.at(1, 1) = 1;
    g.at(2, 1) = 2.5;
    // Fills the two cells left unset with 0, which is why (1,2) and (2,2) read " 0".
    g.replaceMissing(0);
    // addVariable returns the new variable's index, here 2, and variable 1 stays as it was.
    WriteRasterGrid(d, d.addVariable("Inclination"), g);
    EXPECT_EQ(d.valname(2), "Inclination");
    EXPECT_EQ(d.val(2, 1, 1), " 1");
    EXPECT_EQ(d.val(2, 1, 2), " 0");
    EXPECT_EQ(d.val(2, 2, 1), " 2.5");
    EXPECT_EQ(d.val(2, 2, 2), " 0");
    EXPECT_EQ(d.val(1, 2, 2), "null");
}

// Written and read again, every double comes back as the double that its 15
// significant digits give, and writing that again gives the same texts.
TEST(RasterGridWrite, WriteReadWriteIsStable) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mant(-10, 10);
    std::uniform_int_distribution<int> ex(-30, 30);
    RasterData d;
    d.dimension({1, 50, 0, 1, 40, 0, 1});
    RasterGrid g(50, 40);
    // The mantissas lie between -10 and 10 and are scaled by 10^-30 to 10^30. The fixed seed makes
    // the same values on every run.
    for (double& x : g.cells()) x = mant(rng) * std::pow(10.0, ex(rng));
    g.at(3, 4) = kMissingNumber;
    WriteRasterGrid(d, 1, g);
    CellFault fault;
    RasterGrid back = ReadRasterGrid(d, 1, &fault);
    EXPECT_FALSE(fault);
    EXPECT_TRUE(IsMissingNumber(back.at(3, 4)));
    RasterData again;
    // The copy takes d's size, so both data sets have the same shape before the grid read back is
    // written again.
    again.dimension(d.size());
    WriteRasterGrid(again, 1, back);
    for (int r = 1; r <= 40; ++r)
        for (int c = 1; c <= 50; ++c) {
            ASSERT_EQ(again.val(1, r, c), d.val(1, r, c)) << r << " " << c;
            if (!IsMissingNumber(g.at(r, c))) {
                // A relative tolerance of 1e-14 is what 15 significant digits can keep.
                ASSERT_NEAR(back.at(r, c), g.at(r, c), std::fabs(g.at(r, c)) * 1e-14);
            }
        }
}

class RasterGridFileTest : public testing::FileTest {};

// The texts that the grid writes are what the raster file holds and reads.
TEST_F(RasterGridFileTest, WrittenValuesGoThroughTheFile) {
    RasterData d;
    d.dimension({1, 3, 0, 3, 1, 0, 1});
    d.setValname(1, "h");
    const std::vector<double> values = {1.25, kMissingNumber, -3};
    WriteRasterRow(d, 1, 1, values);
    FileContext ctx;
    int erf = 1;
    erf = Told(RasterFileWrite("g.csv", d, ctx));
    ASSERT_EQ(erf, 0);
    EXPECT_EQ(ReadUtf8("g.csv"),
              testing::Crlf({"raster", "", "variables,  1 ", "x, 3 , 0 , 3 ", "y, 1 , 0 , 1 ", "h", " 1.25,null,-3,"}));
    RasterData back;
    WorkFileReadLock lock;
    FileReadOptions o;
    o.path = "g.csv";
    ASSERT_EQ(Told(ReadRasterFile(lock, back, o)), FileReadResult::Read);
    std::vector<double> row(3);
    ReadRasterRow(back, 1, 1, row);
    EXPECT_EQ(row[0], 1.25);
    EXPECT_TRUE(IsMissingNumber(row[1]));
    EXPECT_EQ(row[2], -3);
}

}  // namespace
}  // namespace tv
