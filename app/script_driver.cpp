/*
 * Drives the application headless from a text script, one user action per line, acting on windows
 * and controls named as FORM.CONTROL. run registers every window class, shows Form1, then takes
 * lines one at a time through nextLine. The same nextLine is installed as the App's idle hook, so
 * a handler that waits pulls the script's later lines while it waits. Each action reaches the App
 * through dispatch. A bad line throws ScriptError; nextLine keeps the first one, which stops the
 * run and is written to the error stream with exit code 2. Messages and printed values go to the
 * output stream.
 */
#include "app/script_driver.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/registry.h"
#include "core/bmp_write.h"
#include "platform/app.h"
#include "platform/picture.h"
#include "platform/serial.h"

namespace tv {

namespace {

// Thrown by every parsing and lookup helper, and caught only in nextLine, which turns it into the
// run's error text.
struct ScriptError {
    std::string text;
};

// Strips only CR and LF, so scripts with CRLF line ends work and trailing blanks in a value are
// kept.
std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// Splits "word rest" at the first run of blanks.
std::pair<std::string, std::string> splitFirst(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {"", ""};
    std::size_t b = s.find_first_of(" \t", a);
    if (b == std::string::npos) return {s.substr(a), ""};
    // Example: "F.T  a b" splits into "F.T" and " a b"; the value keeps its leading blank.
    std::size_t c = b + 1;  // one separator: the value keeps its own blanks
    return {s.substr(a, b - a), s.substr(c)};
}

int toInt(const std::string& s, const std::string& what) {
    try {
        std::size_t n = 0;
        int v = std::stoi(s, &n);
        // The whole text must be a number, so "1x" is rejected; stoi's out_of_range for a huge
        // number is caught below as well.
        if (n != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        throw ScriptError{"not a number for " + what + ": \"" + s + "\""};
    }
}

double toDouble(const std::string& s, const std::string& what) {
    try {
        std::size_t n = 0;
        double v = std::stod(s, &n);
        // Same whole-text rule as toInt: "1.5m" is rejected.
        if (n != s.size()) throw std::invalid_argument(s);
        return v;
    } catch (const std::exception&) {
        throw ScriptError{"not a number for " + what + ": \"" + s + "\""};
    }
}

// The character that a key press types (the KeyPress event's code), or 0
// for a key that types none (arrows, function keys, Delete, Shift, ...).
// shift: 1 Shift, 2 Ctrl, 4 Alt.
int KeyAscii(int keyCode, int shift) {
    bool shifted = (shift & 1) != 0, ctrl = (shift & 2) != 0, alt = (shift & 4) != 0;
    // Any Alt combination types nothing.
    if (alt) return 0;
    if (keyCode >= 'A' && keyCode <= 'Z') {
        // Ctrl with a letter gives the control codes 1..26: Ctrl+C gives 3.
        if (ctrl) return keyCode - 'A' + 1;
        // An unshifted letter key gives the lower-case letter: 65 gives 97 ('a').
        return shifted ? keyCode : keyCode + ('a' - 'A');
    }
    // Ctrl with any key other than a letter types nothing.
    if (ctrl) return 0;
    switch (keyCode) {
        case 8:
        case 13:
        case 27:
        case 32: return keyCode;  // Backspace, Enter, Esc, space
        // 106..111 are the number pad's operator keys in Windows virtual-key codes.
        case 106: return '*';
        case 107: return '+';
        case 109: return '-';
        case 110: return '.';
        case 111: return '/';
        // 188..191 are the comma, minus, period and slash keys; their shifted characters depend on
        // the layout, so none is typed.
        case 188: return shifted ? 0 : ',';
        case 189: return shifted ? 0 : '-';
        case 190: return shifted ? 0 : '.';
        case 191: return shifted ? 0 : '/';
        default: break;
    }
    if (keyCode >= '0' && keyCode <= '9') return shifted ? 0 : keyCode;  // shifted: layout-dependent
    // 96..105 are number pad 0..9: 100 gives '4'.
    if (keyCode >= 96 && keyCode <= 105) return '0' + (keyCode - 96);    // number pad
    return 0;
}

class Driver {
public:
    Driver(std::ostream& out, std::ostream& err)
        : out_(out), err_(err), messages_([this](const std::string& l) { out_ << l << '\n'; }) {}

    int run(std::istream& in) {
        App& app = App::instance();
        // Message boxes go to the recording service, which takes its ok/cancel answers from
        // "answer" lines.
        app.setMessageService(&messages_);
        // Serial ports open on scripted devices: what a window sends is kept
        // for "print FORM.PORT.Output", what it receives comes from "serial".
        SetSerialBackendFactory([] { return std::make_unique<ScriptedSerialDevice>(); });
        // A handler that waits on a device or a pause runs the script's next
        // lines meanwhile (their "serial" bytes and "tick"s end the wait); a
        // script that ends during the wait lapses it.
        app.setIdleHook([this, &in](long long) { return nextLine(in); });
        // Registers every class before Form1 is shown, because Form1's load enables buttons by
        // registration.
        RegisterAllForms(app);
        // Form1 is shown through dispatch like any scripted event, with no form as the target.
        app.dispatch(nullptr, [&] { app.show("Form1"); });
        // Loops until the script ends, the App ends or an action fails.
        while (nextLine(in)) {
        }
        // The hook captures this Driver and the input stream, so it must be cleared before run
        // returns.
        app.setIdleHook(nullptr);
        out_.flush();
        if (!error_.empty()) {
            err_ << error_;
            return 2;
        }
        return 0;
    }

private:
    // Runs the next action of the script; false once the script has ended,
    // the program has ended or an action was wrong (the error is kept).
    bool nextLine(std::istream& in) {
        App& app = App::instance();
        std::string line;
        // Blank and comment lines are skipped without returning, so each call runs exactly one
        // action.
        while (error_.empty() && !app.ended() && std::getline(in, line)) {
            ++lineNo_;
            line = trimRight(line);
            std::size_t first = line.find_first_not_of(" \t");
            // "#" starts a comment only as the first non-blank character of a line.
            if (first == std::string::npos || line[first] == '#') continue;
            try {
                step(line.substr(first));
            } catch (const ScriptError& e) {
                error_ = "tovelari-script: line " + std::to_string(lineNo_) + ": " + e.text + "\n";
            }
            out_.flush();
            // True after each good action, so an idle-hook caller gets one line per call.
            return error_.empty();
        }
        // Reached at the end of the input, once the App has ended, or after an error.
        return false;
    }

    Form& form(const std::string& cls) {
        App& app = App::instance();
        // An unregistered class and a registered but closed window are reported differently.
        if (!app.hasForm(cls)) throw ScriptError{"unknown window " + cls};
        Form* f = app.find(cls);
        if (!f) throw ScriptError{"window " + cls + " is not open"};
        return *f;
    }

    // "FORM.CONTROL" or "FORM.CONTROL.PROP".
    struct Target {
        Form* form;
        Control* control;
        std::string prop;
    };
    Target target(const std::string& ref, bool allowProp = false) {
        // The first dot ends the window name and an optional second dot starts a property, as in
        // "Form2.Command4.Caption".
        auto dot = ref.find('.');
        if (dot == std::string::npos) throw ScriptError{"expected FORM.CONTROL, got \"" + ref + "\""};
        Form& f = form(ref.substr(0, dot));
        std::string rest = ref.substr(dot + 1);
        std::string prop;
        auto dot2 = rest.find('.');
        if (dot2 != std::string::npos) {
            // Only "print" allows a property; every other command takes FORM.CONTROL alone.
            if (!allowProp) throw ScriptError{"unknown control " + ref};
            prop = rest.substr(dot2 + 1);
            rest = rest.substr(0, dot2);
        }
        Control* c = f.control(rest);
        if (!c) {
            // A property of the window itself: FORM.Caption, FORM.Width, ...
            if (allowProp && prop.empty()) return Target{&f, nullptr, rest};
            throw ScriptError{"unknown control " + ref};
        }
        return Target{&f, c, prop};
    }

    template <typename T>
    T* as(Control* c, const std::string& what) {
        auto* t = dynamic_cast<T*>(c);
        // The error names the control and the action that its kind does not support.
        if (!t) throw ScriptError{"control " + c->name() + " cannot " + what};
        return t;
    }

    int itemIndex(ListBox& l, const std::string& ref) {
        // "#3" picks the entry at index 3. A lone "#", or any other text, is looked up as an
        // entry's text.
        if (ref.size() > 1 && ref[0] == '#') {
            int i = toInt(ref.substr(1), l.name());
            // The index must lie in 0..listCount − 1.
            if (i < 0 || i >= l.listCount()) throw ScriptError{"no entry " + ref + " in " + l.name()};
            return i;
        }
        int i = l.find(ref);
        if (i < 0) throw ScriptError{"no entry \"" + ref + "\" in " + l.name()};
        return i;
    }

    // Every event goes through App::dispatch, with the window it belongs to (nullptr for "show").
    void fire(Form* f, const std::function<void()>& fn) { App::instance().dispatch(f, fn); }

    void step(const std::string& line) {
        auto [cmd, rest] = splitFirst(line);
        App& app = App::instance();
        if (cmd == "show") {
            // Only the first word after the command is used; anything after it is ignored.
            std::string cls = splitFirst(rest).first;
            if (!app.hasForm(cls)) throw ScriptError{"unknown window " + cls};
            fire(nullptr, [&] { app.show(cls); });
        } else if (cmd == "close") {
            Form& f = form(splitFirst(rest).first);
            fire(&f, [&] { app.close(f); });
        } else if (cmd == "windows") {
            // Prints the class name of each open window, one per line.
            for (Form* f : app.openForms()) out_ << f->className() << '\n';
        } else if (cmd == "answer") {
            std::string a = splitFirst(rest).first;
            if (a != "ok" && a != "cancel") throw ScriptError{"answer takes ok or cancel"};
            // The answer is queued, so it must come before the line whose action opens the message
            // box.
            messages_.queueAnswer(a == "ok");
        } else if (cmd == "set") {
            // The value keeps its blanks, so a text box can be set to text with spaces.
            auto [ref, value] = splitFirst(rest);
            set(target(ref), value);
        } else if (cmd == "select" || cmd == "unselect") {
            auto [ref, value] = splitFirst(rest);
            Target t = target(ref);
            auto* l = as<ListBox>(t.control, "select entries");
            int i = itemIndex(*l, value);
            bool on = cmd == "select";
            // The entry is resolved before this test, so a wrong entry is an error even on a
            // greyed list.
            if (!usable(l)) return;
            fire(t.form, [&] {
                // A multi-select list flips each entry separately. Otherwise "select" sets
                // ListIndex, and "unselect" clears it only when that entry is the current one.
                if (l->multiSelect() != 0) l->setSelected(i, on);
                else if (on) l->setListIndex(i);
                else if (l->listIndex() == i) l->setListIndex(-1);
            });
        } else if (cmd == "click" || cmd == "dblclick") {
            click(target(splitFirst(rest).first), cmd == "dblclick");
        } else if (cmd == "focus") {
            Target t = target(splitFirst(rest).first);
            if (!usable(t.control)) return;
            fire(t.form, [&] { app.focus(*t.control); });
        } else if (cmd == "key") {
            auto [ref, args] = splitFirst(rest);
            Target t = target(ref);
            auto [code, shift] = splitFirst(args);
            // The shift argument is optional and defaults to 0. Example: "key Form2.Text1 65 1"
            // gives KeyDown(65, 1), then KeyPress 65 ('A').
            int k = toInt(code, "key code");
            int s = shift.empty() ? 0 : toInt(splitFirst(shift).first, "shift");
            if (!usable(t.control)) return;
            fire(t.form, [&] {
                int kk = k;
                t.control->KeyDown(kk, s);
                // A handler may swallow the key by setting its code to 0.
                int ascii = kk == 0 ? 0 : KeyAscii(kk, s);
                // KeyPress follows only when the key types a character.
                if (ascii != 0) t.control->KeyPress(ascii);
            });
        } else if (cmd == "mouse") {
            std::istringstream in(rest);
            std::string ref, what, button, shift, x, y;
            in >> ref >> what >> button >> shift >> x >> y;
            Target t = target(ref);
            auto* p = as<PictureBox>(t.control, "take mouse events");
            int b = toInt(button, "button"), s = toInt(shift, "shift");
            double px = toDouble(x, "x"), py = toDouble(y, "y");
            // The kind of mouse action is checked before the usable test, so a wrong word is an
            // error even on a greyed picture box.
            if (what != "down" && what != "move" && what != "up") throw ScriptError{"mouse takes down, move or up"};
            if (!usable(p)) return;
            fire(t.form, [&] {
                if (what == "down") p->MouseDown(b, s, px, py);
                else if (what == "move") p->MouseMove(b, s, px, py);
                else p->MouseUp(b, s, px, py);
            });
        } else if (cmd == "tick") {
            auto [ref, count] = splitFirst(rest);
            Target t = target(ref);
            auto* tm = as<Timer>(t.control, "tick");
            // The count is optional and defaults to one tick.
            int n = count.empty() ? 1 : toInt(splitFirst(count).first, "tick count");
            for (int i = 0; i < n && !app.ended(); ++i) {
                // A timer fires only while enabled with a non-zero interval.
                if (!stillThere(tm) || !tm->enabled() || tm->interval() == 0) break;
                // The clock moves on by one interval before each event. Example: interval 500 with
                // "tick F.Timer1 3" advances it 1500 ms.
                app.advanceClock(tm->interval());
                fire(t.form, [&] { tm->TimerEvent(); });
            }
        } else if (cmd == "print") {
            print(splitFirst(rest).first);
        } else if (cmd == "picture") {
            // picture FORM.CONTROL FILE: the picture box's surface (its
            // picture and what was drawn on it) as a 24-bit BMP file.
            auto [ref, file] = splitFirst(rest);
            Target t = target(ref);
            auto* p = as<PictureBox>(t.control, "give a picture");
            if (file.empty()) throw ScriptError{"picture needs a file name"};
            // Writes the surface's current pixels, whether they came from a picture or from
            // drawing.
            writeSurface(p->surface(), file);
        } else if (cmd == "chmod") {
            // chmod MODE FILE: the user changes a file's permission bits
            // outside the program (octal, as chmod takes them), say to make
            // it read-only and writable again between two runs.
            auto [mode, file] = splitFirst(rest);
            setMode(mode, file);
        } else if (cmd == "serial") {
            // serial FORM.CONTROL TEXT: bytes arriving at a serial port
            // ("\r", "\n" and "\xHH" escapes).
            auto [ref, value] = splitFirst(rest);
            Target t = target(ref);
            auto* sp = as<SerialPort>(t.control, "receive bytes");
            // Escapes are decoded before the event, so a bad escape never reaches the port
            // half-delivered.
            std::string bytes = unescape(value);
            fire(t.form, [&] { sp->deliver(bytes); });
        } else {
            // Any command word not handled above is an error.
            throw ScriptError{"unknown command " + cmd};
        }
    }

    static void setMode(const std::string& mode, const std::string& file) {
        if (file.empty()) throw ScriptError{"chmod needs a mode and a file"};
        unsigned bits = 0;
        // Takes one to four octal digits: "644" gives 420 (0644), and a fourth digit sets the
        // special bits.
        if (mode.empty() || mode.size() > 4) throw ScriptError{"chmod takes an octal mode, not \"" + mode + "\""};
        for (char c : mode) {
            if (c < '0' || c > '7') throw ScriptError{"chmod takes an octal mode, not \"" + mode + "\""};
            bits = bits * 8 + static_cast<unsigned>(c - '0');
        }
        std::error_code ec;
        // The overload with error_code does not throw, and by default it replaces every permission
        // bit.
        std::filesystem::permissions(file, static_cast<std::filesystem::perms>(bits), ec);
        if (ec) throw ScriptError{"cannot change the mode of " + file};
    }

    void writeSurface(const RgbSurface& s, const std::string& file) {
        // The image is addressed from 1 with its rows flipped: surface pixel (0, 0) goes to image
        // (1, height). Each pixel's bytes, lowest first, are passed to set in that order.
        RgbImage img(s.width, s.height);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                std::uint32_t bgr = s.get(x, y);
                img.set(x + 1, s.height - y, static_cast<std::uint8_t>(bgr & 0xFF),
                        static_cast<std::uint8_t>((bgr >> 8) & 0xFF), static_cast<std::uint8_t>((bgr >> 16) & 0xFF));
            }
        if (RunStatus w = BmpWrite(file, s.width, s.height, 0, 0, img); !w) {
            // The writer's own message is shown as a warning before the script fails.
            WarningBox(w.message);
            throw ScriptError{"cannot write " + file};
        }
    }

    static std::string unescape(const std::string& s) {
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '\\' && i + 1 < s.size()) {
                char n = s[i + 1];
                if (n == 'r') {
                    out += '\r';
                    ++i;
                    continue;
                }
                if (n == 'n') {
                    out += '\n';
                    ++i;
                    continue;
                }
                if (n == '\\') {
                    out += '\\';
                    ++i;
                    continue;
                }
                auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
                if (n == 'x' && i + 3 < s.size() && hex(s[i + 2]) && hex(s[i + 3])) {
                    // The two hex digits become one byte: "\x1B" gives 27.
                    out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
                    i += 3;
                    continue;
                }
            }
            out += s[i];
        }
        return out;
    }

