/*
 * Tests the read buttons that load vector and raster files into a form's controls, and the
 * containers behind the loaded data (VectorData, TextCells, NarrowTextCells). The LoadTest fixture
 * pairs a ReadForm with a FileTest folder: each test writes CRLF files there, runs a read, and
 * checks the button caption and enabled state, the progress label, the lists, the shown messages
 * and whether the work file temp1.tmp remains. A WorkFileReadLock held outside the read stands for
 * another window that is reading, and each read must then refuse. The last tests build, reshape
 * and copy VectorData, and stress text storage with many replacements, resizes and column edits.
 */
#include "kit/load.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/text_cells.h"
#include "core/vector_file.h"
#include "file_fixture.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace tv {
namespace {

using testing::Crlf;

// The window a read button works on. Command1 starts with the caption the tests expect back after
// every read that does not set its own idle caption.
class ReadForm : public Form {
public:
    ReadForm() : Form("ReadForm") {
        Command1.setCaption("ファイル読込");
        Check100.setValue(1);
    }
    // Label18 serves as the progress label. Label5, Label7 and Label9 serve as run captions or
    // raster extents. List1 receives variable names, and List2 is only ever cleared.
    TV_CONTROLS(Label, Label5, Label7, Label9, Label18)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(ListBox, List1, List2)
    TV_CONTROLS(CheckBox, Check100)
    TV_CONTROLS(TextBox, Text1)
};

// FileTest supplies dir_, WriteRaw, Exists, Shown and messages, so every test reads and writes
// files in its own folder.
class LoadTest : public testing::FileTest {
protected:
    // A request wired to f. The reader clears List1 and List2, fills List1 with the variable
    // names, and on success writes doneText into Label18. check100 points at a box that the
    // ReadForm constructor leaves checked.
    LoadVectorRequest VectorSpec(const std::string& name) {
        LoadVectorRequest s;
        s.button = &f.Command1;
        s.progress = &f.Label18;
        s.clear = {&f.List1, &f.List2};
        s.names = &f.List1;
        s.folder = dir_.string();
        s.name = name;
        s.check100 = &f.Check100;
        s.doneText = "100 % 完了";
        return s;
    }
    ReadForm f;
};

TEST_F(LoadTest, VectorReadButton) {
    // The header line names two attribute variables (a, b$) before type$, so List1 should end with
    // two names, zero-based, "b$" at index 1. The single data row gives one figure.
    WriteRaw("in.csv", Crlf({"vector", "c", "a,b$,type$,name$,NodeNum,x,y,", "1,x,point,P, 1 , 0 , 0 ,"}));
    f.List2.addItem("old");
    VectorData d;
    ASSERT_TRUE(LoadVectorFile(d, VectorSpec("in.csv")));
    EXPECT_EQ(f.List1.listCount(), 2);
    EXPECT_EQ(f.List1.list(1), "b$");
    EXPECT_EQ(f.List2.listCount(), 0);
    EXPECT_EQ(f.Label18.caption(), "100 % 完了");
    EXPECT_EQ(f.Command1.caption(), "ファイル読込");
    EXPECT_TRUE(f.Command1.enabled());
    EXPECT_FALSE(Exists("temp1.tmp"));
    EXPECT_EQ(d.objn(), 1);

    // A failed read: message, data set emptied, button back, work file kept.
    WriteRaw("bad.csv", Crlf({"vector", "c", "a,type$,figure,n"}));
    // The header lacks the expected variable names. failText becomes the progress caption, the
    // data set is emptied, and temp1.tmp stays on disk.
    LoadVectorRequest s = VectorSpec("bad.csv");
    s.failText = "読込エラー";
    EXPECT_FALSE(LoadVectorFile(d, s));
    EXPECT_EQ(Shown(), std::vector<std::string>{"ベクトルファイルの変数名が正しくありません"});
    EXPECT_EQ(d.objn(), 0);
    EXPECT_EQ(d.valn(), 0);
    EXPECT_EQ(f.List1.listCount(), 0);
    EXPECT_EQ(f.Label18.caption(), "読込エラー");
    EXPECT_EQ(f.Command1.caption(), "ファイル読込");
    EXPECT_TRUE(f.Command1.enabled());
    EXPECT_TRUE(Exists("temp1.tmp"));

    // A missing file: no " 0 %" stays as if it were still reading.
    messages.shown.clear();
    // A missing file shows exactly one message and leaves the progress label empty rather than at
    // a percentage.
    EXPECT_FALSE(LoadVectorFile(d, VectorSpec("none.csv")));
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_TRUE(f.Command1.enabled());
    EXPECT_EQ(f.Label18.caption(), "");
}

// A read started from another window while one runs is refused: both would
// use the same work file.
TEST_F(LoadTest, OneReadAtATime) {
    WriteRaw("in.csv", Crlf({"vector", "c", "a,type$,name$,NodeNum,x,y", "1,point,P, 1 , 0 , 0"}));
    ReadForm other;
    VectorData d, e;
    bool inner = true;
    LoadVectorRequest s = VectorSpec("in.csv");
    bool tried = false;
    // The hook runs when the outer read yields to the application. The tried flag starts the
    // nested read only at the first yield. The nested request drops f's lists so that it cannot
    // clear them. The nested read must fail, because the outer read holds the work file.
    App::instance().setYieldHook([&] {
        if (tried) return;
        tried = true;
        LoadVectorRequest o = s;
        o.button = &other.Command1;
        o.progress = &other.Label18;
        o.clear = {};
        o.names = nullptr;
        inner = LoadVectorFile(e, o);
    });
    EXPECT_TRUE(LoadVectorFile(d, s));
    // The empty hook keeps later reads from starting nested reads.
    App::instance().setYieldHook({});
    EXPECT_FALSE(inner);
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"別のウィンドウでファイルを読込中です．終わってから読み込んでください"});
    EXPECT_EQ(d.objn(), 1);
    // Reading into e with the same request now succeeds, which shows the outer read released the
    // work file when it ended.
    EXPECT_TRUE(LoadVectorFile(e, s));
}

