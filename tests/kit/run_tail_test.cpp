#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/log_list.h"
#include "kit/run_write.h"
#include "kit/show_status.h"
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

// A run that stops, before or during its work, leaves the label empty: no
// " 0 %", no figure it reached and no done caption of the run before.
TEST_F(RunTailTest, AStoppedRunLeavesNoStatus) {
    struct Case {
        const char* what;
        RunStatus status;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"refused with a message", RunStatus::Stop("区間数を指定してください"), {"区間数を指定してください"}},
        {"stopped without one", RunStatus::Stop({}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        f.Label11.setCaption(kDoneShort);
        const bool done = RunWrite(f.Command4, f.Label11, [&](const Feedback& feedback) {
            EXPECT_EQ(f.Command4.caption(), "実行中");
            feedback(" 40 %");
            return c.status;
        });
        EXPECT_FALSE(done);
        EXPECT_EQ(f.Label11.caption(), "");
        EXPECT_EQ(f.Command4.caption(), "実行");
        EXPECT_TRUE(f.Command4.enabled());
        EXPECT_EQ(Shown(), c.shown);

        f.Label11.setCaption(kDoneShort);
        EXPECT_TRUE(ShowIfStopped(c.status, f.Label11));
        EXPECT_EQ(f.Label11.caption(), "");
    }
    EXPECT_TRUE(RunWrite(f.Command4, f.Label11, [](const Feedback&) { return RunStatus::Done(); }));
    EXPECT_EQ(f.Label11.caption(), kDoneShort);
    EXPECT_FALSE(ShowIfStopped(RunStatus::Done(), f.Label11));
    EXPECT_EQ(f.Label11.caption(), kDoneShort);
}

// The label of a handler that runs its steps itself: " 0 %" as it starts,
// empty when the handler leaves without ending the run (a refusal, a stop),
// the caption it ends with otherwise.
TEST_F(RunTailTest, RunLabelOfAHandler) {
    f.Label11.setCaption(kDoneShort);
    {
        RunLabel status(f.Label11);
        EXPECT_EQ(f.Label11.caption(), " 0 %");
        f.Label11.setCaption(" 40 %");
    }
    EXPECT_EQ(f.Label11.caption(), "");
    {
        RunLabel status(f.Label11);
        status.end("中断しました");
    }
    EXPECT_EQ(f.Label11.caption(), "中断しました");
    {
        RunLabel status(f.Label11);
        status.end();
    }
    EXPECT_EQ(f.Label11.caption(), kDoneShort);
}

// A press refused before its run starts: the message, and the done caption
// of the run before gone; a press refused while the window's own run goes on
// leaves that run's figure.
TEST_F(RunTailTest, ARefusalBeforeTheRunEmptiesTheLabelOfNoRunningRun) {
    f.Label11.setCaption(kDoneShort);
    RefuseRun(f.Label11, "重複数の変数名が正しくありません");
    EXPECT_EQ(f.Label11.caption(), "");
    EXPECT_EQ(Shown(), std::vector<std::string>{"重複数の変数名が正しくありません"});

    auto run = f.beginRun();
    ASSERT_TRUE(run);
    f.Label11.setCaption(" 40 %");
    RefuseRun(f.Label11, "重複数の変数名が正しくありません");
    EXPECT_EQ(f.Label11.caption(), " 40 %");
}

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