    // A handler may have closed the timer's window, which would leave the pointer dangling; the
    // scan compares only addresses.
    bool stillThere(Control* c) {
        for (Form* f : App::instance().openForms())
            for (Control* k : f->controls())
                if (k == c) return true;
        return false;
    }

    // A user reaches only a control that is enabled and shown, inside
    // containers that are enabled and shown; an action on any other does
    // nothing, as a click on a greyed control does nothing.
    static bool usable(const Control* c) {
        // Walks up through the containers until there are none.
        for (; c; c = c->container())
            if (!c->enabled() || !c->visible()) return false;
        return true;
    }

    void set(const Target& t, const std::string& value) {
        Control* c = t.control;
        // The value is checked before the event starts: a script error never
        // leaves a handler half-run.
        int number = 0;
        // Checks the value before the event starts.
        switch (c->kind()) {
            case ControlKind::CheckBox:
                number = toInt(value, c->name());
                if (number < 0 || number > 2)
                    throw ScriptError{"check box " + c->name() + " takes 0, 1 or 2, not \"" + value + "\""};
                break;
            case ControlKind::OptionButton:
            // An option button takes any integer, with non-zero meaning on; for a timer the number
            // is its interval.
            case ControlKind::Timer: number = toInt(value, c->name()); break;
            case ControlKind::TextBox:
            case ControlKind::DriveListBox:
            case ControlKind::DirListBox:
            case ControlKind::FileListBox:
            case ControlKind::ComboBox: break;
            default: throw ScriptError{"control " + c->name() + " cannot be set"};
        }
        // A timer is never visible, so setting its interval skips the usable test.
        if (c->kind() != ControlKind::Timer && !usable(c)) return;
        fire(t.form, [&] {
            switch (c->kind()) {
                case ControlKind::TextBox: static_cast<TextBox*>(c)->setText(value); break;
                case ControlKind::CheckBox: static_cast<CheckBox*>(c)->setValue(number); break;
                case ControlKind::OptionButton: static_cast<OptionButton*>(c)->setValue(number != 0); break;
                case ControlKind::DriveListBox: static_cast<DriveListBox*>(c)->setDrive(value); break;
                case ControlKind::DirListBox: static_cast<DirListBox*>(c)->setPath(value); break;
                case ControlKind::FileListBox: static_cast<FileListBox*>(c)->setPath(value); break;
                case ControlKind::ComboBox: static_cast<ComboBox*>(c)->setText(value); break;
                case ControlKind::Timer: static_cast<Timer*>(c)->setInterval(number); break;
                default: break;
            }
        });
    }