// A read button that reads its files itself: the busy button and " 0 %"
// while the frame lasts, the idle caption after; refused with nothing touched
// while another window reads.
TEST_F(LoadTest, FilesReadHoldsTheButtonWhileItReads) {
    // This mark shows whether the refused read below touched the label.
    f.Label18.setCaption("前");
    {
        // The lock held here plays the other window. FilesRead sees the lock taken, converts to
        // false, shows kReadBusyMessage and leaves the button and label as they were.
        WorkFileReadLock other;
        ASSERT_TRUE(other.ok());
        FilesRead read(f.Command1, "読込", f.Label18, &f.Check100, "-9999");
        EXPECT_FALSE(read);
        EXPECT_EQ(Shown(), std::vector<std::string>{kReadBusyMessage});
        EXPECT_EQ(f.Command1.caption(), "ファイル読込");
        EXPECT_TRUE(f.Command1.enabled());
        EXPECT_EQ(f.Label18.caption(), "前");
    }
    EXPECT_EQ(f.Command1.caption(), "ファイル読込");
    EXPECT_TRUE(f.Command1.enabled());
    {
        // While this object lives, the button is busy and disabled and the label shows 0 %. file()
        // combines the paths with the missing-value text given to the constructor. A second lock
        // fails, because FilesRead holds the lock.
        FilesRead read(f.Command1, "読込", f.Label18, &f.Check100, "-9999");
        ASSERT_TRUE(read);
        EXPECT_EQ(f.Command1.caption(), "読込中");
        EXPECT_FALSE(f.Command1.enabled());
        EXPECT_EQ(f.Label18.caption(), PercentText(0));
        const FileReadOptions& o = read.file("a.csv", "temp1.tmp");
        EXPECT_EQ(o.path, "a.csv");
        EXPECT_EQ(o.workFile, "temp1.tmp");
        EXPECT_EQ(o.missvalue, "-9999");
        WorkFileReadLock second;
        EXPECT_FALSE(second.ok());
    }
    // When the scope ends, the button takes the idle caption passed to the constructor, not the
    // design caption.
    EXPECT_EQ(f.Command1.caption(), "読込");
    EXPECT_TRUE(f.Command1.enabled());
    // A read that did not say it ended well leaves its label empty; one that
    // did keeps what it wrote there.
    EXPECT_EQ(f.Label18.caption(), "");
    {
        // done() marks the read as ended well, so the destructor keeps the caption written after
        // it.
        FilesRead read(f.Command1, "読込", f.Label18, &f.Check100, "-9999");
        ASSERT_TRUE(read);
        read.done();
        f.Label18.setCaption("100 % 完了");
    }
    EXPECT_EQ(f.Label18.caption(), "100 % 完了");
    WorkFileReadLock after;
    EXPECT_TRUE(after.ok());
}

