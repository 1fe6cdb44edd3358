// Recolouring of map rasters: the cell rule, channels in any order or absent,
// values the 16-bit grid cannot hold, inputs that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/read_file.h"
#include "mapimages/green25000.h"
#include "kit/load.h"
#include "platform/app.h"
#include "platform/textfile.h"
#include "tests/core/file_fixture.h"

namespace tv {
namespace {

namespace fs = std::filesystem;

// The cases encode the rule: a cell with red and blue below 50 and green above 200 turns white;
// any other cell keeps red and blue and takes red's value as green, so (49,200,49) fails only on
// green and becomes (49,49,49), while (40,201,50) fails on blue.
TEST(RecolourCell, Rule) {
    struct Case {
        int r, g, b, wr, wg, wb;
    };
    const Case cases[] = {
        {30, 220, 40, 255, 255, 255}, {49, 201, 49, 255, 255, 255},   {49, 200, 49, 49, 49, 49},
        {50, 220, 40, 50, 50, 40},    {255, 0, 0, 255, 255, 0},       {0, 255, 255, 0, 0, 255},
        {0, 0, 0, 0, 0, 0},           {255, 255, 255, 255, 255, 255}, {77, 77, 77, 77, 77, 77},
        {40, 201, 50, 40, 40, 50},
    };
    for (const auto& c : cases) {
        // The channels are passed as 16-bit values and changed in place.
        std::int16_t r = static_cast<std::int16_t>(c.r), g = static_cast<std::int16_t>(c.g),
                     b = static_cast<std::int16_t>(c.b);
        RecolourCell(r, g, b);
        EXPECT_EQ(r, c.wr) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(g, c.wg) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(b, c.wb) << c.r << "," << c.g << "," << c.b;
    }
}

class Green25000Test : public ::testing::Test {
protected:
    // Each test runs in its own directory named by the process id, emptied first so files left by
    // an earlier broken run cannot satisfy the checks; outputs land in the current directory.
    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("tovelari_green_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // The working directory is restored before the removal, so the directory being removed is
        // not the current one.
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    // The output is read byte for byte and converted from Shift JIS, so it can be compared with
    // the UTF-8 literals.
    static std::string slurp(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return SjisToUtf8(s.str());
    }
    // Binary mode keeps the CRLF line ends exactly as written.
    static void put(const std::string& name, const std::string& text) { std::ofstream(name, std::ios::binary) << text; }
    fs::path old_, dir_;
};

// The variable names here are in mixed case and still read; alt is dropped and the output lists
// red, green, blue. With blue absent as 0, cell 1 is (10, 220, 0) and turns white, while cell 2 is
// (101, 100.5, 0) and takes green 101 from red.
TEST_F(Green25000Test, ChannelsInAnyOrderOthersSkippedBlueMissingGivesZeros) {
    put("m.csv",
        "raster\r\nsheet\r\nVariables,3\r\nX,2,0.50,2.5\r\ny,1,-1,0\r\nalt\r\n9,9\r\ngreen\r\n220,100.5\r\nred\r\n"
        "10,101\r\n");
    std::string m;
    ASSERT_TRUE(Green25000Run(".", "m.csv", Feedback(), m)) << m;
    EXPECT_EQ(slurp("色換-m.csv"),
              "raster\r\nsheet\r\nVariables, 3 \r\nX, 2 , .5 , 2.5 \r\ny, 1 ,-1 , 0 \r\n"
              "red\r\n 255 , 101 ,\r\ngreen\r\n 255 , 101 ,\r\nblue\r\n 255 , 0 ,\r\n");
    // The work file must be gone after a successful run.
    EXPECT_FALSE(fs::exists("temp1.tmp"));
}

TEST_F(Green25000Test, CellsTheGridCannotHoldStopBeforeAnyOutput) {
    struct Case {
        const char* cell;
        bool ok;
    };
    // 2.5 passes, so a fraction alone is not refused; 32767.5 and 40000 lie beyond the largest
    // 16-bit value.
    const Case cases[] = {{"32767", true}, {"-32768", true}, {"32767.5", false}, {"40000", false},
                          {"abc", false},  {"null", true},   {"2.5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        // Removing the output first keeps a passing case from making the next failing case's
        // existence check pass.
        fs::remove("色換-m.csv");
        put("m.csv", std::string("raster\r\nc\r\nvariables,1\r\nx,2,0,2\r\ny,1,0,1\r\nred\r\n1,") + c.cell + "\r\n");
        std::string m;
        EXPECT_EQ(Green25000Run(".", "m.csv", Feedback(), m), c.ok);
        EXPECT_EQ(fs::exists("色換-m.csv"), c.ok);
        if (!c.ok) {
            EXPECT_NE(m.find("red の値が16ビットの整数として読めません（行 1　列 2）"), std::string::npos) << m;
        }
    }
}

TEST_F(Green25000Test, MissingCellIsNullInAllChannels) {
    // Green is absent, so cell 1 is (5, 0, 6): not white, and green takes red's 5. A null red in
    // cell 2 makes that cell null in every channel, although blue holds 7.
    put("m.csv", "raster\r\nc\r\nvariables,2\r\nx,2,0,2\r\ny,1,0,1\r\nred\r\n5,null\r\nblue\r\n6,7\r\n");
    std::string m;
    ASSERT_TRUE(Green25000Run(".", "m.csv", Feedback(), m)) << m;
    EXPECT_NE(slurp("色換-m.csv").find("red\r\n 5 ,null,\r\ngreen\r\n 5 ,null,\r\nblue\r\n 6 ,null,\r\n"),
              std::string::npos);
}

TEST_F(Green25000Test, UnreadableInputIsTold) {
    std::string m;
    // The message shows the folder and the name joined with a slash.
    EXPECT_FALSE(Green25000Run(".", "none.csv", Feedback(), m));
    EXPECT_EQ(m, "ファイルを開けません：./none.csv");
    // The first line is matched with its case, unlike the variable names, so "Raster" is refused
    // as the wrong type; this message replaces the earlier one in m.
    put("m.csv", "Raster\r\nc\r\nvariables,1\r\nx,1,0,1\r\ny,1,0,1\r\nred\r\n1\r\n");
    EXPECT_FALSE(Green25000Run(".", "m.csv", Feedback(), m));
    EXPECT_EQ(m, "ファイルのタイプが正しくありません");
    EXPECT_FALSE(fs::exists("色換-m.csv"));
}

// Another window's read at a yield of the recolouring's read: the two would
// share the work file "temp1.tmp", so the other read is refused and the
// recolouring reads its own image.
class Green25000ReadTest : public testing::FileTest {};

TEST_F(Green25000ReadTest, AnotherWindowsReadDuringTheRunIsRefused) {
    std::string image = "raster\r\nc\r\nvariables,3\r\nx,2,0,2\r\ny,3,0,3\r\n";
    for (const char* channel : {"red", "green", "blue"})
        image += std::string(channel) + "\r\n10,220\r\n30,40\r\n255,0\r\n";
    WriteRaw("m.csv", image);
    WriteRaw("v.csv", testing::Crlf({"vector", "c", "a,type$,name$,NodeNum,x1,y1", "1,point,p1, 1 , 5 , 105"}));
    std::string m;
    // A run with no hook gives the reference output that the disturbed run must match.
    ASSERT_TRUE(Green25000Run(".", "m.csv", Feedback(), m)) << m;
    const std::string quiet = ReadRaw("色換-m.csv");
    std::filesystem::remove("色換-m.csv");

    int refused = 0, read = 0;
    bool inside = false;
    App::instance().setYieldHook([&] {
        // The hook's own read may yield too; the flag keeps it from re-entering.
        if (inside) return;
        inside = true;
        WorkFileReadLock other;
        if (!other.ok()) {
            WarnReadBusy();
            ++refused;
        } else {
            FileReadOptions o;
            o.path = "v.csv";
            VectorData d;
            read += Told(ReadVectorFile(other, d, o)) == FileReadResult::Read;
        }
        inside = false;
    });
    // The window's feedback: the run yields to the window's events.
    const bool ok = Green25000Run(".", "m.csv", WindowFeedback(), m);
    // The hook is cleared before any assertion can return, so later tests do not inherit it.
    App::instance().setYieldHook({});
    ASSERT_TRUE(ok) << m;
    EXPECT_EQ(ReadRaw("色換-m.csv"), quiet);
    EXPECT_GT(refused, 0);
    EXPECT_EQ(read, 0);
    // Each refusal shows exactly one warning, and nothing else is shown.
    EXPECT_EQ(Shown(),
              std::vector<std::string>(static_cast<std::size_t>(refused),
                                       "別のウィンドウでファイルを読込中です．終わってから読み込んでください"));
    EXPECT_FALSE(Exists("temp1.tmp"));
}

}  // namespace
}  // namespace tv