    void click(const Target& t, bool dbl) {
        Control* c = t.control;
        switch (c->kind()) {
            case ControlKind::Frame:
            case ControlKind::Line:
            case ControlKind::Timer:
            case ControlKind::SerialPort: throw ScriptError{"control " + c->name() + " cannot be clicked"};
            default: break;
        }
        if (!usable(c)) return;
        fire(t.form, [&] {
            switch (c->kind()) {
                case ControlKind::CommandButton:
                    // A double click on a command button does nothing.
                    if (dbl) return;
                    static_cast<CommandButton*>(c)->Click();
                    break;
                case ControlKind::OptionButton: static_cast<OptionButton*>(c)->setValue(true); break;
                case ControlKind::CheckBox: {
                    auto* cb = static_cast<CheckBox*>(c);
                    // Toggles the check box: 1 becomes 0, and 0 or 2 becomes 1.
                    cb->setValue(cb->value() == 1 ? 0 : 1);
                    break;
                }
                case ControlKind::ListBox:
                case ControlKind::ComboBox:
                case ControlKind::FileListBox:
                case ControlKind::DirListBox:
                case ControlKind::DriveListBox: {
                    auto* l = static_cast<ListBox*>(c);
                    if (dbl) {
                        l->DblClick();
                    } else {
                        l->Click();
                    }
                    break;
                }
                case ControlKind::PictureBox:
                    if (dbl) static_cast<PictureBox*>(c)->DblClick();
                    else static_cast<PictureBox*>(c)->Click();
                    break;
                case ControlKind::Label:
                    // Labels and text boxes ignore double clicks.
                    if (!dbl) static_cast<Label*>(c)->Click();
                    break;
                case ControlKind::TextBox:
                    if (!dbl) static_cast<TextBox*>(c)->Click();
                    break;
                default: break;
            }
        });
    }