// A read takes the captions of the window's runs away as it starts, whether
// it then reads the file or fails; a read refused before it starts (another
// window reading, a name box empty or of blanks only, a guarded read without
// a name) leaves them as they are, with the data set and the lists they
// belong to.
TEST_F(LoadTest, ReadEmptiesTheRunLabelsOnceItStarts) {
    WriteRaw("in.csv", Crlf({"vector", "c", "a,type$,name$,NodeNum,x,y", "1,point,P, 1 , 0 , 0"}));
    WriteRaw("bad.csv", Crlf({"vector", "c", "a,type$,figure,n"}));
    struct Case {
        const char* what;
        std::string name;
        bool guarded;
        bool otherReading;
        bool emptied;
    };
    const Case cases[] = {
        {"a read that ends well", "in.csv", false, false, true},
        {"a read the checker refuses", "bad.csv", false, false, true},
        {"a missing file", "none.csv", false, false, true},
        {"a read refused while another window reads", "in.csv", false, true, false},
        {"a read without a name", "", false, false, false},
        {"a name of blanks only", " 　", false, false, false},
        {"a guarded read without a name", "", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VectorData d;
        // Each case first loads in.csv, so the refused cases can check that d still has one
        // figure, List1 one name, and Label18 the done text.
        ASSERT_TRUE(ReadButton(d, VectorSpec("in.csv")));
        f.Label5.setCaption("100% 終了");
        f.Label7.setCaption("Weight計算終了");
        LoadVectorRequest s = VectorSpec(c.name);
        s.guarded = c.guarded;
        {
            // The lock exists only for the otherReading case and is released when the block ends.
            // It is never held during the first read above.
            std::optional<WorkFileReadLock> other;
            if (c.otherReading) other.emplace();
            ReadButton(d, s, {&f.Label5, &f.Label7});
        }
        EXPECT_EQ(f.Label5.caption(), c.emptied ? "" : "100% 終了");
        EXPECT_EQ(f.Label7.caption(), c.emptied ? "" : "Weight計算終了");
        if (!c.emptied) {
            EXPECT_EQ(d.objn(), 1);
            EXPECT_EQ(f.List1.listCount(), 1);
            EXPECT_EQ(f.Label18.caption(), "100 % 完了");
        }
    }
}

// The read buttons that read their files themselves and the raster read
// button, refused for a name box left empty: the run's caption stays (the
// raster read says "ファイル名不在" in its own label and empties its lists).
TEST_F(LoadTest, ReadsWithoutANameKeepTheRunLabels) {
    f.Label5.setCaption("100% 終了");
    {
        FilesRead read(f.Command1, "読込", f.Label18, &f.Check100, "null", {&f.Label5},
                       {(dir_ / "a.csv").string(), (dir_ / "").string()});
        EXPECT_FALSE(read);
        EXPECT_EQ(Shown(), std::vector<std::string>{kNoInputNameMessage});
        EXPECT_TRUE(f.Command1.enabled());
        EXPECT_EQ(f.Command1.caption(), "ファイル読込");
    }
    EXPECT_EQ(f.Label5.caption(), "100% 終了");
    EXPECT_TRUE(WorkFileReadLock().ok());

    // The raster request has no name set. The read fails, writes its own no-name caption, clears
    // List1, and leaves Label5 alone.
    LoadRasterRequest s;
    s.button = &f.Command1;
    s.progress = &f.Label18;
    s.clear = {&f.List1};
    s.folder = dir_.string();
    f.List1.addItem("v");
    RasterData d;
    EXPECT_FALSE(ReadButton(d, s, {&f.Label5}));
    EXPECT_EQ(f.Label18.caption(), "ファイル名不在");
    EXPECT_EQ(f.List1.listCount(), 0);
    EXPECT_EQ(f.Label5.caption(), "100% 終了");
}

// A guarded read with an empty name returns false silently: no message, and the progress label is
// untouched.
TEST_F(LoadTest, GuardedVectorReadButton) {
    LoadVectorRequest s = VectorSpec("");
    s.guarded = true;
    s.idleCaption = "読込";
    f.Label18.setCaption("untouched");
    VectorData d;
    EXPECT_FALSE(LoadVectorFile(d, s));
    EXPECT_EQ(f.Label18.caption(), "untouched");
    EXPECT_TRUE(Shown().empty());

    // A raster file read as vector shows a type message, and the button gets idleCaption.
    WriteRaw("r.csv", Crlf({"raster", "c"}));
    s.name = "r.csv";
    EXPECT_FALSE(LoadVectorFile(d, s));
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルのタイプがvectorではありません"});
    EXPECT_EQ(f.Command1.caption(), "読込");
}

// The guarded read of the statistics form, with the design caption ("読込")
// and with a caption of the window's own: that caption comes back whatever
// the read found.
TEST_F(LoadTest, GuardedStatsReadGivesBackItsCaption) {
    WriteRaw("good.csv", Crlf({"vector", "c", "a,type$,name$,NodeNum,x,y,", "1,point,P, 1 , 0 , 0 ,"}));
    WriteRaw("raster.csv", Crlf({"raster", "c"}));
    WriteRaw("broken.csv", Crlf({"vector", "c", "a,type$,figure,n"}));
    // Each row gives the file, the window's own idle caption or null, the expected result, the
    // button caption and progress label afterward, and whether List1 keeps one name.
    struct Case {
        const char* file;
        const char* idle;  // null: the design caption
        bool read;
        const char* caption;
        const char* label;
    };
    const Case cases[] = {
        {"good.csv", nullptr, true, "読込", "100 %"},
        {"good.csv", "↓読込", true, "↓読込", "100 %"},
        {"raster.csv", nullptr, false, "読込", ""},
        {"raster.csv", "↓読込", false, "↓読込", ""},
        {"broken.csv", nullptr, false, "↓読込", "読込エラー"},
        {"broken.csv", "↓読込", false, "↓読込", "読込エラー"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.idle ? " own caption" : " design caption"));
        StatsRead read;
        read.button = &f.Command1;
        read.progress = &f.Label18;
        read.lists = {&f.List1, &f.List2};
        read.folder = dir_.string();
        read.name = c.file;
        read.check100 = &f.Check100;
        // The button is set to "pressed" so the test can check that every path writes the caption
        // back.
        f.Command1.setCaption("pressed");
        messages.shown.clear();
        VectorData d;
        EXPECT_EQ(ReadButton(d, c.idle ? Guarded(read, c.idle) : Guarded(read)), c.read);
        EXPECT_EQ(f.Command1.caption(), c.caption);
        EXPECT_TRUE(f.Command1.enabled());
        EXPECT_EQ(f.Label18.caption(), c.label);
        EXPECT_EQ(f.List1.listCount(), c.read ? 1 : 0);
        EXPECT_EQ(Shown().size(), c.read ? 0u : 1u);
    }
}

