/*
 * Tests how the keyboard focus moves. A move raises LostFocus on the old control, then tells the
 * new control's observer, then raises GotFocus, and all of these go in order into one shared log.
 * Some controls refuse the focus and log nothing: disabled or hidden ones, ones inside a disabled
 * or hidden frame, and kinds that never take it. Further cases cover windows that are only loaded,
 * unloads that clear the focus, and LostFocus handlers that take the focus back or unload the
 * target's window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "tests/support/window_test.h"
#include "platform/serial.h"

namespace tv {
namespace {

// Every handler and the watcher write here, so the expected lists show the order of all focus
// events; SetUp clears it before each test.
std::vector<std::string> g_events;

// Records which controls their viewer was told to give the keyboard focus.
class FocusWatcher : public ControlObserver {
public:
    // Called for any property change; only Prop::Focus is logged, as "view" plus the control's
    // name, and the int argument is ignored.
    void changed(Control& c, Prop what, int) override {
        if (what == Prop::Focus) g_events.push_back("view " + c.name());
    }
};

class FocusForm : public Form {
public:
    // The three boxes log their own names and share one watcher, which is declared before the
    // controls and so is destroyed after them.
    FocusForm() : Form("Focus") {
        for (TextBox* t : {&Text1, &Text2, &Text3}) {
            t->GotFocus = [t] { g_events.push_back("got " + t->name()); };
            t->LostFocus = [t] { g_events.push_back("lost " + t->name()); };
            t->setObserver(&watcher);
        }
        Command1.Click = [this] { Text2.setFocus(); };
    }
    FocusWatcher watcher;
    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS(Label, Label1)
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(Line, Line1)
    TV_CONTROLS(Timer, Timer1)
    TV_CONTROLS(SerialPort, Serial1)
    TV_CONTROLS_IN(Frame1, TextBox, Text3)
};

class FocusMainForm : public Form {
public:
    FocusMainForm() : Form("Main") {}
    TV_CONTROLS(TextBox, Text1)
};

class FocusTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        g_events.clear();
        App::instance().registerForm<FocusForm>("Focus");
        App::instance().registerForm<FocusMainForm>("Main");
        Show("Main");
        f = Show<FocusForm>("Focus");
        ASSERT_NE(f, nullptr);
    }
    void act(Form* form, const std::function<void()>& fn) { Act(form, fn); }
    FocusForm* f = nullptr;
};

TEST_F(FocusTest, MovesRaiseLostFocusThenGotFocusAndTellTheViewer) {
    App& app = App::instance();
    EXPECT_EQ(app.focused(), nullptr);
    act(f, [&] { EXPECT_TRUE(f->Text1.setFocus()); });
    // Window code moving the focus from a handler goes the same way.
    act(f, [&] { f->Command1.Click(); });
    EXPECT_EQ(app.focused(), &f->Text2);
    // A move logs LostFocus on the old box before the viewer hears of the new one and before its
    // GotFocus; the first move, from nothing, logs no LostFocus.
    EXPECT_EQ(g_events, (std::vector<std::string>{"view Text1", "got Text1", "lost Text1", "view Text2", "got Text2"}));

    // Focusing the control that has the focus raises nothing.
    g_events.clear();
    act(f, [&] { EXPECT_TRUE(f->Text2.setFocus()); });
    act(f, [&] { f->Command1.Click(); });
    EXPECT_TRUE(g_events.empty());
}

TEST_F(FocusTest, AControlThatCannotTakeTheFocusRefusesIt) {
    struct Case {
        const char* name;
        std::function<Control&(FocusForm&)> prepare;
    };
    // The first four cases change a control or its frame so it cannot take the focus; the rest are
    // kinds that never take it.
    const Case cases[] = {
        {"disabled",
         [](FocusForm& w) -> Control& {
             w.Text2.setEnabled(false);
             return w.Text2;
         }},
        {"hidden",
         [](FocusForm& w) -> Control& {
             w.Text2.setVisible(false);
             return w.Text2;
         }},
        {"in a disabled frame",
         [](FocusForm& w) -> Control& {
             w.Frame1.setEnabled(false);
             return w.Text3;
         }},
        {"in a hidden frame",
         [](FocusForm& w) -> Control& {
             w.Frame1.setVisible(false);
             return w.Text3;
         }},
        {"label", [](FocusForm& w) -> Control& { return w.Label1; }},
        {"frame", [](FocusForm& w) -> Control& { return w.Frame1; }},
        {"line", [](FocusForm& w) -> Control& { return w.Line1; }},
        {"timer", [](FocusForm& w) -> Control& { return w.Timer1; }},
        {"serial port", [](FocusForm& w) -> Control& { return w.Serial1; }},
    };
    App& app = App::instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each iteration ends by closing the window, so one case's change to enabled or visible
        // does not carry into the next case.
        act(nullptr, [&] { app.show("Focus"); });
        auto* w = app.find<FocusForm>("Focus");
        // Text1 takes the focus first, so a refusal shows up as the focus staying there and
        // nothing being logged.
        act(w, [&] { w->Text1.setFocus(); });
        g_events.clear();
        Control& target = c.prepare(*w);
        act(w, [&] { EXPECT_FALSE(target.setFocus()); });
        EXPECT_EQ(app.focused(), &w->Text1);
        EXPECT_TRUE(g_events.empty());
        act(w, [&] { app.close(*w); });
    }
}

TEST_F(FocusTest, AWindowThatIsOnlyLoadedGivesNoFocus) {
    App& app = App::instance();
    act(f, [&] { app.close(*f); });
    FocusForm* hidden = nullptr;
    // load leaves the window unshown, so its controls must refuse the focus.
    act(nullptr, [&] { hidden = static_cast<FocusForm*>(app.load("Focus")); });
    ASSERT_NE(hidden, nullptr);
    act(hidden, [&] { EXPECT_FALSE(hidden->Text1.setFocus()); });
    EXPECT_EQ(app.focused(), nullptr);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(FocusTest, TheFocusIsForgottenWhenItsWindowUnloads) {
    App& app = App::instance();
    auto* main = app.find<FocusMainForm>("Main");
    act(main, [&] { main->Text1.setFocus(); });
    act(f, [&] { f->Text2.setFocus(); });
    EXPECT_EQ(app.focused(), &f->Text2);
    act(f, [&] { app.close(*f); });
    // Closing the window that holds the focus leaves no control focused; the focus does not fall
    // back to Main.Text1.
    EXPECT_EQ(app.focused(), nullptr);

    // The window built afresh never had the focus: its first move raises no
    // LostFocus, whatever memory it reuses.
    g_events.clear();
    act(nullptr, [&] { app.show("Focus"); });
    f = app.find<FocusForm>("Focus");
    act(f, [&] { f->Text2.setFocus(); });
    EXPECT_EQ(g_events, (std::vector<std::string>{"view Text2", "got Text2"}));

    // Another window's unload leaves the focus where it is.
    app.registerForm<FocusMainForm>("Other");
    act(nullptr, [&] { app.show("Other"); });
    // Closing a window that never held the focus must not clear it.
    act(app.find("Other"), [&] { app.close(*app.find("Other")); });
    EXPECT_EQ(app.focused(), &f->Text2);

    app.reset();
    EXPECT_EQ(app.focused(), nullptr);
}

TEST_F(FocusTest, LostFocusHandlerMayKeepTheFocusOrCloseTheNewControlsWindow) {
    App& app = App::instance();
    act(f, [&] { f->Text1.setFocus(); });
    g_events.clear();
    // A check that sends the user back to the box.
    f->Text1.LostFocus = [this] {
        g_events.push_back("lost Text1");
        f->Text1.setFocus();
    };
    // The handler's setFocus on Text1 wins: the move to Text2 reports false, and Text2 raises no
    // GotFocus.
    act(f, [&] { EXPECT_FALSE(f->Text2.setFocus()); });
    EXPECT_EQ(app.focused(), &f->Text1);
    EXPECT_EQ(g_events, (std::vector<std::string>{"lost Text1", "view Text1", "got Text1"}));

    // The handler closes the window of the control about to take the focus.
    g_events.clear();
    f->Text1.LostFocus = [this] {
        g_events.push_back("lost Text1");
        f->unload();
    };
    auto* main = app.find<FocusMainForm>("Main");
    // The call is made from Main because the Focus window is unloaded during it; the move fails
    // and nothing is focused afterwards.
    act(main, [&] { EXPECT_FALSE(f->Text2.setFocus()); });
    EXPECT_EQ(app.find("Focus"), nullptr);
    EXPECT_EQ(app.focused(), nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"lost Text1"}));
}

}  // namespace
}  // namespace tv
