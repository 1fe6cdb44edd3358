// Closing a window while its run is in progress, as a user does it on the
// desktop: a real mouse press and release on its "終了" (each taken in a
// different pass of the run's yields) or the title-bar close. The first
// close is taken: the run stops, nothing is written, and the window goes.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <sstream>

#include "gui/tests/desktop_fixture.h"
#include "population/disp_kernel_window.h"
#include "population/erad_sim.h"

namespace tv {
namespace {

class RunCloseTest : public testing::DesktopTest {
protected:
    // Closes the open window `cls` during its run, 300 ms after the run
    // started: a press on its "終了" and the release in a later pass, or the
    // title-bar close; notes the texts `progress` shows once the close was
    // taken.
    void CloseDuringTheRun(const std::string& cls, CommandButton& run, CommandButton& end, bool titleBar) {
        QWidget* window = ShownWindow(cls);
        ASSERT_NE(window, nullptr);
        QPushButton* endButton = Widget<QPushButton>(end);
        ASSERT_NE(endButton, nullptr);
        if (titleBar) {
            QTimer::singleShot(300, window, [window] { window->close(); });
        } else {
            QTimer::singleShot(300, endButton, [endButton] { QTest::mousePress(endButton, Qt::LeftButton); });
            QTimer::singleShot(400, endButton, [endButton] { QTest::mouseRelease(endButton, Qt::LeftButton); });
        }
        // The texts of `progress` shown once the close was taken.
        Form* form = App::instance().find(cls);
        textsAfterClose.clear();
        App::instance().setYieldHook([this, form, cls] {
            if (App::instance().find(cls) == form && form->unloadPending && progress &&
                (textsAfterClose.empty() || textsAfterClose.back() != progress->caption()))
                textsAfterClose.push_back(progress->caption());
            mirror->yield()();
        });
        Click(run);
        App::instance().setYieldHook([this] { mirror->yield()(); });
        Settle();
    }
    Label* progress = nullptr;
    std::vector<std::string> textsAfterClose;
};

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(RunCloseTest, EradSimsSearchStopsAtTheFirstCloseAndWritesNothing) {
    std::ofstream f("habitat.csv", std::ios::binary);
    f << "vector\r\nponds\r\ninit,type$,name$,NodeNum,x1,y1\r\n";
    for (int i = 0; i < 12; ++i)
        f << "1,point,p" << i << ",1," << 100 * i << ",0\r\n0,point,q" << i << ",1," << 100 * i << ".3,0\r\n";
    f.close();
    const std::string before = ReadAll("habitat.csv");
    Open("Form1");
    for (bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar ? "title bar" : "終了");
        auto* w = Open<EradSim>("EradSim");
        ASSERT_NE(w, nullptr);
        Type("EradSim", "Text11", "habitat.csv");
        Click(w->Command1);
        ActAndSettle(w, [&] {
            w->List1.setListIndex(w->List1.find("init"));
            w->Command2.press();
            w->Text1.setText("-1000");
            w->Text2.setText("500");
            w->Text10.setText("5");
            w->Text12.setText("10");
            w->Text5.setText("400");
        });
        progress = &w->Label17;
        CloseDuringTheRun("EradSim", w->Command4, w->Command5, titleBar);
        EXPECT_EQ(App::instance().find("EradSim"), nullptr);
        EXPECT_TRUE(ReadAll("habitat.csv") == before) << "the habitat file was written";
        EXPECT_TRUE(messages.shown.empty());
        // The search showed no further percentage.
        EXPECT_LE(textsAfterClose.size(), 1u);
    }
}

// DispKernel stops within the start in work: the first close is taken and
// no further start begins.
TEST_F(RunCloseTest, DispKernelTakesTheFirstClose) {
    std::ofstream f("traps.csv", std::ios::binary);
    f << "vector\r\ntraps\r\nseeds,d1,d2,type$,name$,NodeNum,x1,y1\r\n";
    for (int i = 0; i < 300; ++i)
        f << (i * 7) % 13 << "," << 1 + i % 17 << "," << 3 + (i * 5) % 23 << ",point,t" << i << ",1," << i << ",0\r\n";
    f.close();
    Open("Form1");
    for (bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar ? "title bar" : "終了");
        auto* w = Open<DispKernel>("DispKernel");
        ASSERT_NE(w, nullptr);
        Type("DispKernel", "Text11", "traps.csv");
        Click(w->Command1);
        ActAndSettle(w, [&] {
            w->List1.setListIndex(w->List1.find("seeds"));
            w->Command6.press();
            w->List1.setListIndex(w->List1.find("d1"));
            w->Command8.press();
            w->List1.setListIndex(w->List1.find("d2"));
            w->Command8.press();
            w->block.Option1.setValue(true);
            w->block.Text3.setText("200");
        });
        progress = &w->Label11;
        CloseDuringTheRun("DispKernel", w->Command4, w->Command5, titleBar);
        EXPECT_EQ(App::instance().find("DispKernel"), nullptr);
        EXPECT_TRUE(messages.shown.empty());
        // No start began once the close was taken.
        EXPECT_LE(textsAfterClose.size(), 1u);
    }
}

}  // namespace
}  // namespace tv