TEST_F(LoadTest, RasterReadButton) {
    // Header: two variables, x with 200 columns over 0 to 1000, and y with 150 rows over -5 to .5.
    // Then the name "a" with 150 rows of 200 cells, and the name "b" before row 150 of the 300
    // rows written by the loop.
    WriteRaw(
        "g.csv", Crlf({"raster", "c", "variables, 2 ", "x, 200 , 0 , 1000 ", "y, 150 ,-5 , .5 "}) + "a\r\n" + [] {
            std::string rows;
            for (int i = 0; i < 2 * 150; ++i) {
                if (i == 150) rows += "b\r\n";
                for (int c = 0; c < 200; ++c) rows += "1,";
                rows += "\r\n";
            }
            return rows;
        }());
    LoadRasterRequest s;
    s.button = &f.Command1;
    s.progress = &f.Label18;
    s.clear = {&f.List1};
    s.names = &f.List1;
    s.variableBox = &f.Text1;
    s.folder = dir_.string();
    s.name = "g.csv";
    s.resolution = &f.Label5;
    s.xrange = &f.Label7;
    s.yrange = &f.Label9;
    f.Text1.setText("old");
    RasterData d;
    ASSERT_TRUE(LoadRasterFile(d, s));
    // The range texts come from the file with their spaces trimmed, and ".5" is kept as written.
    EXPECT_EQ(f.Label5.caption(), "解像度: 200 X 150");
    EXPECT_EQ(f.Label7.caption(), "x: 0 ～ 1000");
    EXPECT_EQ(f.Label9.caption(), "y:-5 ～ .5");
    EXPECT_EQ(f.Label18.caption(), "100 %");
    // After a raster read the button shows "↓読込", and variableBox is emptied.
    EXPECT_EQ(f.Command1.caption(), "↓読込");
    EXPECT_EQ(f.Text1.text(), "");
    EXPECT_EQ(f.List1.listCount(), 2);
    EXPECT_FALSE(Exists("temp1.tmp"));

    s.name = "";
    EXPECT_FALSE(LoadRasterFile(d, s));
    EXPECT_EQ(f.Label18.caption(), "ファイル名不在");

    // "Raster" fails the type check, so the check compares case. d is left with no variables and
    // the progress label empty.
    WriteRaw("v.csv", Crlf({"Raster", "c"}));
    s.name = "v.csv";
    EXPECT_FALSE(LoadRasterFile(d, s));
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルのタイプがrasterではありません"});
    EXPECT_EQ(d.valn(), 0);
    EXPECT_EQ(f.Label18.caption(), "");
}

