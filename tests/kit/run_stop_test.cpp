#include <gtest/gtest.h>

#include <string>

#include "core/vector_file.h"
#include "kit/label_feedback.h"
#include "platform/controls.h"
#include "platform/declare.h"
#include "platform/form.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

class StopForm : public Form {
public:
    StopForm() : Form("StopForm") {}
    TV_CONTROLS(Label, Label11)
};

class OtherForm : public Form {
public:
    OtherForm() : Form("OtherForm") {}
};

class RunStopTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<StopForm>("StopForm");
        App::instance().registerForm<OtherForm>("OtherForm");
        f = Show<StopForm>("StopForm");
        other = Show<OtherForm>("OtherForm");
        ASSERT_NE(f, nullptr);
        ASSERT_NE(other, nullptr);
    }
    StopForm* f = nullptr;
    OtherForm* other = nullptr;
};

// Closing a window during its run (its "終了" or the title-bar close, which
// wait for the run's handler) asks the run to stop through either Feedback
// of the window; the Feedback of another window's run goes on.
TEST_F(RunStopTest, ClosingTheWindowAsksItsRunToStop) {
    bool before = true, label = false, plain = false, others = true;
    Act(f, [&] {
        const Feedback window = WindowFeedback();
        const Feedback labelled = LabelFeedback(f->Label11);
        before = window.stopRequested() || labelled.stopRequested();
        Feedback ofOther;
        Act(other, [&] { ofOther = WindowFeedback(); });
        // The close comes in while the run yields.
        Act(f, [&] { App::instance().close(*f); });
        label = labelled.stopRequested();
        plain = window.stopRequested();
        others = ofOther.stopRequested();
    });
    EXPECT_FALSE(before);
    EXPECT_TRUE(label);
    EXPECT_TRUE(plain);
    EXPECT_FALSE(others);
    EXPECT_EQ(App::instance().find("StopForm"), nullptr);
}

// The run's write back into the file it read, when the window was closed by
// the time the copy ends, leaves the file as it was.
TEST_F(RunStopTest, ATrimmedCopyOfAClosedWindowsRunLeavesTheFile) {
    const std::string before = testing::Crlf({"vector", "pts", "a,type$,name$,NodeNum,x1,y1", "1,point,p1,1,5,105"});
    WriteRaw("v.csv", before);
    VectorData d;
    {
        WorkFileReadLock lock;
        FileReadOptions o;
        o.path = "v.csv";
        ASSERT_TRUE(ReadVectorFile(lock, d, o).ok);
    }
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        WriteRaw("v.csv", before);
        d.setVal(1, 1, closed ? "3" : "2");
        RunStatus written = RunStatus::Done();
        Act(f, [&] {
            FileContext ctx;
            ctx.progress = WindowFeedback();
            if (closed) Act(f, [&] { App::instance().close(*f); });
            written = TrimmedCopy(d, "v.csv", ctx);
        });
        EXPECT_EQ(written.ok, !closed);
        EXPECT_EQ(written.message, "");
        EXPECT_EQ(ReadRaw("v.csv") == before, closed);
        EXPECT_FALSE(Exists("temp3.tmp"));
    }
}

}  // namespace
}  // namespace tv
