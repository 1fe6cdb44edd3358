// The fixture of every test that drives windows: it runs in its own empty
// folder (the windows write their work files and logs in the current
// folder), starts from a reset application whose message boxes are recorded
// (FileTest::Shown), and resets the application again at the end, yield hook
// and windows included.
//
//   class MyWindowTest : public testing::WindowTest {
//       void SetUp() override {
//           WindowTest::SetUp();
//           App::instance().registerForm<MyWindow>("MyWindow");
//           w = Show<MyWindow>("MyWindow");
//       }
//       MyWindow* w = nullptr;
//   };
//   TEST_F(MyWindowTest, ...) { Act(w, [&] { w->Text7.setText("a.csv"); }); Press(w->Command1); ... }
#pragma once

#include <functional>
#include <string>

#include "platform/app.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "tests/core/file_fixture.h"

namespace tv::testing {

class WindowTest : public FileTest {
protected:
    void SetUp() override {
        FileTest::SetUp();
        App::instance().reset();
        App::instance().setMessageService(&messages);
    }
    void TearDown() override {
        App::instance().reset();
        FileTest::TearDown();
    }
    // Runs fn as an outside event for window f (null: for none), as the
    // desktop program and the driver do.
    static void Act(Form* f, const std::function<void()>& fn) { App::instance().dispatch(f, fn); }
    // A press of the button as an outside event of its window.
    static void Press(CommandButton& b) {
        Act(&b.form(), [&b] { b.press(); });
    }
    // Shows the window class (registered before) and gives the window.
    template <typename W = Form>
    static W* Show(const std::string& className) {
        Act(nullptr, [&] { App::instance().show(className); });
        return dynamic_cast<W*>(App::instance().find(className));
    }
};

}  // namespace tv::testing
