/*
 * Checks how the application object runs windows: registering and showing forms, loading a form
 * afresh after unload, cancelling an unload, refusing a second run while one yields, ending the
 * program, and turning handler exceptions and message boxes into calls on the message service.
 * Each test's SetUp registers both form types and shows Main, so Tool is always the second window.
 * Actions go through act, and a yield hook set on the application injects presses while a run sits
 * in DoEvents. The global log records load, unload and run steps in order, which the tests compare
 * whole.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/app.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "tests/support/window_test.h"

namespace tv {
namespace {

// Shared by every ToolForm; SetUp clears it so each test sees only its own entries.
std::vector<std::string> g_log;

class ToolForm : public Form {
public:
    ToolForm() : Form("Tool") {
        Command1.Click = [this] { Command1_Click(); };
        Command5.Click = [this] { unload(); };
    }
    void Form_Load() override {
        g_log.push_back("load");
        // A freshly loaded window always shows "default", which tells a reload apart from a window
        // that was brought forward.
        Text1.setText("default");
    }
    void Form_Unload(int& cancel) override {
        g_log.push_back("unload");
        // Setting cancel to 1 keeps the window open; UnloadCanBeCancelled relies on this.
        cancel = keepOpen ? 1 : 0;
    }
    // A run that yields once per record.
    void Command1_Click() {
        // Returns an empty guard while another run holds it; the guard is released when run leaves
        // scope, as the last press in ASecondRunPressedDuringARunDoesNotStart shows.
        auto run = beginRun();
        if (!run) {
            g_log.push_back("second run refused");
            return;
        }
        g_log.push_back("run start");
        // Each DoEvents call is a yield at which the test's yield hook can act.
        for (int i = 0; i < 3; ++i) DoEvents();
        g_log.push_back("run end");
    }
    TV_CONTROLS(TextBox, Text1)
    TV_CONTROLS(CommandButton, Command1, Command5)
    bool keepOpen = false;
};

class MainForm : public Form {
public:
    MainForm() : Form("Main") {}
    TV_CONTROLS(CommandButton, Command1)
};

class AppTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_log.clear();
        App::instance().registerForm<ToolForm>("Tool");
        App::instance().registerForm<MainForm>("Main");
        // Main has no Form_Load override, so showing it leaves the log empty.
        Show("Main");
    }
    // The form argument is the window the action is aimed at; nullptr aims at none.
    void act(Form* f, const std::function<void()>& fn) { Act(f, fn); }
};

TEST_F(AppTest, ShowingAnOpenWindowBringsTheSameWindowForward) {
    App& app = App::instance();
    act(nullptr, [&] { app.show("Tool"); });
    auto* tool = app.find<ToolForm>("Tool");
    ASSERT_NE(tool, nullptr);
    act(tool, [&] { tool->Text1.setText("edited"); });
    act(nullptr, [&] { app.show("Tool"); });
    EXPECT_EQ(app.find<ToolForm>("Tool"), tool);
    EXPECT_EQ(tool->Text1.text(), "edited");
    EXPECT_EQ(g_log, (std::vector<std::string>{"load"}));
    // Main and Tool; the second show opened no new window.
    EXPECT_EQ(app.openForms().size(), 2u);
}

TEST_F(AppTest, AfterUnloadTheNextShowLoadsAfresh) {
    App& app = App::instance();
    act(nullptr, [&] { app.show("Tool"); });
    auto* tool = app.find<ToolForm>("Tool");
    act(tool, [&] { tool->Text1.setText("edited"); });
    act(tool, [&] { tool->Command5.Click(); });
    EXPECT_EQ(app.find("Tool"), nullptr);
    act(nullptr, [&] { app.show("Tool"); });
    EXPECT_EQ(app.find<ToolForm>("Tool")->Text1.text(), "default");
    EXPECT_EQ(g_log, (std::vector<std::string>{"load", "unload", "load"}));
}

TEST_F(AppTest, UnloadCanBeCancelled) {
    App& app = App::instance();
    act(nullptr, [&] { app.show("Tool"); });
    auto* tool = app.find<ToolForm>("Tool");
    tool->keepOpen = true;
    act(tool, [&] { app.close(*tool); });
    EXPECT_EQ(app.find("Tool"), tool);
}

TEST_F(AppTest, ClosingAWindowWhileItsRunYieldsTakesEffectWhenTheRunReturns) {
    App& app = App::instance();
    act(nullptr, [&] { app.show("Tool"); });
    auto* tool = app.find<ToolForm>("Tool");
    bool closed = false;
    // The flag limits the hook to the first yield; while the run is still going, the closed window
    // stays findable.
    app.setYieldHook([&] {
        if (closed) return;
        closed = true;
        // The user presses the window's end button while the run yields.
        act(tool, [&] { tool->Command5.Click(); });
        EXPECT_EQ(app.find("Tool"), tool);
    });
    act(tool, [&] { tool->Command1.Click(); });
    EXPECT_EQ(app.find("Tool"), nullptr);
    // Unload comes after "run end": the close waits for the run to return.
    EXPECT_EQ(g_log, (std::vector<std::string>{"load", "run start", "run end", "unload"}));
}

TEST_F(AppTest, ASecondRunPressedDuringARunDoesNotStart) {
    App& app = App::instance();
    act(nullptr, [&] { app.show("Tool"); });
    auto* tool = app.find<ToolForm>("Tool");
    int presses = 0;
    app.setYieldHook([&] {
        // Only the first yield presses Run again, so exactly one refusal is logged.
        if (presses++ == 0) act(tool, [&] { tool->Command1.Click(); });
    });
    act(tool, [&] { tool->Command1.Click(); });
    EXPECT_EQ(g_log, (std::vector<std::string>{"load", "run start", "second run refused", "run end"}));
    // The guard is released afterwards.
    app.setYieldHook(nullptr);
    act(tool, [&] { tool->Command1.Click(); });
    EXPECT_EQ(g_log.back(), "run end");
}

TEST_F(AppTest, EndWhileAHandlerYieldsUnwindsItAndClosesEverything) {
    App& app = App::instance();
    act(nullptr, [&] { app.show("Tool"); });
    auto* tool = app.find<ToolForm>("Tool");
    // Ending at the first yield unwinds the run, so neither "run end" nor "unload" is logged.
    app.setYieldHook([&] { act(app.find("Main"), [&] { app.end(); }); });
    act(tool, [&] { tool->Command1.Click(); });
    EXPECT_TRUE(app.ended());
    EXPECT_TRUE(app.openForms().empty());
    // Unwound at the first yield; no close handling ran.
    EXPECT_EQ(g_log, (std::vector<std::string>{"load", "run start"}));
}

TEST_F(AppTest, TheProgramEndsWhenTheLastWindowCloses) {
    App& app = App::instance();
    act(nullptr, [&] { app.show("Tool"); });
    // Closing Main alone leaves Tool open, so the program keeps running.
    act(app.find("Main"), [&] { app.close(*app.find("Main")); });
    EXPECT_FALSE(app.ended());
    auto* tool = app.find<ToolForm>("Tool");
    act(tool, [&] { app.close(*tool); });
    EXPECT_TRUE(app.ended());
}

TEST_F(AppTest, AnExceptionInAHandlerBecomesAMessage) {
    act(nullptr, [] { throw std::runtime_error("boom"); });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_NE(messages.shown[0].find("boom"), std::string::npos);
    EXPECT_FALSE(App::instance().ended());
}

TEST_F(AppTest, MessageBoxesGoThroughTheService) {
    WarningBox("ファイルがありません");
    // The queued false answers only the first question; the next one, with nothing queued, returns
    // true.
    messages.queueAnswer(false);
    EXPECT_FALSE(QuestionBox("消去しますか"));
    EXPECT_TRUE(QuestionBox("もう一度"));
    EXPECT_EQ(messages.shown, (std::vector<std::string>{"Tovelari: ファイルがありません", "Tovelari: 消去しますか",
                                                        "Tovelari: もう一度"}));
}

}  // namespace
}  // namespace tv
