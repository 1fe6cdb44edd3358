#include "population/erad_sim.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/read_file.h"
#include "population/erad_run.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

using testing::Crlf;

// Eight ponds far apart, each its own population, with an empty pond beside
// each: the search goes through 2^8 patterns.
std::string EightPonds() {
    std::vector<std::string> lines = {"vector", "eight ponds", "init,type$,name$,NodeNum,x1,y1"};
    for (int i = 0; i < 8; ++i) {
        const std::string x = std::to_string(100 * i);
        lines.push_back("1,point,p" + std::to_string(i) + ",1," + x + ",0");
        lines.push_back("0,point,q" + std::to_string(i) + ",1," + x + ".3,0");
    }
    return Crlf(lines);
}

class EradSimWindowTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteSjis("habitat.csv", EightPonds());
    }
    // Opens the window in a fresh application, reads the ponds and fills the
    // boxes of a run.
    void Open() {
        App::instance().reset();
        App::instance().setMessageService(&messages);
        App::instance().registerForm<EradSim>("EradSim");
        w = Show<EradSim>("EradSim");
        ASSERT_NE(w, nullptr);
        Act(w, [&] { w->Text11.setText("habitat.csv"); });
        Press(w->Command1);
        Act(w, [&] {
            w->List1.setListIndex(w->List1.find("init"));
            w->Command2.press();
            w->Text1.setText("-1000");
            w->Text2.setText("500");
            w->Text10.setText("5");
            w->Text12.setText("3");
            w->Text5.setText("20");
        });
    }
    EradSim* w = nullptr;
};

// Closing the window during the search, by its "終了" or by the title-bar
// close, stops the search at once and writes nothing into the habitat file.
TEST_F(EradSimWindowTest, ClosingDuringTheSearchStopsItAndWritesNothing) {
    const std::string before = ReadRaw("habitat.csv");
    for (bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar ? "title bar" : "終了");
        Open();
        bool closed = false;
        int searchTextsAfterClose = 0;
        std::string last;
        App::instance().setYieldHook([&] {
            EradSim* open = App::instance().find<EradSim>("EradSim");
            if (!open) return;
            const std::string label = open->Label17.caption();
            const bool search = label.starts_with("探索");
            if (closed && search && label != last) ++searchTextsAfterClose;
            last = label;
            if (closed || label != "探索 20%") return;
            closed = true;
            Act(open, [&] {
                if (titleBar) App::instance().close(*open);
                else open->Command5.press();
            });
        });
        Press(w->Command4);
        App::instance().setYieldHook({});
        EXPECT_TRUE(closed);
        EXPECT_EQ(App::instance().find("EradSim"), nullptr);
        // The search showed no further percentage; the file is as it was.
        EXPECT_EQ(searchTextsAfterClose, 0);
        EXPECT_TRUE(ReadRaw("habitat.csv") == before) << "the habitat file was written";
        EXPECT_TRUE(Shown().empty());
        w = nullptr;
    }
}

// A read keeps the initial-state variable when the file read has it and
// empties it otherwise; a run with an empty box says which box to fill and
// leaves the label empty.
TEST_F(EradSimWindowTest, AReadKeepsTheInitialVariableAndAnEmptyBoxIsTold) {
    Open();
    Press(w->Command1);
    EXPECT_EQ(w->Text4.text(), "init");
    WriteSjis("other.csv", Crlf({"vector", "other", "occ,type$,name$,NodeNum,x1,y1", "1,point,a,1,0,0"}));
    Act(w, [&] { w->Text11.setText("other.csv"); });
    Press(w->Command1);
    EXPECT_EQ(w->Text4.text(), "");
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* message;
    };
    const Case cases[] = {
        {"initial", [] {}, kEmptyInitialMessage},
        {"a",
         [&] {
             w->Text4.setText("occ");
             w->Text1.setText("");
         },
         kEmptyParameterMessageA},
        {"b",
         [&] {
             w->Text1.setText("-1000");
             w->Text2.setText("");
         },
         kEmptyParameterMessageB},
        {"fixed extinction",
         [&] {
             w->Text2.setText("500");
             w->Option3.setValue(true);
             w->Text8.setText("1.5");
         },
         kFixedExtinctionRangeMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        Act(w, [&] {
            c.change();
            w->Label17.setCaption("100% 終了");
        });
        Press(w->Command4);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(w->Label17.caption(), "");
        EXPECT_EQ(w->Command4.caption(), "実行");
    }
}

// A read refused while another window reads holds nothing and leaves no
// figure of the read before in its label.
TEST_F(EradSimWindowTest, AReadRefusedWhileAnotherWindowReadsShowsNoEarlierFigure) {
    Open();
    ASSERT_NE(w->Label18.caption(), "");
    {
        WorkFileReadLock other;
        ASSERT_TRUE(other.ok());
        Press(w->Command1);
    }
    EXPECT_EQ(Shown(), std::vector<std::string>{kReadBusyMessage});
    EXPECT_EQ(w->Label18.caption(), "");
    EXPECT_EQ(w->List1.listCount(), 0);
    EXPECT_FALSE(w->habitat());
}

}  // namespace
}  // namespace tv