TEST(VectorDataTest, BuildingAndEditing) {
    VectorData d;
    // Three figures are built: a polygon with one part of three nodes, an area with two one-node
    // parts, and a point. That gives at most 2 parts and at most 3 nodes per part. fitHeader takes
    // the line count that requiredMaxline reports.
    d.setHeader(VectorData::StandardHeader({"a"}, 3), 1);
    d.addFigure("polygon", "Q");
    d.addPart("out");
    d.addNode(0, 0);
    d.addNode(1, 0);
    d.addNode(1, 1);
    d.addFigure("area", "A");
    d.addPart("out");
    d.addNode(5, 5);
    d.addPart("in");
    d.addNode(6, 6);
    d.addFigure("point", "P");
    d.addPart("");
    d.addNode(9, 9);
    EXPECT_EQ(d.maxpolygon(), 2);
    EXPECT_EQ(d.maxnode(), 3);
    EXPECT_EQ(d.requiredMaxline(), 11);
    d.fitHeader();
    EXPECT_EQ(d.maxline(), 11);
    EXPECT_EQ(d.valname(12), "y4");

    // Reshaping a figure in the middle keeps the others in place.
    d.setGeometry(2, {{"out", {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}});
    EXPECT_EQ(d.noden(2), 1);
    EXPECT_EQ(d.Polygonnode(2, 1), 5);
    EXPECT_EQ(d.nodex(2, 1, 5), 5);
    EXPECT_EQ(d.nodex(3, 1, 1), 9);
    EXPECT_EQ(d.mergin(3, 1), "");
    EXPECT_EQ(d.maxpolygon(), 1);
    EXPECT_EQ(d.maxnode(), 5);
    // nodex returns a reference, so this write shows up through partX.
    d.nodex(1, 1, 2) = 7;
    EXPECT_EQ(d.partX(1, 1)[1], 7);

    // The new variable goes in at index 2, after "a", which shifts type$ to 3. Every figure gets
    // "null" for it. val takes the figure first and the variable second.
    const int k = d.addVariable("b", "null");
    EXPECT_EQ(k, 2);
    EXPECT_EQ(d.valname(2), "b");
    EXPECT_EQ(d.valname(3), "type$");
    EXPECT_EQ(d.val(3, 2), "null");
    d.setVal(3, 1, "a long attribute value");
    d.removeVariable(2);
    EXPECT_EQ(d.valn(), 1);
    EXPECT_EQ(d.val(3, 1), "a long attribute value");

    // The mask keeps figures 1 and 3. P becomes figure 2 with its value, and the maximum node
    // count falls back to figure 1's three.
    d.keepFigures({true, false, true});
    EXPECT_EQ(d.objn(), 2);
    EXPECT_EQ(d.objname(2), "P");
    EXPECT_EQ(d.val(2, 1), "a long attribute value");
    EXPECT_EQ(d.maxnode(), 3);

    VectorData e;
    e.setHeader(d.valnames(), 1);
    e.addFigureFrom(d, 1, true);
    EXPECT_EQ(e.geometry(1)[0].x, (std::vector<double>{0, 7, 1}));
}

// Types and roles are held as codes for the usual words; any other text
// must come back as it was set, through every edit and copy.
TEST(VectorDataTest, TypesAndRolesKeepAnyText) {
    // Figure t gets t % 3 + 1 parts, and part r takes the role (t + r) mod 7. For example, t = 5
    // gives three parts with roles 5, 6 and 0: "in", "中", "out".
    const std::vector<std::string> types = {"point", "Point", "", "森", "line", "a type longer than a cell", "tree"};
    const std::vector<std::string> roles = {"out", "connect 3", "", "OUT", "root", "in", "中"};
    VectorData d;
    d.setHeader(VectorData::StandardHeader({"a"}, 3), 1);
    for (std::size_t t = 0; t < types.size(); ++t) {
        d.addFigure(types[t], "F" + std::to_string(t));
        for (std::size_t r = 0; r <= t % 3; ++r) {
            d.addPart(roles[(t + r) % roles.size()]);
            d.addNode(static_cast<double>(t), static_cast<double>(r));
        }
    }
    auto expectAll = [&](const VectorData& v, const std::vector<std::size_t>& kept) {
        ASSERT_EQ(v.objn(), static_cast<int>(kept.size()));
        for (std::size_t j = 0; j < kept.size(); ++j) {
            const std::size_t t = kept[j];
            const int jj = static_cast<int>(j + 1);
            EXPECT_EQ(v.objtype(jj), types[t]) << t;
            ASSERT_EQ(v.noden(jj), static_cast<int>(t % 3 + 1)) << t;
            for (std::size_t r = 0; r <= t % 3; ++r)
                EXPECT_EQ(v.mergin(jj, static_cast<int>(r + 1)), roles[(t + r) % roles.size()]) << t << " " << r;
        }
    };
    expectAll(d, {0, 1, 2, 3, 4, 5, 6});
    // Each type replaced by each other and back.
    for (std::size_t j = 1; j <= types.size(); ++j)
        for (const std::string& t : types) {
            d.setObjtype(static_cast<int>(j), t);
            ASSERT_EQ(d.objtype(static_cast<int>(j)), t);
            // Setting a type from its own getter checks that a value read from the container
            // survives being written back into it.
            d.setObjtype(static_cast<int>(j), d.objtype(static_cast<int>(j)));
            ASSERT_EQ(d.objtype(static_cast<int>(j)), t);
        }
    for (std::size_t j = 1; j <= types.size(); ++j) d.setObjtype(static_cast<int>(j), types[j - 1]);
    d.setMergin(2, 1, "out");
    d.setMergin(2, 1, roles[1]);
    // The copy is independent: changing its type 4 leaves d's "森".
    VectorData copy = d;
    copy.setObjtype(4, "point");
    EXPECT_EQ(d.objtype(4), "森");
    expectAll(d, {0, 1, 2, 3, 4, 5, 6});
    // Reshaping a figure moves the roles after it.
    d.setGeometry(2, {{"x", {1}, {1}}, {"y", {2}, {2}}, {"out", {3}, {3}}, {"in", {4}, {4}}});
    EXPECT_EQ(d.mergin(2, 1), "x");
    EXPECT_EQ(d.mergin(2, 4), "in");
    d.setGeometry(2, {{roles[1], {1}, {1}}, {roles[2], {2}, {2}}});
    expectAll(d, {0, 1, 2, 3, 4, 5, 6});
    d.keepFigures({false, true, false, true, true, false, true});
    expectAll(d, {1, 3, 4, 6});
}

// A data set large enough for its tables to be mapped on their own.
TEST(VectorDataTest, LargeTables) {
    VectorData d;
    d.setHeader(VectorData::StandardHeader({"a"}, 5), 1);
    VectorSize s;
    s.valn = 1;
    s.objn = 700000;
    s.maxline = 5;
    s.totalParts = s.objn;
    s.totalNodes = s.objn;
    // dimension sizes the tables for 700000 one-part, one-node figures. The second round fills
    // tables that are already full with shorter values. Every 997th figure is sampled.
    for (int round = 0; round < 2; ++round) {
        d.dimension(s);
        for (int j = 1; j <= s.objn; ++j) {
            d.addFigure(j % 2 ? "point" : "odd", {});
            d.setVal(j, 1, round ? "v" : "a value in the arena");
            d.addPart(j % 3 ? "" : "connect 1");
            d.addNode(j, -j);
        }
        ASSERT_EQ(d.objn(), s.objn);
        for (int j = 1; j <= s.objn; j += 997) {
            ASSERT_EQ(d.objtype(j), j % 2 ? "point" : "odd");
            ASSERT_EQ(d.mergin(j, 1), j % 3 ? "" : "connect 1");
            ASSERT_EQ(d.nodex(j, 1, 1), j);
            ASSERT_EQ(d.nodey(j, 1, 1), -j);
            ASSERT_EQ(d.val(j, 1), round ? "v" : "a value in the arena");
        }
    }
    // e must stay whole after d is cleared.
    VectorData e = d;
    d.clear();
    EXPECT_EQ(e.nodey(s.objn, 1, 1), -s.objn);
}

TEST(TextCellsTest, ShortAndLongTexts) {
    TextCells c;
    const std::string long1 = "a text longer than seven bytes";
    c.push_back("");
    c.push_back("1234567");
    c.push_back(long1);
    EXPECT_EQ(c.get(0), "");
    EXPECT_EQ(c.get(1), "1234567");
    EXPECT_EQ(c.get(2), long1);
    // A cell set from another cell of the same container.
    c.push_back(c.get(2));
    c.set(1, c.get(3));
    EXPECT_EQ(c.get(1), long1);
    // Many replacements: the arena is compacted, the texts stay right.
    for (int i = 0; i < 200000; ++i) c.set(2, "replacement number " + std::to_string(i));
    EXPECT_EQ(c.get(2), "replacement number 199999");
    EXPECT_EQ(c.get(3), long1);
    // After 200000 replacements, staying under 8 MiB shows that replaced texts are reclaimed.
    EXPECT_LT(c.memoryBytes(), 8u << 20);
    // The cells act as a table of 2 rows by 2 columns: ["", long1] and [replacement, long1].
    // Inserting "mid" at column 1 gives cells 1 = "mid" and 2 = long1. Erasing column 0 of the
    // 2-by-3 result then leaves ["mid", long1] twice.
    c.insertColumn(2, 2, 1, "mid");
    EXPECT_EQ(c.get(1), "mid");
    EXPECT_EQ(c.get(2), long1);
    c.eraseColumn(2, 3, 0);
    EXPECT_EQ(c.get(0), "mid");
    EXPECT_EQ(c.get(3), long1);
}

// Narrow cells: every kind of text in and out of the cell, each replaced by
// every other, a cell set from another cell, and the arena compacted.
TEST(TextCellsTest, NarrowCellsKeepEveryText) {
    // The texts sit on both sides of four bytes and include "null" variants and multibyte
    // characters.
    const std::vector<std::string> texts = {"",
                                            "1",
                                            "12",
                                            "123",
                                            "null",
                                            "nul",
                                            "NULL",
                                            "1234",
                                            "-12.5",
                                            "森",
                                            "森林",
                                            "null ",
                                            "a text longer than the cell"};
    NarrowTextCells c;
    for (const std::string& t : texts) c.push_back(t);
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(c.get(i), texts[i]);
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t k = 0; k < texts.size(); ++k) {
            c.set(i, texts[k]);
            ASSERT_EQ(c.get(i), texts[k]) << i << " " << k;
            c.set(i, c.get((i + 1) % texts.size()));
            ASSERT_EQ(c.get(i), c.get((i + 1) % texts.size()));
            c.set(i, texts[i]);
        }
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(c.get(i), texts[i]);
    for (int i = 0; i < 200000; ++i) c.set(7, "replacement number " + std::to_string(i));
    EXPECT_EQ(c.get(7), "replacement number 199999");
    EXPECT_EQ(c.get(12), texts[12]);
    EXPECT_LT(c.memoryBytes(), 8u << 20);
    // Removing the first four cells moves "null" to 0 and the long text from 12 to 8. The cells
    // added by resize read as empty, starting at cell 9.
    c.erase(0, 4);
    EXPECT_EQ(c.get(0), "null");
    EXPECT_EQ(c.get(8), texts[12]);
    c.resize(100000);
    EXPECT_EQ(c.get(8), texts[12]);
    for (std::size_t i = texts.size() - 4; i < c.size(); ++i) ASSERT_EQ(c.get(i), "") << i;
    // A table sized at once: 4 bytes a cell.
    NarrowTextCells grid;
    grid.resize(100000);
    // The sized grid must stay under 5 bytes a cell.
    EXPECT_LT(grid.memoryBytes(), 100000u * 5);
}

