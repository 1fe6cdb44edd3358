#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/form.h"
#include "platform/pickers.h"
#include "platform/random.h"
#include "platform/run_button.h"

namespace tv {
namespace {

struct Counts {
    int change = 0, click = 0, dbl = 0;
};

class Win : public Form {
public:
    Win() : Form("Win") {}
    TV_CONTROLS(Frame, Frame1)
    TV_FILE_SLOT(trio, Drive1, Dir1, File1, Text7)
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(OptionButton, Option3)
    TV_CONTROLS(ListBox, List1, List2)
    TV_CONTROLS(CommandButton, Command2, Command3)
    TV_CONTROLS_IN(Frame1, OptionButton, Option1, Option2)
};

TEST(Controls, TextChangeOnlyWhenTheTextChanges) {
    Win w;
    Counts n;
    w.Text1.Change = [&] { ++n.change; };
    w.Text1.setText("a");
    w.Text1.setText("a");
    w.Text1.setText("");
    EXPECT_EQ(n.change, 2);
}

TEST(Controls, CheckBoxClickOnValueChange) {
    Win w;
    Counts n;
    w.Check1.Click = [&] { ++n.click; };
    w.Check1.setValue(1);
    w.Check1.setValue(1);
    w.Check1.setValue(0);
    EXPECT_EQ(n.click, 2);
}

TEST(Controls, OptionButtonsAreExclusiveWithinTheirContainer) {
    Win w;
    Counts n;
    w.Option2.Click = [&] { ++n.click; };
    w.Option1.setValue(true);
    w.Option3.setValue(true);
    EXPECT_TRUE(w.Option1.value());  // another container
    w.Option2.setValue(true);
    EXPECT_FALSE(w.Option1.value());
    EXPECT_TRUE(w.Option2.value());
    EXPECT_TRUE(w.Option3.value());
    EXPECT_EQ(n.click, 1);
}

TEST(Controls, ListSelectionAndRemoval) {
    Win w;
    Counts n;
    w.List1.Click = [&] { ++n.click; };
    for (const char* s : {"a", "b", "c"}) w.List1.addItem(s);
    w.List1.setListIndex(2);
    EXPECT_EQ(n.click, 1);
    EXPECT_TRUE(w.List1.selected(2));
    w.List1.removeItem(0);
    EXPECT_EQ(w.List1.listIndex(), 1);
    w.List1.removeItem(1);
    EXPECT_EQ(w.List1.listIndex(), -1);
    w.List1.setMultiSelect(1);
    w.List1.setSelected(0, true);
    w.List1.addItem("d");
    w.List1.setSelected(1, true);
    EXPECT_EQ(w.List1.selCount(), 2);
}

TEST(Controls, ListTopIndexStaysWithinTheEntries) {
    Win w;
    EXPECT_EQ(w.List1.topIndex(), 0);
    for (const char* s : {"a", "b", "c"}) w.List1.addItem(s);
    for (auto [asked, got] : {std::pair{2, 2}, {7, 2}, {-3, 0}, {1, 1}}) {
        w.List1.setTopIndex(asked);
        EXPECT_EQ(w.List1.topIndex(), got) << asked;
    }
    w.List1.clear();
    EXPECT_EQ(w.List1.topIndex(), 0);
}

TEST(Controls, ListHoldsManyEntriesQuickly) {
    Win w;
    for (int i = 0; i < 300000; ++i) w.List1.addItem("v" + std::to_string(i));
    EXPECT_EQ(w.List1.listCount(), 300000);
    EXPECT_EQ(w.List1.find("v299999"), 299999);
    w.List1.clear();
    EXPECT_EQ(w.List1.listCount(), 0);
}

TEST(Pickers, PickToListUniqueAndRemove) {
    Win w;
    for (const char* s : {"Ab", "ab", "c"}) w.List1.addItem(s);
    PickToListUnique(w.List1, w.List2);  // nothing selected
    EXPECT_EQ(w.List2.listCount(), 0);
    w.List1.setListIndex(0);
    PickToListUnique(w.List1, w.List2);
    PickToListUnique(w.List1, w.List2);
    w.List1.setListIndex(1);
    PickToListUnique(w.List1, w.List2);  // differs only in case: another name
    ASSERT_EQ(w.List2.listCount(), 2);
    EXPECT_EQ(w.List2.list(1), "ab");
    RemoveFromList(w.List2);  // no selection
    EXPECT_EQ(w.List2.listCount(), 2);
    w.List2.setListIndex(0);
    RemoveFromList(w.List2);
    RemoveFromList(w.List2);  // nothing selected after a removal
    ASSERT_EQ(w.List2.listCount(), 1);
    EXPECT_EQ(w.List2.list(0), "ab");
}

TEST(Pickers, PickToTextClearTextAndDoubleClick) {
    Win w;
    w.List1.addItem("x$");
    w.Text2.setText("old");
    PickToText(w.List1, w.Text2);
    EXPECT_EQ(w.Text2.text(), "");
    w.List1.setListIndex(0);
    PickToText(w.List1, w.Text2);
    EXPECT_EQ(w.Text2.text(), "x$");
    ClearText(w.Text2);
    EXPECT_EQ(w.Text2.text(), "");
    w.Command2.Click = [&] { PickToListUnique(w.List1, w.List2); };
    DblClickForward(w.List1, w.Command2);
    w.List1.DblClick();
    EXPECT_EQ(w.List2.listCount(), 1);
}

class TrioTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::temp_directory_path() / ("tv_trio_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "sub");
        for (const char* n : {"a.csv", "B.CSV", "c.txt"}) std::ofstream(root / n) << "x";
        std::ofstream(root / "sub" / "d.csv") << "x";
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    std::filesystem::path root;
};

TEST_F(TrioTest, FolderSetsFilesClickSetsNameJoinUsesTheBox) {
    Win w;
    w.File1.setPattern("*.csv");
    w.Text7.setText("typed.csv");
    w.Dir1.setPath(root.string());
    EXPECT_EQ(w.File1.path(), root.string());
    ASSERT_EQ(w.File1.listCount(), 2);  // case-insensitive, folders and .txt left out
    EXPECT_EQ(w.Text7.text(), "typed.csv");
    w.File1.setListIndex(w.File1.find("B.CSV"));
    EXPECT_EQ(w.Text7.text(), "B.CSV");
    w.Text7.setText("c.txt");
    EXPECT_EQ(w.trio.path(), root.string() + "/c.txt");
    w.Dir1.setPath((root / "sub").string());
    EXPECT_EQ(w.File1.listCount(), 1);
    // A file written later is not listed until the list looks again.
    std::ofstream(root / "sub" / "e.csv") << "x";
    EXPECT_EQ(w.File1.listCount(), 1);
}

TEST_F(TrioTest, AnUpdateShowsNewAndGoneFilesAndKeepsTheChosenOne) {
    Win w;
    w.File1.setPattern("*.csv");
    w.Dir1.setPath(root.string());
    w.File1.setListIndex(w.File1.find("a.csv"));
    int clicks = 0;
    w.File1.Click = [&] { ++clicks; };
    // The folder unchanged: the list and its choice stay as they are.
    w.File1.update();
    EXPECT_EQ(w.File1.listCount(), 2);
    EXPECT_EQ(w.File1.fileName(), "a.csv");
    // Files that come and go move the folder's modification time.
    std::ofstream(root / "0first.csv") << "x";
    std::filesystem::remove(root / "B.CSV");
    std::ofstream(root / "skip.txt") << "x";
    w.File1.update();
    ASSERT_EQ(w.File1.listCount(), 2);
    EXPECT_EQ(w.File1.list(0), "0first.csv");
    EXPECT_EQ(w.File1.fileName(), "a.csv");
    EXPECT_EQ(clicks, 0);
    // The chosen file gone: nothing is chosen.
    std::filesystem::remove(root / "a.csv");
    w.File1.update(true);
    EXPECT_EQ(w.File1.listCount(), 1);
    EXPECT_EQ(w.File1.fileName(), "");
}

TEST_F(TrioTest, AnUpdateLooksAgainAtAFolderWhoseTimeCannotBeTrusted) {
    Win w;
    w.File1.setPattern("*.csv");
    w.Dir1.setPath(root.string());
    ASSERT_EQ(w.File1.listCount(), 2);
    // A file copied in during the same tick of a coarse file clock leaves the
    // folder's time where the list saw it.
    const auto seen = std::filesystem::last_write_time(root);
    std::ofstream(root / "copied.csv") << "x";
    std::filesystem::last_write_time(root, seen);
    w.File1.update();
    EXPECT_GE(w.File1.find("copied.csv"), 0);
    // A folder whose time lies well before the read is not read again while
    // its time stays.
    std::filesystem::last_write_time(root, seen - std::chrono::seconds(60));
    w.File1.update(true);
    std::ofstream(root / "later.csv") << "x";
    std::filesystem::last_write_time(root, seen - std::chrono::seconds(60));
    w.File1.update();
    EXPECT_LT(w.File1.find("later.csv"), 0);
    // Nor does the time of a share's folder always move for a file written
    // from elsewhere: a read two seconds old is made again.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    w.File1.update();
    EXPECT_GE(w.File1.find("later.csv"), 0);
}

TEST(Pickers, ANewFileDropsTheChoicesItLacks) {
    struct Case {
        const char* name;
        std::vector<std::string> second;  // the names of the file read next
        std::string typed;                // typed over the picked name, if any
        std::string left;                 // the box after the second read
    };
    const Case cases[] = {
        {"name still there", {"b", "a"}, "", "a"},
        {"name gone", {"b", "c"}, "", ""},
        {"typed over by the user", {"b"}, "3.5", "3.5"},
        {"nothing read next", {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Win w;
        for (const char* n : {"a", "b"}) w.List1.addItem(n);
        w.List1.setListIndex(0);
        PickToText(w.List1, w.Text1);
        w.Text2.setText("a");  // never picked: not a choice of the list
        if (!c.typed.empty()) w.Text1.setText(c.typed);
        w.List1.clear();
        for (const std::string& n : c.second) w.List1.addItem(n);
        DropStaleChoices(w.List1);
        EXPECT_EQ(w.Text1.text(), c.left);
        EXPECT_EQ(w.Text2.text(), "a");
    }
}

TEST_F(TrioTest, ADriveChangeMovesFolderAndFilesButNotTheNameBox) {
    Win w;
    w.File1.setPattern("*.csv");
    w.Text7.setText("out.csv");
    int dirChanges = 0;
    w.Dir1.Change = [&] {
        ++dirChanges;
        w.trio.Dir_Change();
    };
    // A drive that does not hold the current folder opens at its root.
    w.Drive1.setDrive(root.string());
    EXPECT_EQ(w.Dir1.path(), root.string());
    EXPECT_EQ(w.File1.path(), root.string());
    EXPECT_EQ(w.File1.listCount(), 2);
    EXPECT_EQ(dirChanges, 1);
    EXPECT_EQ(w.Text7.text(), "out.csv");
    // An empty name box gives the folder with a separator at its end.
    w.Text7.setText("");
    EXPECT_EQ(w.trio.path(), root.string() + "/");
}

TEST_F(TrioTest, AnUnreadableFolderLeavesTheListsUsable) {
    Win w;
    w.Dir1.setPath((root / "missing").string());
    EXPECT_EQ(w.File1.listCount(), 0);
    w.Dir1.setPath(root.string());
    EXPECT_EQ(w.File1.listCount(), 3);  // "*.*": a.csv, B.CSV, c.txt
}

TEST(Random, ValuesAreInTheUnitIntervalAndRepeatableWhenSeeded) {
    SeedRandom(42);
    std::vector<float> a;
    for (int i = 0; i < 1000; ++i) {
        float r = Rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        a.push_back(r);
    }
    SeedRandom(42);
    Randomize();  // a fixed seed ignores the clock
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Rnd(), a[static_cast<std::size_t>(i)]);
    SeedRandom(0, false);
}

// The busy button comes back with its idle caption however the scope ends,
// unless the run keeps it busy (what it opened is still open).
TEST(RunButtonScope, GivesTheButtonBackUnlessKept) {
    Form form("BusyForm");
    CommandButton button(&form, "Command1");
    button.setCaption("実行");
    {
        RunButtonScope busy(button, "実行中");
        EXPECT_EQ(button.caption(), "実行中");
        EXPECT_FALSE(button.enabled());
    }
    EXPECT_EQ(button.caption(), "実行");
    EXPECT_TRUE(button.enabled());
    try {
        RunButtonScope busy(button, "読込中", "ファイル読込");
        throw std::runtime_error("stopped");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(button.caption(), "ファイル読込");
    EXPECT_TRUE(button.enabled());
    {
        RunButtonScope busy(button, "読込中");
        busy.keep();
    }
    EXPECT_EQ(button.caption(), "読込中");
    EXPECT_FALSE(button.enabled());
}

}  // namespace
}  // namespace tv