    void printList(const std::string& ref, const ListBox& l) {
        (void)ref;
        // Each entry is on its own line, with "*" before a selected one.
        for (int i = 0; i < l.listCount(); ++i) out_ << (l.selected(i) ? "*" : "") << l.list(i) << '\n';
    }

    void print(const std::string& ref) {
        // Window properties are handled first, then a port's Output, then a named property, and
        // last the control's default value.
        Target t = target(ref, true);
        if (!t.control) {
            Form& f = *t.form;
            const std::string& p = t.prop;
            std::string v;
            if (p == "Caption") v = f.caption();
            else if (p == "Width") v = std::to_string(f.width());
            else if (p == "Height") v = std::to_string(f.height());
            else if (p == "WindowState") v = std::to_string(f.windowState());
            else if (p == "Picture") v = f.picture();
            else if (p == "PictureWidth") v = std::to_string(f.pictureWidth());
            else if (p == "PictureHeight") v = std::to_string(f.pictureHeight());
            else if (p == "missvalue") v = f.missvalue;
            else throw ScriptError{"unknown control " + ref};
            out_ << ref << " = " << v << '\n';
            return;
        }
        Control* c = t.control;
        // Only a serial port has Output; it goes through the sent-bytes printer.
        if (t.prop == "Output" && c->kind() == ControlKind::SerialPort) {
            printSent(ref, *static_cast<SerialPort*>(c));
            return;
        }
        if (!t.prop.empty()) {
            out_ << ref << " = " << property(c, t.prop, ref) << '\n';
            return;
        }
        // A list box prints its entries; a file list prints its path and then its entries.
        switch (c->kind()) {
            case ControlKind::ListBox: printList(ref, *static_cast<ListBox*>(c)); return;
            case ControlKind::FileListBox:
                out_ << ref << " = " << static_cast<FileListBox*>(c)->path() << '\n';
                printList(ref, *static_cast<ListBox*>(c));
                return;
            default: out_ << ref << " = " << property(c, "", ref) << '\n';
        }
    }

