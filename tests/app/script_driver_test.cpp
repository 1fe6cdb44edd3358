/*
 * Runs scripts through RunScript, which reads commands such as show, focus, key, click, set,
 * print, tick, serial and close from a stream. RunScript writes message boxes and printed values
 * to one stream and errors to another, and returns an exit status. Probe shows a message for each
 * event it gets, so the output records which events ran and in what order. Asker waits on a serial
 * reply with DeviceWaits, which covers what script lines do while a wait is pending. Each case of
 * the table runs in a freshly reset App and is checked on its output, its status and the start of
 * its error text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/script_driver.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/device_wait.h"
#include "platform/form.h"
#include "tests/support/window_test.h"
#include "platform/serial.h"

namespace tv {
namespace {

// A window whose events each show a message, so that the driver's output
// tells which events ran and in what order.
class Probe : public Form {
public:
    // say turns a text into a handler that shows it. The driver echoes each shown message as
    // "msgbox Tovelari: " followed by the text.
    Probe() : Form("Probe") {
        auto say = [](std::string what) { return [what] { MsgBox(what); }; };
        Text1.GotFocus = say("Text1_GotFocus");
        Text1.LostFocus = say("Text1_LostFocus");
        Text2.GotFocus = say("Text2_GotFocus");
        Text2.LostFocus = say("Text2_LostFocus");
        // KeyDown gets the key code and the shift state, such as 65 1 for Shift+A. KeyPress then
        // gets the typed character, 65 here and 97 without shift.
        Text1.KeyDown = [](int& k, int s) { MsgBox("KeyDown " + std::to_string(k) + " " + std::to_string(s)); };
        Text1.KeyPress = [](int& k) { MsgBox("KeyPress " + std::to_string(k)); };
        // Text2 swallows every key in its KeyDown.
        Text2.KeyDown = [](int& k, int) { k = 0; };
        Text2.KeyPress = [](int& k) { MsgBox("Text2 KeyPress " + std::to_string(k)); };
        Check1.Click = say("Check1_Click");
        // Shows the App clock in milliseconds. Two ticks at 250 give 250 and 500; after the
        // interval is set to 100, one more tick gives 600.
        Timer1.TimerEvent = [] { MsgBox("Timer1 at " + std::to_string(App::instance().clockMs())); };
        Command1.Click = [this] {
            std::string hex;
            char b[4];
            // Two uppercase hex digits per byte; b holds the two digits and the terminating NUL.
            for (unsigned char c : Serial1.input()) {
                std::snprintf(b, sizeof b, "%02X", c);
                hex += b;
            }
            MsgBox("bytes " + hex);
        };
        Text3.Change = say("Text3_Change");
        // Disabling Frame1 also blocks Text3 inside it. The disabled-control case expects no
        // Change or focus message from Text3 and an empty value.
        Command2.Click = [this] {
            Check1.setEnabled(false);
            Frame1.setEnabled(false);
        };
        Timer1.setInterval(250);
    }

    TV_CONTROLS(Frame, Frame1)
    TV_CONTROLS(TextBox, Text1, Text2)
    TV_CONTROLS(CheckBox, Check1)
    TV_CONTROLS(CommandButton, Command1, Command2)
    TV_CONTROLS(Timer, Timer1)
    TV_CONTROLS(SerialPort, Serial1)
    TV_CONTROLS_IN(Frame1, TextBox, Text3)
};

// A window whose button waits up to 5 s for a reply ended by "#" and then
// tells how the wait ended.
class Asker : public Form {
public:
    Asker() : Form("Asker") {
        Serial1.rThreshold = 1;
        // Appends whatever the port has received, so a reply may arrive over several serial lines,
        // such as "+45" followed by "\xDF30#".
        Serial1.OnComm = [this] { reply += Serial1.input(); };
        Command1.Click = [this] {
            Serial1.setPortOpen(true);
            reply.clear();
            // The wait ends once the reply ends in '#', or after 5000 ms on Timer1. During the
            // wait, the script reads Timer1 as 5000 and enabled, and after the wait as disabled.
            const WaitEnd end = waits.until([this] { return !reply.empty() && reply.back() == '#'; }, 5000);
            // Indexed by the WaitEnd value, so these texts follow the enum's order, with Met
            // first.
            const char* how[] = {"answered ", "time up at ", "lapsed at "};
            MsgBox(how[static_cast<int>(end)] +
                   (end == WaitEnd::Met ? reply : std::to_string(App::instance().clockMs())));
        };
    }
    TV_CONTROLS(CommandButton, Command1)
    TV_CONTROLS(SerialPort, Serial1)
    TV_CONTROLS(Timer, Timer1)
    DeviceWaits waits{Timer1, {&Serial1}};
    std::string reply;
};

// The expected output, exit status and start of the error text of one script; err is only a
// prefix, so the line number alone is pinned.
struct Case {
    const char* name;
    const char* script;
    const char* out;
    int status;
    const char* err;  // start of the message on standard error
};

const Case kCases[] = {
    {"focus moves raise LostFocus then GotFocus; focusing the focused control raises nothing",
     "show Probe\nfocus Probe.Text1\nfocus Probe.Text2\nfocus Probe.Text2\n",
     "msgbox Tovelari: Text1_GotFocus\n"
     "msgbox Tovelari: Text1_LostFocus\n"
     "msgbox Tovelari: Text2_GotFocus\n",
     0, ""},
    {"a window built afresh has no control with the focus",
     "show Probe\nfocus Probe.Text2\nclose Probe\nshow Probe\nfocus Probe.Text1\n",
     "msgbox Tovelari: Text2_GotFocus\n"
     "msgbox Tovelari: Text1_GotFocus\n",
     0, ""},
    {"a key raises KeyDown with its code, then KeyPress with the character it types",
     "show Probe\n"
     "key Probe.Text1 65\n"    // A: a
     "key Probe.Text1 65 1\n"  // Shift+A: A
     "key Probe.Text1 49\n"    // 1
     "key Probe.Text1 97\n"    // number pad 1
     "key Probe.Text1 13\n"    // Enter
     "key Probe.Text1 37\n"    // Left arrow: no character
     "key Probe.Text1 46\n"    // Delete: no character
     "key Probe.Text2 65\n",   // swallowed in KeyDown
     "msgbox Tovelari: KeyDown 65 0\nmsgbox Tovelari: KeyPress 97\n"
     "msgbox Tovelari: KeyDown 65 1\nmsgbox Tovelari: KeyPress 65\n"
     "msgbox Tovelari: KeyDown 49 0\nmsgbox Tovelari: KeyPress 49\n"
     "msgbox Tovelari: KeyDown 97 0\nmsgbox Tovelari: KeyPress 49\n"
     "msgbox Tovelari: KeyDown 13 0\nmsgbox Tovelari: KeyPress 13\n"
     "msgbox Tovelari: KeyDown 37 0\n"
     "msgbox Tovelari: KeyDown 46 0\n",
     0, ""},
    {"a disabled control, or one in a disabled frame, takes no action",
     "show Probe\nclick Probe.Command2\nclick Probe.Check1\nset Probe.Check1 1\nset Probe.Text3 x\n"
     "focus Probe.Text3\nprint Probe.Check1\nprint Probe.Text3\n",
     "Probe.Check1 = 0\nProbe.Text3 = \n", 0, ""},
    {"a timer fires while enabled with an interval, the clock stepping by it",
     "show Probe\ntick Probe.Timer1 2\nset Probe.Timer1 0\ntick Probe.Timer1 3\n"
     "set Probe.Timer1 100\ntick Probe.Timer1\n",
     "msgbox Tovelari: Timer1 at 250\nmsgbox Tovelari: Timer1 at 500\nmsgbox Tovelari: Timer1 at 600\n", 0, ""},
    {"a check box takes 0, 1 or 2 and nothing else",
     "show Probe\nset Probe.Check1 2\nprint Probe.Check1\nset Probe.Check1 3\nprint Probe.Check1\n",
     "msgbox Tovelari: Check1_Click\nProbe.Check1 = 2\n", 2, "tovelari-script: line 4: "},
    {"bytes at a serial port, with escapes; a broken escape stays as typed",
     "show Probe\nserial Probe.Serial1 A\\r\\n\\x41\\x\\xZZ\\\\\nclick Probe.Command1\n",
     "msgbox Tovelari: bytes 410D0A415C785C785A5A5C\n", 0, ""},
    {"a wait runs the next lines: they print, and bytes answer it",
     "show Asker\nclick Asker.Command1\nprint Asker.Timer1\nprint Asker.Timer1.Enabled\n"
     "serial Asker.Serial1 +45\nserial Asker.Serial1 \\xDF30#\nprint Asker.Timer1.Enabled\n",
     "Asker.Timer1 = 5000\nAsker.Timer1.Enabled = True\nmsgbox Tovelari: answered +45\xDF"
     "30#\n"
     "Asker.Timer1.Enabled = False\n",
     0, ""},
    {"a tick of the waiting window's timer lets its time pass",
     "show Asker\nclick Asker.Command1\ntick Asker.Timer1\nclick Asker.Command1\nserial Asker.Serial1 #\n",
     "msgbox Tovelari: time up at 5000\nmsgbox Tovelari: answered #\n", 0, ""},
    {"a script that ends during a wait lapses it", "show Asker\nclick Asker.Command1\nserial Asker.Serial1 +45\n",
     "msgbox Tovelari: lapsed at 0\n", 0, ""},
    {"a wrong line during a wait lapses it and stops the script", "show Asker\nclick Asker.Command1\nbogus\nwindows\n",
     "msgbox Tovelari: lapsed at 0\n", 2, "tovelari-script: line 3: "},
    {"an unknown command stops the script", "windows\nopen Form2\nwindows\n", "Form1\n", 2,
     "tovelari-script: line 2: "},
    {"an unknown window stops the script", "show Form77\nwindows\n", "", 2, "tovelari-script: line 1: "},
    {"an unknown control stops the script", "print Form1.Command99\nwindows\n", "", 2, "tovelari-script: line 1: "},
    {"a control that takes no value or click stops the script", "show Probe\nset Probe.Frame1 1\n", "", 2,
     "tovelari-script: line 2: "},
    {"a frame takes no click", "show Probe\nclick Probe.Frame1\n", "", 2, "tovelari-script: line 2: "},
    {"comments and blank lines are skipped; the main window's end gives status 0",
     "# a comment\n\n   # indented comment\nwindows\nclick Form1.Command1\nno-such-command\n", "Form1\n", 0, ""},
};

class ScriptDriverTest : public testing::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        App::instance().registerForm<Probe>("Probe");
    }
};

TEST_F(ScriptDriverTest, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Resetting the App drops the previous case's windows, clock and registrations, so both
        // windows are registered again for each case.
        App::instance().reset();
        App::instance().registerForm<Probe>("Probe");
        App::instance().registerForm<Asker>("Asker");
        std::istringstream in(c.script);
        std::ostringstream out, err;
        int status = RunScript(in, out, err);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(out.str(), c.out);
        // rfind with position 0 is 0 only when err starts with the prefix. An empty prefix always
        // matches, so cases with status 0 also require err to be empty.
        EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
        if (c.status == 0) {
            EXPECT_EQ(err.str(), "");
        }
    }
}

}  // namespace
}  // namespace tv
