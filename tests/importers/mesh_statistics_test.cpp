/*
 * Checks the climate-mesh and vegetation-mesh importers, from parsing a single field up to the
 * written CSV and the forms that choose their inputs. Small builders make fixed-width climate
 * blocks of four-character fields. DataRecords splits a written file back into fields after its
 * three header lines, so values can be compared one by one. The run fixtures pass progress
 * callbacks that append to vectors, so tests can check which counts were reported and when.
 * Several run tests first leave an earlier output and then check that a failing run does not
 * replace it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/field_reader.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "importers/climate.h"
#include "importers/mesh_climate.h"
#include "importers/vegetation.h"
#include "importers/vegetation_mesh.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using testing::FileTest;
using testing::WindowTest;

// Right-aligns v in at least four characters, so 7 gives "   7" and -12 gives " -12". The values
// used here never pass three digits; a wider one would lengthen the block and shift every later
// field.
std::string Field4(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%4d", v);
    return b;
}

// A temperature block: the code, 39 fields of four characters (`fields`
// given first, the rest numbered), and `end` as the unused last character.
std::string TemperatureBlock(const std::string& code, std::vector<std::string> fields = {}, char end = '\n') {
    std::string s = code;
    // Fields not given default to 10 * i + 1, so field 38 is " 381". The temperature reader keeps
    // one implied decimal and returns 38.1 for it, which the first test checks as the year's mean.
    for (int i = 0; i < 39; ++i) s += i < static_cast<int>(fields.size()) ? fields[i] : Field4(10 * i + 1);
    s += end;
    return s;
}

// A snow block is the eight-character code, seven fields base + 1 to base + 7, and one trailing
// character: 37 characters in all. Base 100 gives the values 101 to 107.
std::string SnowBlock(const std::string& code, int base, char end = '\n') {
    std::string s = code;
    for (int i = 1; i <= 7; ++i) s += Field4(base + i);
    return s + end;
}

// The data lines of a written file (after its three header lines), as fields.
std::vector<std::vector<std::string>> DataRecords(const std::string& utf8) {
    std::vector<std::vector<std::string>> out;
    std::size_t at = 0;
    int line = 0;
    // A last line without CRLF runs to the end of the text. After a final CRLF, at equals the size
    // and the loop stops, so a trailing line end adds no empty record.
    while (at < utf8.size()) {
        std::size_t e = utf8.find("\r\n", at);
        if (e == std::string::npos) e = utf8.size();
        // The counter rises on every line, so lines one to three are passed over and each later
        // line becomes one record.
        if (++line > 3) out.push_back(SplitLine(std::string_view(utf8).substr(at, e - at)));
        at = e + 2;
    }
    return out;
}

// On a field that is not a strict number, a non-fatal expectation fails with the field text and
// the test goes on.
double Num(const std::string& field) {
    double v = 0;
    EXPECT_TRUE(StrictNumber(field, v)) << field;
    return v;
}

// ---------------------------------------------------------------- climate

TEST(ClimateBlocks, ValueFieldsAsTheLayoutsHoldThem) {
    std::vector<double> v;
    // One implied decimal turns "-123" into -12.3 and " 153" into 15.3. A blank field and one
    // holding a letter both give NaN, and "  -0" reads as zero.
    ClimateValues(ClimateElement::Temperature, TemperatureBlock("53394611", {"-123", " 153", "    ", "12x4", "  -0"}),
                  v);
    ASSERT_EQ(v.size(), 39u);
    EXPECT_EQ(v[0], -12.3);
    EXPECT_EQ(v[1], 15.3);
    EXPECT_TRUE(std::isnan(v[2]));  // blanks hold no number
    EXPECT_TRUE(std::isnan(v[3]));
    EXPECT_EQ(v[4], 0);
    EXPECT_EQ(v[38], 38.1);  // the year's mean, characters 161-164

    // Precipitation: twelve fields of four, then three of five.
    std::string prec = "53394611";
    for (int i = 1; i <= 12; ++i) prec += Field4(i);
    prec += "12345  678    9 ";
    // Eight code characters, twelve fields of four, and sixteen characters for the three wide
    // fields plus the unused end character: 8 + 48 + 16 = 72. Precipitation has no implied
    // decimal, so "12345" stays 12345.
    ASSERT_EQ(prec.size(), 72u);
    ClimateValues(ClimateElement::Precipitation, prec, v);
    ASSERT_EQ(v.size(), 15u);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[11], 12);
    EXPECT_EQ(v[12], 12345);
    EXPECT_EQ(v[13], 678);
    EXPECT_EQ(v[14], 9);

    ClimateValues(ClimateElement::SnowDepth, SnowBlock("53394611", 100), v);
    EXPECT_EQ(v, (std::vector<double>{101, 102, 103, 104, 105, 106, 107}));
}

TEST(ClimateBlocks, SquareOfTheCodeWithBlanksAsZeros) {
    // The expected bounds follow the grid-square digits 53, 39, 4, 6, 1, 1. South is 53 / 1.5 + 4
    // / 12 + 1 / 120 = 35.675 and west is 100 + 39 + 6 / 8 + 1 / 80 = 139.7625. The square is
    // 1/120 degree tall and 1/80 degree wide.
    const auto sq = ClimateSquare("53394611");
    ASSERT_TRUE(sq);
    EXPECT_NEAR(sq->south, 35.675, 1e-12);
    EXPECT_NEAR(sq->west, 139.7625, 1e-12);
    EXPECT_NEAR(sq->north, 35.683333333333333, 1e-12);
    EXPECT_NEAR(sq->east, 139.775, 1e-12);

    // A blank where a digit stands reads as zero. The list below shows that eight blanks, a
    // letter, a minus sign or a seven-character code are all refused.
    const auto blank = ClimateSquare(" 3394611");
    const auto zero = ClimateSquare("03394611");
    ASSERT_TRUE(blank && zero);
    EXPECT_EQ(blank->south, zero->south);
    EXPECT_EQ(blank->west, zero->west);

    for (const char* bad : {"        ", "5339461A", "53-94611", "5339461"}) EXPECT_FALSE(ClimateSquare(bad)) << bad;
}

TEST(ClimateBlocks, ASquareIsTakenWhenOneCornerLiesInTheRange) {
    const MeshBounds sq = *ClimateSquare("53394611");  // 35.675-35.68333, 139.7625-139.775
    struct Case {
        ClimateRange range;
        bool selected;
    };
    // The range is latFrom, latTo, lonFrom, lonTo, with bounds counted as inside. The fourth case
    // lies wholly within the square but holds none of its corners, so the square is not taken. The
    // fifth has its latitudes reversed and holds no point.
    const Case cases[] = {
        {{0, 90, 0, 180}, true},                         // the default range
        {{35.68, 90, 0, 139.77}, true},                  // cut on two sides: the north-west corner inside
        {{sq.south, sq.south, sq.west, sq.west}, true},  // a corner on the bounds
        {{35.677, 35.678, 139.765, 139.77}, false},      // inside the square, touching no corner
        {{90, 0, 0, 180}, false},                        // from above to
        {{35.69, 90, 0, 180}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClimateSquareSelected(sq, c.range), c.selected)
            << c.range.latFrom << " " << c.range.latTo << " " << c.range.lonFrom << " " << c.range.lonTo;
}

TEST(ClimateBlocks, FileNamesHeadersAndLayouts) {
    EXPECT_EQ(ClimateElementOfFile("MPREC.DAT"), ClimateElement::Precipitation);
    EXPECT_EQ(ClimateElementOfFile("MSNOW.DAT"), ClimateElement::SnowDepth);
    EXPECT_FALSE(ClimateElementOfFile("mtemp.dat"));
    EXPECT_FALSE(ClimateElementOfFile("MTEMP.csv"));
    const std::pair<ClimateElement, std::size_t> counts[] = {
        {ClimateElement::Temperature, 39}, {ClimateElement::Precipitation, 15}, {ClimateElement::SnowDepth, 7}};
    for (const auto& [e, n] : counts) {
        const std::vector<std::string> names = SplitLine(ClimateHeader(e));
        // Each header is n value names, then type$, name$, the corner count and eight coordinate
        // columns. This matches a written record of n values, the type, the code, "4" and four x,
        // y pairs.
        ASSERT_EQ(names.size(), n + 11) << ClimateLayoutOf(e).dataFile;
        EXPECT_EQ(names[n], "type$");
        EXPECT_EQ(names[n + 1], "name$");
        EXPECT_EQ(ClimateLayoutOf(e).valueCount, static_cast<int>(n));
    }
    const std::vector<std::string> t = SplitLine(ClimateHeader(ClimateElement::Temperature));
    EXPECT_EQ(t[0], "最高気温1月");
    EXPECT_EQ(t[5], "平均気温2月");
    EXPECT_EQ(t[38], "年平均気温");
}

class ClimateRunTest : public FileTest {
protected:
    ClimateSettings Settings(ClimateElement e, const std::string& in) {
        ClimateSettings s;
        s.element = e;
        s.input = in;
        s.output = "out.csv";
        // Every run uses latitude 36 and the meridian 139 + 50/60 degrees as origin, on the Bessel
        // ellipsoid.
        s.origin = UtmZoneRule(36, 139 + 50 / 60.0, 0);
        s.ellipsoid = Ellipsoid::Bessel;
        return s;
    }
    ClimateResult Run(const ClimateSettings& s) {
        // reads is cleared so that each check sees only the progress of the latest run.
        reads.clear();
        return ClimateRun(s, Feedback([this](const std::string& t) { reads.push_back(t); }),
                          Feedback([this](const std::string& t) { writes.push_back(t); }));
    }
    std::vector<std::string> reads, writes;
};

// Corners computed by PROJ (cs2cs +proj=tmerc +lat_0=36 +lon_0=139.8333333
// +k=0.9999 +ellps=bessel, no false easting or northing).
TEST_F(ClimateRunTest, CornersInTheirOrderAgreeWithProj) {
    WriteRaw("MTEMP.DAT", TemperatureBlock("53394611", {"-123", " 153"}));
    const ClimateResult r = Run(Settings(ClimateElement::Temperature, "MTEMP.DAT"));
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.written, 1);
    const auto recs = DataRecords(ReadUtf8("out.csv"));
    ASSERT_EQ(recs.size(), 1u);
    const auto& f = recs[0];
    ASSERT_EQ(f.size(), 39u + 3 + 8);
    EXPECT_EQ(f[0], "-12.3");
    EXPECT_EQ(f[1], "15.3");
    EXPECT_EQ(f[39], "polygon");
    EXPECT_EQ(f[40], "53394611");
    EXPECT_EQ(f[41], "4");
    // The pairs go south-west, north-west, north-east, south-east. The first coordinate grows by
    // about 1132 across the 1/80-degree width, and the second by about 925 across the 1/120-degree
    // height.
    const double proj[8] = {-6411.289754, -36050.952088, -6410.623200, -35126.533532,
                            -5279.336613, -35127.277349, -5279.885540, -36051.695832};
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(Num(f[42 + k]), proj[k], 0.001) << k;
    const std::string text = ReadUtf8("out.csv");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    // "polygon,53394611," is 17 characters long. So the count "4" follows the code with no
    // padding, and the first coordinate is written with seven decimals.
    EXPECT_EQ(text.find("4,-6411.2897541"), text.find("polygon,53394611,") + 17);
}

TEST_F(ClimateRunTest, BlocksAreReadWithoutRegardToLineEnds) {
    // The same squares with and without line ends, and a file whose blocks
    // are cut across lines; a line end after the last block is no block.
    const std::string a = SnowBlock("53394611", 1) + SnowBlock(" 3394612", 2) + "\r\n";
    // Each block takes a fixed 37 characters whatever its last one is. So a and b, which differ
    // only there and in a trailing CRLF, must give byte-identical output.
    const std::string b = SnowBlock("53394611", 1, ' ') + SnowBlock(" 3394612", 2, 'x');
    std::string d = SnowBlock("53394611", 1, '\r');
    d += SnowBlock("\n3394612", 2);  // a line end where a code begins reads as no digit
    WriteRaw("a.DAT", a);
    WriteRaw("b.DAT", b);
    auto s = Settings(ClimateElement::SnowDepth, "a.DAT");
    ASSERT_TRUE(Run(s).ok);
    const std::string first = ReadRaw("out.csv");
    s.input = "b.DAT";
    ASSERT_TRUE(Run(s).ok);
    EXPECT_EQ(ReadRaw("out.csv"), first);
    const auto recs = DataRecords(SjisToUtf8(first));
    ASSERT_EQ(recs.size(), 2u);
    // The name is field 8, after the seven values and the type at 7.
    EXPECT_EQ(recs[1][8], "3394612");                          // the field reader drops the blank
    EXPECT_NE(first.find(", 3394612,4,"), std::string::npos);  // the name keeps it

    WriteRaw("d.DAT", d);
    s.input = "d.DAT";
    const ClimateResult r = Run(s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "d.DATの2番目のブロックのメッシュコードが数字ではありません：「\n3394612」");
    // The output of the run before stays as it was.
    EXPECT_EQ(ReadRaw("out.csv"), first);
}

// A fault, at the start or after some squares, leaves the output as it was.
TEST_F(ClimateRunTest, FaultsLeaveTheOutputAsItWas) {
    WriteRaw("out.csv", "old");
    auto s = Settings(ClimateElement::Temperature, "missing.DAT");
    ClimateResult r = Run(s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "ファイルを開けません：missing.DAT");
    EXPECT_EQ(ReadRaw("out.csv"), "old");

    // A temperature block is 8 + 39 * 4 + 1 = 165 characters, so the second block, cut to 100,
    // ends the file part-way. One block is counted as read, none as written, and the old output
    // remains.
    WriteRaw("MTEMP.DAT", TemperatureBlock("53394611") + TemperatureBlock("53394612").substr(0, 100));
    s.input = "MTEMP.DAT";
    r = Run(s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "MTEMP.DATの2番目のブロックの途中でファイルが終わっています");
    EXPECT_EQ(r.blocks, 1);
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(ReadRaw("out.csv"), "old");

    // A folder bearing the output's name cannot be written, and the run reports the shared
    // CannotWriteMessage text.
    fs::create_directory("folder.csv");
    s.output = "folder.csv";
    r = Run(s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, CannotWriteMessage("folder.csv"));
}

TEST_F(ClimateRunTest, ProgressEveryThousandBlocks) {
    std::string data;
    // Odd blocks carry 53394611, inside the range 35-36, 139-140. Even blocks carry 45331234,
    // whose latitude 45 / 1.5 = 30 lies outside, so 1250 of the 2500 are written. Values from i %
    // 100 keep each field within four characters.
    for (int i = 0; i < 2500; ++i) data += SnowBlock(i % 2 ? "53394611" : "45331234", i % 100);
    WriteRaw("MSNOW.DAT", data);
    auto s = Settings(ClimateElement::SnowDepth, "MSNOW.DAT");
    s.range = {35, 36, 139, 140};
    const ClimateResult r = Run(s);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.blocks, 2500);
    // When block 1000 (i = 999) is read, blocks 1, 3, ..., 997 have been taken, 499 of them. At
    // block 2000 the count is 999.
    EXPECT_EQ(r.written, 1250);
    EXPECT_EQ(reads, (std::vector<std::string>{"読込： 1000", "読込： 2000"}));
    // Told as each 1000th block is read, before it is taken.
    EXPECT_EQ(writes, (std::vector<std::string>{"書込： 499", "書込： 999"}));
}

class ClimateWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // cd/MESH holds one data file and one other .DAT file, while cd/OTHER has no MESH folder
        // below it. mesh is the absolute, normalised path the list reports for cd/MESH.
        fs::create_directories("cd/MESH");
        fs::create_directories("cd/OTHER");
        WriteRaw("cd/MESH/MPREC.DAT", "");
        WriteRaw("cd/MESH/README.DAT", "");
        App::instance().registerForm<Climate>("Climate");
        w = Show<Climate>("Climate");
        ASSERT_NE(w, nullptr);
        mesh = fs::absolute("cd/MESH").lexically_normal().string();
    }
    Climate* w = nullptr;
    std::string mesh;
};

TEST_F(ClimateWindowTest, TheMeshFolderAndTheElementFollowTheFileClicked) {
    EXPECT_EQ(w->Text7.text(), "MTEMP.DAT");
    // Choosing cd moves the list into its MESH folder. DataFolder keeps a trailing slash, and the
    // output name is the data file's stem plus .csv.
    Act(w, [&] { w->Dir1.setPath("cd"); });
    EXPECT_EQ(w->Dir1.path(), mesh);
    EXPECT_EQ(w->DataFolder, mesh + "/");
    EXPECT_EQ(w->Text7.text(), mesh + "/MTEMP.DAT");
    EXPECT_EQ(w->Text11.text(), "MTEMP.csv");

    // Clicking a data file: its element, option and output name; Text7 the
    // clicked file as it stands.
    Act(w, [&] {
        w->File1.setListIndex(0);  // MPREC.DAT
        w->File1.Click();
    });
    EXPECT_EQ(w->Text7.text(), mesh + "/MPREC.DAT");
    EXPECT_TRUE(w->Option4.value());
    EXPECT_EQ(w->Element, ClimateElement::Precipitation);
    EXPECT_EQ(w->Text11.text(), "MPREC.csv");
    Act(w, [&] {
        w->File1.setListIndex(1);  // README.DAT
        w->File1.Click();
    });
    // A .DAT file that is no known data file clears Text7 but leaves the option, element and
    // output name as they were.
    EXPECT_EQ(w->Text7.text(), "");
    EXPECT_TRUE(w->Option4.value());
    EXPECT_EQ(w->Text11.text(), "MPREC.csv");

    // An option sets both names from the data folder.
    Act(w, [&] { w->Option5.setValue(true); });
    EXPECT_EQ(w->Text7.text(), mesh + "/MSNOW.DAT");
    EXPECT_EQ(w->Text11.text(), "MSNOW.csv");

    // A folder without a MESH folder below it sends the list back.
    Act(w, [&] { w->Dir1.setPath(fs::absolute("cd/OTHER").string()); });
    EXPECT_EQ(w->Dir1.path(), mesh);
}

// ---------------------------------------------------------------- vegetation

TEST(VegetationCodes, NumbersOfACode) {
    struct Case {
        const char* code;
        const char* division;
        long long group, community;
        double detailed;
    };
    const Case cases[] = {
        {"A0101A", "10", 1001, 100101, 100101.01}, {"10101", "1", 101, 10101, 10101},
        {"10101B", "1", 101, 10101, 10101.02},     {"A0101AB", "10", 1001, 100101, 100101},
        {"92315", "9", 923, 92315, 92315},         {"00000", "0", 0, 0, 0},
    };
    for (const Case& c : cases) {
        VegetationCode v;
        ASSERT_TRUE(ParseVegetationCode(c.code, v)) << c.code;
        EXPECT_EQ(v.divisionText, c.division) << c.code;
        EXPECT_EQ(v.group, c.group) << c.code;
        EXPECT_EQ(v.community, c.community) << c.code;
        EXPECT_EQ(v.detailed, c.detailed) << c.code;
    }
    EXPECT_EQ(NumberText(100101.01), " 100101.01");
    VegetationCode v;
    // Only an upper-case A is taken as the leading letter. Four digits, a non-digit, a trailing
    // blank and the empty code are refused.
    for (const char* bad : {"B0101", "a0101", "1010", "1x101", "1010 ", ""})
        EXPECT_FALSE(ParseVegetationCode(bad, v)) << bad;
}

class VegetationRunTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        fs::create_directory("veg");
        // The division, group and community legends each repeat a number or code in a later row,
        // so tests can show that the first row is used. The division name holding a comma is
        // quoted, and the grade legend has a row only for 10.
        Legend("veg_kubun.csv", {"番号,記号,区分名", "1,a,自然植生", "10,k,\"耕作地, 水田\"", "1,z,重複"});
        Legend("veg_syuyaku.csv", {"集約,集約名", "101,ブナ林", "1001,水田雑草", "101,重複"});
        Legend("veg_sizendo.csv", {"自然度,説明,植生,備考", "10,自然草原,,"});
        Legend("veg_gunraku.csv", {"No,コード,群落名,集約,自然度", "1,10101,ブナ群団,101,10", "2,A0101A,水田,1001,2",
                                   "3,20202,ススキ,202,11", "4,50101,シバ,101,0", "5,10101,重複,1001,3"});
    }
    void Legend(const std::string& name, const std::vector<std::string>& lines) {
        WriteSjis("veg/" + name, testing::Crlf(lines));
    }
    void Data(const std::vector<std::string>& records) {
        std::vector<std::string> lines{"メッシュ,コード"};
        lines.insert(lines.end(), records.begin(), records.end());
        Legend("veg05mesh.csv", lines);
    }
    VegetationSettings Settings() {
        VegetationSettings s;
        s.folder = "veg";
        s.output = "out.csv";
        s.origin = UtmZoneRule(36, 139 + 50 / 60.0, 0);
        return s;
    }
    VegetationResult Run(const VegetationSettings& s) {
        stages.clear();
        return VegetationRun(s, Feedback([this](const std::string& t) { stages.push_back(t); }));
    }
    std::vector<std::string> stages;
};

TEST_F(VegetationRunTest, LinesOfNumbersNamesAndGrades) {
    Data({"53377711,10101", "53377712,A0101A", "53377713,20202", "53377714,50101"});
    const VegetationResult r = Run(Settings());
    ASSERT_TRUE(r.ok) << r.message;
    // Progress starts at " 0 %", names the four legend files in the order they are loaded, and
    // ends with an empty text.
    EXPECT_EQ(stages,
              (std::vector<std::string>{" 0 %", "区分ファイル", "集約ファイル", "自然度ファイル", "群落ファイル", ""}));
    const std::string text = ReadUtf8("out.csv");
    const auto recs = DataRecords(text);
    ASSERT_EQ(recs.size(), 4u);
    // The first row of a code or number holds; grade 10 is written, 11 and 0
    // are not; a division or group without a row is written as ", null".
    EXPECT_EQ(recs[0], (std::vector<std::string>{"1", "1", "101", "10101", "10101", "10101", "10", "自然植生", "ブナ林",
                                                 "ブナ群団", "point", "5回1", "1", recs[0][13], recs[0][14]}));
    EXPECT_NEAR(Num(recs[0][13]), -175008.331238, 0.001);  // PROJ
    EXPECT_NEAR(Num(recs[0][14]), -6119.367369, 0.001);
    // A0101A has division 10, whose name holds a comma. 20202 finds neither division 2 nor group
    // 202, and 50101 finds group 101 but no division 5.
    EXPECT_EQ(recs[1][4], "100101.01");
    EXPECT_EQ(recs[1][7], "耕作地, 水田");
    EXPECT_EQ(recs[2][6], "null");
    EXPECT_EQ(recs[2][7], "null");
    EXPECT_EQ(recs[2][8], "null");
    EXPECT_EQ(recs[3][6], "null");
    EXPECT_EQ(recs[3][7], "null");
    EXPECT_EQ(recs[3][8], "ブナ林");
    // The raw text pads numbers with blanks, as in " 101 ", which the field reader trims. Each
    // point is named "5回" followed by its record number.
    EXPECT_NE(text.find("\r\n1,1, 101 , 10101 , 10101 ,10101, 10,自然植生,ブナ林,ブナ群団,point,5回1, 1, -175008.331"),
              std::string::npos);
    EXPECT_NE(text.find(",A0101A, 2,\"耕作地, 水田\",水田雑草,水田,point,5回2, 1, "), std::string::npos);
    EXPECT_NE(text.find(",20202,null, null, null,ススキ,point,5回3, 1, "), std::string::npos);
}

TEST_F(VegetationRunTest, TheFirstRecordChoosesTheZoneAndBoundsAreIncluded) {
    // The first record lies south of the range but fixes the meridian 141;
    // the next, whose own zone is 135, is projected about 141 too.
    Data({"52380011,10101", "53377711,10101"});
    auto s = Settings();
    s.origin = {};
    s.zoneFromData = true;
    s.yFrom = 3900000;
    s.yTo = 4000000;
    VegetationResult r = Run(s);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.zoneChosen);
    EXPECT_EQ(r.meridian, 141);
    auto recs = DataRecords(ReadUtf8("out.csv"));
    ASSERT_EQ(recs.size(), 1u);
    // The written point is named for record 2, so the numbering counts records that fall outside
    // the range.
    EXPECT_EQ(recs[0][11], "5回2");
    EXPECT_NEAR(Num(recs[0][13]), -280218.692386, 0.001);  // PROJ, UTM about 141
    EXPECT_NEAR(Num(recs[0][14]), 3980156.145267, 0.001);

    // A centre on the origin's meridian projects to x = 0 exactly: a range
    // from 0 to 0 holds it.
    Data({"53394611,10101", "53394612,10101"});
    s = Settings();
    // 139 + 6/8 + 1/80 is the west edge of 53394611, and 22.5 seconds is half its 1/80-degree
    // width. So the meridian runs through that cell's centre, and 53394612, one cell east, falls
    // outside x from 0 to 0.
    s.origin.ckeido0 = 100 + 39 + 6 * 0.125 + 0.0125 + 22.5 / 3600.0;
    s.xFrom = s.xTo = 0;
    r = Run(s);
    ASSERT_TRUE(r.ok);
    recs = DataRecords(ReadUtf8("out.csv"));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0][13], "0");
}

// A record that ends the run after cells were taken leaves the output of
// the run before as it was.
TEST_F(VegetationRunTest, RecordsThatEndTheRunLeaveTheOutputAsItWas) {
    struct Case {
        const char* bad;
        const char* message;
    };
    const Case cases[] = {
        {"53377712,A0101B", "群落コードA0101Bがveg_gunraku.csvテーブルにありません"},
        {"5337771,10101", "veg05mesh.csvの3行目：メッシュコード「5337771」が8桁の数字ではありません"},
        {"5337771x,10101", "veg05mesh.csvの3行目：メッシュコード「5337771x」が8桁の数字ではありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        WriteRaw("out.csv", "earlier\r\n");
        // Each bad record sits between two good ones, so cells have been taken before the run
        // stops. out.csv is rewritten on each pass, so no case relies on the file another case
        // left.
        Data({"53377711,10101", c.bad, "53377713,10101"});
        const VegetationResult r = Run(Settings());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(ReadRaw("out.csv"), "earlier\r\n");
    }
    // A code in the table that is no vegetation code.
    Legend("veg_gunraku.csv", {"h,h,h,h,h", "1,B0101,名,101,1"});
    Data({"53377711,B0101"});
    VegetationResult r = Run(Settings());
    EXPECT_EQ(r.message, "veg05mesh.csvの2行目：植生コード「B0101」が読めません");
    // Legend numbers that are not integers stop before anything is written.
    RemoveFile("out.csv");
    Legend("veg_gunraku.csv", {"h,h,h,h,h", "1,10101,名,101,1.5"});
    r = Run(Settings());
    EXPECT_EQ(r.message, "veg_gunraku.csvの2行目：自然度「1.5」が整数ではありません");
    // The third line of the division legend is no integer, and the message cites that line.
    // out.csv, removed earlier, is not created by any of these runs.
    Legend("veg_kubun.csv", {"h,h,h", "1,a,b", "x,a,b"});
    r = Run(Settings());
    EXPECT_EQ(r.message, "veg_kubun.csvの3行目：区分番号「x」が整数ではありません");
    EXPECT_FALSE(Exists("out.csv"));
    // Without the division legend, the run stops at the first file it opens.
    RemoveFile("veg/veg_kubun.csv");
    r = Run(Settings());
    EXPECT_EQ(r.message, "ファイルを開けません：veg_kubun.csv");
}

TEST_F(VegetationRunTest, ProgressEveryThousandRecordsAndEmptyGrades) {
    Legend("veg_gunraku.csv", {"h,h,h,h,h", "1,10101,名,101,"});
    // The one community row has an empty grade, which is written as null. The 2001 records outside
    // the range come before the single one that is written.
    std::vector<std::string> records(2001, "45331234,10101");  // outside the range
    records.push_back("53377711,10101");
    Data(records);
    const VegetationResult r = Run(Settings());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.records, 2002);
    EXPECT_EQ(r.written, 1);
    // Progress is told every 1000 records, so the last two stages are 1000 and 2000. The written
    // name 5回2002 numbers the record among all 2002.
    EXPECT_EQ(stages[stages.size() - 2], " 1000 行");
    EXPECT_EQ(stages.back(), " 2000 行");
    const auto recs = DataRecords(ReadUtf8("out.csv"));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0][6], "null");
    EXPECT_EQ(recs[0][11], "5回2002");
}

class VegetationWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        fs::create_directory("veg");
        // The folder gets veg04mesh.csv and three legends but no veg_sizendo.csv. All of them are
        // empty.
        for (const char* f : {"veg04mesh.csv", "veg_kubun.csv", "veg_syuyaku.csv", "veg_gunraku.csv"})
            WriteRaw(std::string("veg/") + f, "");
        App::instance().registerForm<Vegetation>("Vegetation");
        w = Show<Vegetation>("Vegetation");
        ASSERT_NE(w, nullptr);
    }
    Vegetation* w = nullptr;
};

TEST_F(VegetationWindowTest, TheDataFolderTextFollowsTheSurveyAndTheLegends) {
    EXPECT_EQ(w->Label5.caption(), "ディレクトリを選択してください");
    Act(w, [&] { w->Dir1.setPath("veg"); });
    // The folder is chosen, but it has no veg05mesh.csv, so the label still asks for a folder.
    // Setting Option1 finds the data file and counts three legends.
    EXPECT_EQ(w->Label5.caption(), "ディレクトリを選択してください");  // the 5th survey is chosen
    Act(w, [&] { w->Option1.setValue(true); });
    EXPECT_TRUE(w->DataFileFound);
    EXPECT_EQ(w->LegendCount, 3);
    EXPECT_EQ(w->Label5.caption(), "植生調査共通凡例コード等をダウンロードしてください");
    // With one legend still missing, pressing the button shows the message and writes no 植生.csv.
    Press(w->Command1);
    EXPECT_EQ(Shown().back(),
              "必要なファイルが不足しています．凡例ファイルとデータファイルを両方ともダウンロードしてください．");
    EXPECT_FALSE(Exists("植生.csv"));
    // The run examines the folder again: a legend that has come is found.
    WriteRaw("veg/veg_sizendo.csv", "");
    Press(w->Command1);
    EXPECT_EQ(w->Label5.caption(), "データのディレクトリです");
    EXPECT_EQ(w->Command1.caption(), "読込実行");
    EXPECT_TRUE(w->Command1.enabled());
}

}  // namespace
}  // namespace tv
