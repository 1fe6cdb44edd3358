/*
 * Tests the list-moving helpers, saving and clearing the log list, and the vector-file loaders,
 * all against a test form. FrameForm declares the controls. Before each test, FrameTest fills
 * List1 with a, b$ and c. Read bundles the button, progress label, lists, check box and the
 * fixture folder into the StatsRead that the loaders take. Messages shown to the user are
 * collected by the fixture and read back through Shown().
 */
#include "kit/load.h"
#include "kit/log_list.h"
#include "platform/pickers.h"
#include "core/variables.h"

#include <gtest/gtest.h>

#include "file_fixture.h"
#include "platform/form.h"

namespace tv {
namespace {

class FrameForm : public Form {
public:
    FrameForm() : Form("FrameForm") {}
    TV_CONTROLS(Label, Label18)
    TV_CONTROLS(ListBox, List1, List2, List3)
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(CheckBox, Check100)
};

// Copies the entries in display order so they can be compared as a vector.
std::vector<std::string> Items(const ListBox& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.listCount(); ++i) out.push_back(l.list(i));
    return out;
}

class FrameTest : public testing::FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        // b$ sits at index 1 and is the only name ending in $.
        for (const char* n : {"a", "b$", "c"}) f.List1.addItem(n);
    }
    // The loaders fill List1 and List2 with variable names, write progress to Label18, and read
    // the file folder + name.
    StatsRead Read(const std::string& name) {
        StatsRead r;
        r.button = &f.Command1;
        r.progress = &f.Label18;
        r.lists = {&f.List1, &f.List2};
        r.folder = dir_.string();
        r.name = name;
        r.check100 = &f.Check100;
        return r;
    }
    FrameForm f;
};

TEST_F(FrameTest, TextNamesAreNeverPickedForward) {
    // Index 1 selects b$, so all three helpers below must leave the lists and the text box
    // untouched.
    f.List1.setListIndex(1);
    f.Text1.setText("x");
    MoveNumericToList(f.List1, f.List2);
    PickNumericToText(f.List1, f.Text1);
    PickNumericToList(f.List1, f.List2);
    EXPECT_EQ(Items(f.List1), (std::vector<std::string>{"a", "b$", "c"}));
    EXPECT_TRUE(Items(f.List2).empty());
    EXPECT_EQ(f.Text1.text(), "x");
}

TEST_F(FrameTest, MovesAndPicks) {
    f.List1.setListIndex(0);
    MoveNumericToList(f.List1, f.List2);
    EXPECT_EQ(Items(f.List1), (std::vector<std::string>{"b$", "c"}));
    f.List2.setListIndex(0);
    MoveBack(f.List2, f.List1);
    // MoveBack appends the item at the end of the target list instead of restoring its old place.
    EXPECT_EQ(Items(f.List1), (std::vector<std::string>{"b$", "c", "a"}));
    EXPECT_TRUE(Items(f.List2).empty());
    f.List1.setListIndex(1);
    // Picking copies without removing, so repeating it adds a duplicate.
    PickNumericToList(f.List1, f.List2);
    PickNumericToList(f.List1, f.List2);
    EXPECT_EQ(Items(f.List2), (std::vector<std::string>{"c", "c"}));
    PickNumericToText(f.List1, f.Text1);
    EXPECT_EQ(f.Text1.text(), "c");
    // Nothing selected: nothing happens.
    f.List2.setListIndex(-1);
    MoveBack(f.List2, f.List1);
    EXPECT_EQ(f.List1.listCount(), 3);
}

TEST_F(FrameTest, LogSaveWritesEveryLine) {
    // An empty list still writes a file, and that file is empty.
    ASSERT_TRUE(LogListSave(f.List3, "division.txt"));
    EXPECT_EQ(ReadRaw("division.txt"), "");
    f.List3.addItem(" ");
    f.List3.addItem("寄与率　　： 100 %");
    ASSERT_TRUE(LogListSave(f.List3, "division.txt"));
    // Each line, including the last, ends in CRLF.
    EXPECT_EQ(ReadUtf8("division.txt"), " \r\n寄与率　　： 100 %\r\n");
    // An unwritable path returns false and shows exactly one message.
    EXPECT_FALSE(LogListSave(f.List3, "no/such/folder/x.txt"));
    EXPECT_EQ(Shown().size(), 1u);
    LogListClear(f.List3);
    EXPECT_EQ(f.List3.listCount(), 0);
}

TEST_F(FrameTest, ReadForms) {
    WriteRaw("bad.csv", "raster\r\nc\r\n");
    f.Command1.setCaption("ファイル読込");
    VectorData d;
    // A first line naming another file type makes the plain loader fail. It keeps the caption,
    // re-enables the button, clears the progress label and empties List1.
    EXPECT_FALSE(LoadVectorFilePlain(d, Read("bad.csv")));
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルのタイプが正しくありません"});
    EXPECT_EQ(f.Command1.caption(), "ファイル読込");
    EXPECT_TRUE(f.Command1.enabled());
    EXPECT_EQ(f.Label18.caption(), "");  // no " 0 %" as if it still read
    EXPECT_EQ(f.List1.listCount(), 0);

    messages.shown.clear();
    f.Command1.setCaption("↓読込");
    // On the same file the guarded loader drops the leading arrow from the caption.
    EXPECT_FALSE(LoadVectorFileGuarded(d, Read("bad.csv")));
    EXPECT_EQ(Shown(), std::vector<std::string>{"ファイルのタイプがvectorではありません"});
    EXPECT_EQ(f.Command1.caption(), "読込");

    messages.shown.clear();
    WriteRaw("nohead.csv", "vector\r\nc\r\ntype$,name$,NodeNum,x1,y1\r\n");
    // A header with only the type, name, node-count and coordinate columns has no attribute
    // variable. The load fails and the progress label shows an error text.
    EXPECT_FALSE(LoadVectorFileGuarded(d, Read("nohead.csv")));
    EXPECT_EQ(Shown(), std::vector<std::string>{"属性変数が最低１個は必要です"});
    EXPECT_EQ(f.Command1.caption(), "↓読込");
    EXPECT_EQ(f.Label18.caption(), "読込エラー");

    WriteRaw("ok.csv", "vector\r\nc\r\na,type$,name$,NodeNum,x1,y1\r\n1,point,P,1,0,0\r\n");
    EXPECT_TRUE(LoadVectorFileGuarded(d, Read("ok.csv")));
    EXPECT_EQ(f.Command1.caption(), "読込");
    EXPECT_EQ(f.Label18.caption(), "100 %");
    // Only the attribute column a is listed; the type$, name$, NodeNum and coordinate columns are
    // not.
    EXPECT_EQ(Items(f.List1), std::vector<std::string>{"a"});
    // An empty name box: nothing happens.
    f.Label18.setCaption("x");
    // An empty file name returns false without touching any control.
    EXPECT_FALSE(LoadVectorFileGuarded(d, Read("")));
    EXPECT_EQ(f.Label18.caption(), "x");
}

}  // namespace
}  // namespace tv
