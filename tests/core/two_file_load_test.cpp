/*
 * Tests for ReadButton, which reads a source file and a region file into TwoFileSets. Each file
 * may be a vector or a raster, and the press lists their variable names in a form's list boxes.
 * TwoFileForm supplies the controls, and Request ties them into a TwoFileReadRequest with paths
 * under the fixture's directory. A successful read fills List1 and List3 and clears List2, then
 * puts the button back. A press refused before reading starts leaves the window and the data sets
 * alone. A file refused while reading clears both sets and the lists.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/file_common.h"
#include "core/read_file.h"
#include "file_fixture.h"
#include "kit/load.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"

namespace tv {
namespace {

using testing::Crlf;

class TwoFileForm : public Form {
public:
    TwoFileForm() : Form("TwoFileForm") {
        // The tests expect this caption back on the button after every press, whether the read
        // worked or failed.
        Command1.setCaption("ファイル読込");
        Check100.setValue(1);
    }
    TV_CONTROLS(Label, Label11, Label18)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(ListBox, List1, List2, List3)
    TV_CONTROLS(CheckBox, Check100)
};

// One point figure P with the variables a and b$. The structure columns type$, name$, NodeNum, x
// and y are never listed as variables.
const std::string kPoints = Crlf({"vector", "c", "a,b$,type$,name$,NodeNum,x,y", "1,x,point,P, 1 , 5 , 5"});

// A raster of one variable "v", 2 x 2 cells over x and y as given.
std::string Raster(const std::string& x, const std::string& y) {
    return Crlf({"raster", "c", "variables, 1 ", "x, 2 ," + x, "y, 2 ," + y, "v", "1,2,", "3,4,"});
}

class TwoFileLoadTest : public testing::FileTest {
protected:
    // All three lists are cleared at a read. Only List1 (source) and List3 (region) are filled
    // again, so List2 ends up empty.
    TwoFileReadRequest Request(const std::string& source, const std::string& region, bool regionRaster) {
        TwoFileReadRequest r;
        r.button = &f.Command1;
        r.progress = &f.Label18;
        r.clear = {&f.List1, &f.List2, &f.List3};
        r.sourceNames = &f.List1;
        r.regionNames = &f.List3;
        r.files.sourcePath = (dir_ / source).string();
        r.files.regionPath = (dir_ / region).string();
        r.files.regionRaster = regionRaster;
        r.files.check100 = &f.Check100;
        r.doneText = "読込完了";
        return r;
    }
    static std::vector<std::string> Items(const ListBox& l) {
        std::vector<std::string> v;
        for (int i = 0; i < l.listCount(); ++i) v.push_back(l.list(i));
        return v;
    }
    TwoFileForm f;
};

TEST_F(TwoFileLoadTest, ReadsBothFilesAndListsTheirNames) {
    WriteRaw("src.csv", kPoints);
    WriteRaw("grid.csv", Raster(" 0 , 10 ", " 0 , 10 "));
    // Filled beforehand to show that a successful read empties it.
    f.List2.addItem("picked before");
    TwoFileSets sets;
    ASSERT_TRUE(ReadButton(sets, Request("src.csv", "grid.csv", true)));
    EXPECT_TRUE(Shown().empty());
    ASSERT_TRUE(sets.source.vector);
    EXPECT_FALSE(sets.source.isRaster());
    EXPECT_EQ(sets.source.vector->objn(), 1);
    ASSERT_TRUE(sets.region.isRaster());
    EXPECT_EQ(Items(f.List1), (std::vector<std::string>{"a", "b$"}));
    EXPECT_TRUE(Items(f.List2).empty());
    EXPECT_EQ(Items(f.List3), std::vector<std::string>{"v"});
    EXPECT_EQ(f.Label18.caption(), "読込完了");
    EXPECT_EQ(f.Command1.caption(), "ファイル読込");
    EXPECT_TRUE(f.Command1.enabled());

    // A raster source and a vector region, the same file read twice.
    WriteRaw("src2.csv", Raster(" 0 , 10 ", " 0 , 10 "));
    TwoFileReadRequest r = Request("src2.csv", "src.csv", false);
    // With doneText unset, the read leaves Label18 as its progress left it, which the check below
    // relies on.
    r.doneText.reset();
    ASSERT_TRUE(ReadButton(sets, r));
    EXPECT_TRUE(sets.source.isRaster());
    ASSERT_TRUE(sets.region.vector);
    EXPECT_EQ(Items(f.List1), std::vector<std::string>{"v"});
    EXPECT_EQ(Items(f.List3), (std::vector<std::string>{"a", "b$"}));
    // Without a done text the label keeps the read's last progress text.
    EXPECT_NE(f.Label18.caption(), "読込完了");
}

// A press refused before the read starts (another window reading, a name
// box emptied) changes nothing of the window: its lists, labels (the run's
// done caption too) and data sets stay as the last read left them.
TEST_F(TwoFileLoadTest, RefusedBeforeItStarts) {
    WriteRaw("src.csv", kPoints);
    struct Case {
        const char* what;
        std::string source, region;
        bool otherReading;
        const char* message;
    };
    const Case cases[] = {
        {"another window reading", "src.csv", "src.csv", true, kReadBusyMessage},
        {"no source name", "", "src.csv", false, kNoInputNameMessage},
        {"a region name of blanks", "src.csv", "　 ", false, kNoInputNameMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwoFileSets sets;
        // A good read first, so the refused press below has a state to keep. Label11 is passed as
        // an extra label, and the refused press must leave its caption too.
        ASSERT_TRUE(ReadButton(sets, Request("src.csv", "src.csv", false), {&f.Label11}));
        f.List2.clear();
        f.List2.addItem("a");
        f.Label18.setCaption("読込完了");
        f.Label11.setCaption("100% 終了");
        messages.shown.clear();

        // Holding a WorkFileReadLock here makes the press refused with kReadBusyMessage. The
        // optional drops the lock at the end of each case.
        std::optional<WorkFileReadLock> other;
        if (c.otherReading) other.emplace();
        EXPECT_FALSE(ReadButton(sets, Request(c.source, c.region, false), {&f.Label11}));
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_TRUE(sets.source.vector);
        EXPECT_TRUE(sets.region.vector);
        EXPECT_EQ(Items(f.List1), (std::vector<std::string>{"a", "b$"}));
        EXPECT_EQ(Items(f.List2), std::vector<std::string>{"a"});
        EXPECT_EQ(Items(f.List3), (std::vector<std::string>{"a", "b$"}));
        EXPECT_EQ(f.Label18.caption(), "読込完了");
        EXPECT_EQ(f.Label11.caption(), "100% 終了");
        EXPECT_EQ(f.Command1.caption(), "ファイル読込");
        EXPECT_TRUE(f.Command1.enabled());
    }
}

// A refused file: its message, no data sets (not even those of the read
// before), empty lists, the button back.
TEST_F(TwoFileLoadTest, RefusedFilesLeaveNothingRead) {
    struct Case {
        const char* what;
        std::string source, region;
        bool regionRaster;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"source of another type", Crlf({"table", "c"}), kPoints, false,
         "ファイルのタイプが vector でも raster でもありません"},
        {"raster region with an empty x range", kPoints, Raster(" 5 , 5 ", " 0 , 10 "), true,
         "ラスタの座標範囲かセル数が０です（x: 5 ～ 5, y: 0 ～ 10）"},
        {"raster source with an empty y range", Raster(" 0 , 10 ", "-2 ,-2 "), kPoints, false,
         "ラスタの座標範囲かセル数が０です（x: 0 ～ 10, y:-2 ～-2）"},
        {"vector file where the region is a raster", kPoints, kPoints, true, "ファイルのタイプがrasterではありません"},
    };
    WriteRaw("good.csv", kPoints);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        TwoFileSets sets;
        // A good read first, so the checks below show that a refused file also discards the sets
        // read before.
        ASSERT_TRUE(ReadButton(sets, Request("good.csv", "good.csv", false)));
        WriteRaw("src.csv", c.source);
        WriteRaw("region.csv", c.region);
        EXPECT_FALSE(ReadButton(sets, Request("src.csv", "region.csv", c.regionRaster)));
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_FALSE(sets.source.present());
        EXPECT_FALSE(sets.region.present());
        EXPECT_TRUE(Items(f.List1).empty());
        EXPECT_TRUE(Items(f.List3).empty());
        // The done text is never shown after a refused file.
        EXPECT_NE(f.Label18.caption(), "読込完了");
        EXPECT_EQ(f.Command1.caption(), "ファイル読込");
        EXPECT_TRUE(f.Command1.enabled());
    }
}

}  // namespace
}  // namespace tv