TEST(TextCellsTest, GrownCellsHoldTheEmptyText) {
    // Grown within the room the cells had (shrunk, cleared or reserved) and
    // past it: every new cell is the empty text, the kept ones unchanged.
    TextCells c;
    c.resize(5000);
    for (std::size_t i = 0; i < c.size(); ++i) c.set(i, i % 2 ? "1234567" : "a long text of the table");
    // Shrinking to 10 keeps cell 9 (odd, "1234567") and cell 8 (even, the long text). Growing to
    // 3000 then reuses old room, and that room must read as empty.
    c.resize(10);
    c.resize(3000);
    EXPECT_EQ(c.get(9), "1234567");
    EXPECT_EQ(c.get(8), "a long text of the table");
    for (std::size_t i = 10; i < c.size(); ++i) ASSERT_EQ(c.get(i), "") << i;
    c.resize(300000);
    EXPECT_EQ(c.get(9), "1234567");
    for (std::size_t i = 10; i < c.size(); ++i) ASSERT_EQ(c.get(i), "") << i;
    c.clear();
    c.resize(2000);
    for (std::size_t i = 0; i < c.size(); ++i) ASSERT_EQ(c.get(i), "") << i;
    TextCells r;
    // Reserved but unused room must also read as empty once resize makes it cells.
    r.reserve(100);
    r.push_back("x");
    r.resize(100);
    EXPECT_EQ(r.get(0), "x");
    for (std::size_t i = 1; i < r.size(); ++i) ASSERT_EQ(r.get(i), "") << i;
}

}  // namespace
}  // namespace tv