    std::string property(Control* c, const std::string& p, const std::string& ref) {
        // Booleans print as "True" and "False".
        auto b = [](bool v) { return std::string(v ? "True" : "False"); };
        if (p == "Enabled") return b(c->enabled());
        if (p == "Visible") return b(c->visible());
        if (p == "Caption") return c->caption();
        if (p == "Left") return std::to_string(c->left());
        if (p == "Top") return std::to_string(c->top());
        if (p == "Width") return std::to_string(c->width());
        if (p == "Height") return std::to_string(c->height());
        // The list properties apply to any control that is a ListBox.
        auto* l = dynamic_cast<ListBox*>(c);
        if (l && p == "ListIndex") return std::to_string(l->listIndex());
        if (l && p == "ListCount") return std::to_string(l->listCount());
        if (l && p == "TopIndex") return std::to_string(l->topIndex());
        switch (c->kind()) {
            case ControlKind::TextBox:
                if (p.empty() || p == "Text") return static_cast<TextBox*>(c)->text();
                break;
            case ControlKind::ComboBox:
                if (p.empty() || p == "Text") return static_cast<ComboBox*>(c)->text();
                break;
            case ControlKind::CheckBox:
                if (p.empty() || p == "Value") return std::to_string(static_cast<CheckBox*>(c)->value());
                break;
            case ControlKind::OptionButton:
                if (p.empty() || p == "Value") return static_cast<OptionButton*>(c)->value() ? "1" : "0";
                break;
            case ControlKind::DriveListBox:
                if (p.empty() || p == "Drive") return static_cast<DriveListBox*>(c)->drive();
                break;
            case ControlKind::DirListBox:
                if (p.empty() || p == "Path") return static_cast<DirListBox*>(c)->path();
                break;
            case ControlKind::FileListBox:
                if (p == "Path") return static_cast<FileListBox*>(c)->path();
                if (p == "Pattern") return static_cast<FileListBox*>(c)->pattern();
                if (p == "FileName") return static_cast<FileListBox*>(c)->fileName();
                break;
            case ControlKind::Timer:
                if (p.empty() || p == "Interval") return std::to_string(static_cast<Timer*>(c)->interval());
                break;
            case ControlKind::PictureBox: {
                auto* pb = static_cast<PictureBox*>(c);
                if (p.empty() || p == "Picture") return pb->picturePath();
                if (p == "ScaleWidth") return std::to_string(pb->surface().width);
                if (p == "ScaleHeight") return std::to_string(pb->surface().height);
                break;
            }
            case ControlKind::SerialPort: {
                auto* sp = static_cast<SerialPort*>(c);
                if (p.empty() || p == "PortOpen") return sp->portOpen() ? "True" : "False";
                if (p == "Settings") return sp->settings;
                if (p == "CommPort") return std::to_string(sp->commPort);
                break;
            }
            default:
                // With no property named, a control of any other kind prints its caption.
                if (p.empty()) return c->caption();
        }
        // Reached for any property that the control's kind does not have.
        throw ScriptError{"unknown property " + ref};
    }

