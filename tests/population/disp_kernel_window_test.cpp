#include "population/disp_kernel_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/random.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::Crlf;

const std::string kHeader = "散布カーネル(最尤法)  ";

class DispKernelWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteSjis("traps.csv", Crlf({"vector", "seed traps", "seeds,d1,type$,name$,NodeNum,x1,y1",
                                     "14,2,point,t1,1,0,0", "9,5,point,t2,1,1,0", "8,8,point,t3,1,2,0",
                                     "5,12,point,t4,1,3,0", "4,15,point,t5,1,4,0", "0,45,point,t6,1,5,0"}));
        Open();
        SeedRandom(3);
    }
    // Opens the window in a fresh application, reads the traps and picks the
    // count and the distance.
    void Open() {
        App::instance().reset();
        App::instance().setMessageService(&messages);
        App::instance().registerForm<DispKernel>("DispKernel");
        w = Show<DispKernel>("DispKernel");
        ASSERT_NE(w, nullptr);
        Act(w, [&] { w->Text11.setText("traps.csv"); });
        Press(w->Command1);
        Act(w, [&] {
            w->List1.setListIndex(w->List1.find("seeds"));
            w->Command6.press();
            w->List1.setListIndex(w->List1.find("d1"));
            w->Command8.press();
        });
    }
    void TearDown() override {
        SeedRandom(3, false);
        WindowTest::TearDown();
    }
    // A bootstrap of `repetitions`.
    void Bootstrap(const std::string& repetitions) {
        Act(w, [&] {
            w->block.Option1.setValue(true);
            w->block.Text3.setText(repetitions);
        });
    }
    DispKernel* w = nullptr;
};

// The log shows the run as it goes: emptied of the earlier run before the
// first fit, a row per repetition as soon as it is fitted, and the
// repetition in work in the progress label.
TEST_F(DispKernelWindowTest, TheLogFollowsTheRun) {
    Press(w->Command4);
    ASSERT_EQ(w->List3.listCount(), 11);
    Bootstrap("3");
    struct Seen {
        std::string label;
        int rows;
        std::string first;
    };
    std::vector<Seen> seen;
    App::instance().setYieldHook([&] {
        const std::string label = w->Label11.caption();
        if (!label.ends_with("初期値 1")) return;
        if (!seen.empty() && seen.back().label == label) return;
        seen.push_back({label, w->List3.listCount(), w->List3.list(0)});
    });
    Press(w->Command4);
    App::instance().setYieldHook({});
    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(seen[r].label, "繰返： " + std::to_string(r + 1) + " / 3  初期値 1");
        EXPECT_EQ(seen[r].rows, 8 + static_cast<int>(r));
        EXPECT_EQ(seen[r].first, kHeader);
    }
    EXPECT_EQ(w->List3.listCount(), 13);
    EXPECT_EQ(w->List3.list(11), "終了");
    EXPECT_EQ(w->Label11.caption(), "終 了");
}

// Closing the window during a run, by its "終了" or by the title-bar close,
// stops the run within the start in work (the repetition in work is
// dropped); the window then goes.
TEST_F(DispKernelWindowTest, ClosingStopsTheRunWithinTheStartInWork) {
    for (bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar ? "title bar" : "終了");
        if (titleBar) Open();
        Bootstrap("4");
        int most = 0, started = 0;
        std::string last;
        bool closed = false;
        App::instance().setYieldHook([&] {
            DispKernel* open = App::instance().find<DispKernel>("DispKernel");
            if (!open) return;
            most = std::max(most, open->List3.listCount());
            const std::string label = open->Label11.caption();
            if (label != last && label.ends_with("初期値 1")) ++started;
            last = label;
            // Closed while the second repetition is fitted.
            if (closed || started != 2) return;
            closed = true;
            Act(open, [&] {
                if (titleBar) App::instance().close(*open);
                else open->Command5.press();
            });
        });
        Press(w->Command4);
        App::instance().setYieldHook({});
        EXPECT_TRUE(closed);
        EXPECT_EQ(App::instance().find("DispKernel"), nullptr);
        // No repetition started after the close; the log showed the header
        // and the first row, not a row of the repetition in work.
        EXPECT_EQ(started, 2);
        EXPECT_EQ(most, 9);
        EXPECT_TRUE(Shown().empty());
        w = nullptr;
    }
}

}  // namespace
}  // namespace tv
