// The application object: the registry of window classes (each exists at most
// once), event dispatch, message boxes, yielding, timers' clock and ending the
// program.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"

namespace tv {

// Thrown from DoEvents once the program is ending, so that the handler that
// yielded unwinds (closing its files) up to the dispatch that started it.
struct EndProgram {};

class MessageService {
public:
    virtual ~MessageService() = default;
    // icon: 16 critical, 32 question, 48 exclamation, 64 information.
    virtual void message(const std::string& text, const std::string& title, int icon) = 0;
    // OK/Cancel question; true for OK.
    virtual bool question(const std::string& text, const std::string& title) = 0;
};

// Told when windows appear, come forward and go (the Qt mirror).
class AppObserver {
public:
    virtual ~AppObserver() = default;
    virtual void formShown(Form& f) = 0;
    virtual void formRaised(Form& f) = 0;
    virtual void formUnloaded(Form& f) = 0;
    virtual void programEnded() = 0;
};

struct Screen {
    int twipsPerPixelX = 15;
    int twipsPerPixelY = 15;
    int width = 1920 * 15;   // twips
    int height = 1080 * 15;  // twips
    // A window's size includes its borders and title bar: this much across
    // and down (twips) is not client area.
    int frameTwipsX = 150;
    int frameTwipsY = 450;
};

class App {
public:
    static App& instance();

    using Factory = std::function<std::unique_ptr<Form>()>;
    void registerForm(const std::string& className, Factory factory);
    template <typename T>
    void registerForm(const std::string& className) {
        registerForm(className, [] { return std::make_unique<T>(); });
    }
    bool hasForm(const std::string& className) const;
    // Every registered window class, in name order.
    std::vector<std::string> formClasses() const;

    // Shows a window modeless (MenuShow): loads it when it is not loaded,
    // brings it forward unchanged when it is. Null for an unknown class.
    Form* show(const std::string& className);
    // Loads a window without showing it (a child read by its parent).
    Form* load(const std::string& className);
    // The loaded instance, or null.
    Form* find(const std::string& className) const;
    template <typename T>
    T* find(const std::string& className) const {
        return dynamic_cast<T*>(find(className));
    }
    bool isShown(const Form& f) const;
    // The shown windows in the order they were opened.
    std::vector<Form*> openForms() const;
    // Every shown window's file lists show their folders as they are now;
    // done after every outside event, which may have written into them.
    void refreshFileLists();

    // Unload a window (its Form_Unload runs; deferred while its handler runs).
    void unload(Form& f);
    // The title-bar close: as unload.
    void close(Form& f) { unload(f); }

    // Runs an event that came from outside (a user's action, a timer, the
    // driver): counts the window busy, reports an exception as a message
    // instead of ending the program, and finishes deferred unloads and the end
    // of the program when the outermost event returns.
    void dispatch(Form* f, const std::function<void()>& handler);
    // The window whose handler runs now (that of the innermost event), or
    // null outside any window's event.
    Form* acting() const { return acting_; }

    // The control that has the focus, or null.
    Control* focused() const { return focused_; }
    // Moves the focus to a control of a shown window (window code's SetFocus
    // and the front ends' focus moves): raises LostFocus on the control that
    // had it, if it still exists, then tells the new control's observer and
    // raises its GotFocus. Focusing the control that has the focus raises
    // nothing. False when the control cannot take the focus (see
    // Control::canTakeFocus) or its window is not shown.
    bool focus(Control& c);

    // Yields to pending events; throws EndProgram when the program is ending.
    void doEvents();
    void setYieldHook(std::function<void()> hook) { yieldHook_ = std::move(hook); }

    // What a routine that waits on the outside world (a device's reply, a
    // pause) does while nothing it waits for has happened: the desktop
    // program sleeps until its next event (at most maxMs) and handles it; the
    // headless driver runs the script's next line. False when nothing more
    // can come (the script has ended): the wait then gives up. Without a hook
    // the process sleeps a millisecond and the clock follows the real time.
    using IdleHook = std::function<bool(long long maxMs)>;
    void setIdleHook(IdleHook hook) { idleHook_ = std::move(hook); }
    bool idle(long long maxMs);

    // The main window's "終了": every window closes without its own close
    // handling and the program ends once the running handlers have unwound.
    void end();
    bool ending() const { return ending_; }
    bool ended() const { return ended_; }

    MessageService& messages();
    void setMessageService(MessageService* m) { messages_ = m; }
    void setObserver(AppObserver* o) { observer_ = o; }

    Screen screen;

    // Milliseconds on the application's clock; the driver advances it.
    long long clockMs() const { return clockMs_; }
    void advanceClock(long long ms) { clockMs_ += ms; }

    // Drops every window and registration (tests).
    void reset();

private:
    App() = default;
    void destroy(Form& f);
    void finishEnd();
    bool holds(const Form* f, const Control* c) const;

    std::map<std::string, Factory> factories_;
    std::map<std::string, std::unique_ptr<Form>> loaded_;
    std::vector<Form*> shown_;
    int depth_ = 0;
    Form* acting_ = nullptr;
    bool ending_ = false;
    bool ended_ = false;
    std::function<void()> yieldHook_;
    IdleHook idleHook_;
    MessageService* messages_ = nullptr;
    AppObserver* observer_ = nullptr;
    long long clockMs_ = 0;
    std::vector<std::unique_ptr<Form>> graveyard_;
    Control* focused_ = nullptr;
    Form* focusedForm_ = nullptr;
};

// Yields to the message loop (the windows' DoEvents).
void DoEvents();

// Message boxes through the one service.
void MsgBox(const std::string& text, const std::string& title = "Tovelari", int icon = 0);
// Exclamation icon, OK, title "Tovelari" (or the title given, for the English windows).
void WarningBox(const std::string& text, const std::string& title = "Tovelari");
// OK/Cancel question with the question icon; true for OK.
bool QuestionBox(const std::string& text, const std::string& title = "Tovelari");

// Headless message service: records every box, prints it as
// "msgbox TITLE: TEXT" to the stream given, answers questions from a queue
// (OK when it is empty).
class RecordingMessages : public MessageService {
public:
    explicit RecordingMessages(std::function<void(const std::string&)> sink = {});
    void message(const std::string& text, const std::string& title, int icon) override;
    bool question(const std::string& text, const std::string& title) override;
    void queueAnswer(bool ok) { answers_.push_back(ok); }
    std::vector<std::string> shown;  // "TITLE: TEXT"

private:
    std::function<void(const std::string&)> sink_;
    std::vector<bool> answers_;
};

}  // namespace tv