    // The bytes a port has sent to its scripted device, one line per CR LF,
    // control bytes escaped as the "serial" action writes them.
    void printSent(const std::string& ref, const SerialPort& port) {
        // A port whose device is not a scripted one prints nothing.
        auto* dev = dynamic_cast<const ScriptedSerialDevice*>(port.backend());
        std::string line;
        auto flush = [&] {
            out_ << ref << " = " << line << '\n';
            line.clear();
        };
        const std::string sent = dev ? dev->written : std::string();
        // Example: "AT\r\nOK" prints "ref = AT\r\n" and then "ref = OK".
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const auto c = static_cast<unsigned char>(sent[i]);
            if (c == '\r') line += "\\r";
            else if (c == '\n') {
                line += "\\n";
                flush();
            } else if (c == '\\') line += "\\\\";
            else if (c < 0x20 || c == 0x7F) {
                char b[5];
                // Four characters such as "\x1B" plus the terminating NUL fit the 5-byte buffer.
                std::snprintf(b, sizeof b, "\\x%02X", c);
                line += b;
            } else line += static_cast<char>(c);
        }
        // Bytes after the last LF are printed as a final line.
        if (!line.empty()) flush();
    }

    std::ostream& out_;
    std::ostream& err_;
    RecordingMessages messages_;
    // Counts every line read, blank and comment lines included, so an error names the line as
    // counted from the script's start.
    int lineNo_ = 0;
    // Once set, every later nextLine call stops at once.
    std::string error_;
};

}  // namespace

int RunScript(std::istream& script, std::ostream& out, std::ostream& err) {
    // A new Driver is built for each call, so line counts and errors start fresh.
    Driver d(out, err);
    return d.run(script);
}

}  // namespace tv
