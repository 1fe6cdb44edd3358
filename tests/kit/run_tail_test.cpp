#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/log_list.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

class TailForm : public Form {
public:
    TailForm() : Form("TailForm") { Command4.setCaption("実行"); }
    TV_CONTROLS(Label, Label11)
    TV_CONTROLS(CommandButton, Command4)
    TV_CONTROLS(ListBox, List3)
};

class RunTailTest : public testing::WindowTest {
protected:
    TailForm f;
};

// The log list shows the last line of what a run appended.
TEST_F(RunTailTest, TheLogShowsItsLastLine) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i) lines.push_back("line " + std::to_string(i));
    AppendLog(f.List3, lines);
    EXPECT_EQ(f.List3.topIndex(), 39);
    AppendLog(f.List3, {"end"});
    EXPECT_EQ(f.List3.topIndex(), 40);
    // Nothing appended: the list stays where the user left it.
    f.List3.setTopIndex(3);
    AppendLog(f.List3, {});
    EXPECT_EQ(f.List3.topIndex(), 3);
}

}  // namespace
}  // namespace tv
