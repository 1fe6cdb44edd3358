/*
 * Keeps one application object that owns every loaded window by class name and tracks the shown
 * windows in the order they opened. Each outside event runs through dispatch, which counts nesting
 * depth and the window's busy count, sets the acting window, and turns exceptions into warning
 * boxes. After the handler returns, dispatch runs any unload deferred while the window was busy.
 * Windows destroyed during an event wait in the graveyard until the outermost event returns. The
 * program ends when the last window goes or end is called; finishEnd then destroys everything
 * without running Form_Unload.
 */
#include "platform/app.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <new>
#include <thread>

namespace tv {

App& App::instance() {
    static App app;
    return app;
}

void App::registerForm(const std::string& className, Factory factory) { factories_[className] = std::move(factory); }

bool App::hasForm(const std::string& className) const { return factories_.count(className) != 0; }

std::vector<std::string> App::formClasses() const {
    std::vector<std::string> out;
    out.reserve(factories_.size());
    for (const auto& entry : factories_) out.push_back(entry.first);
    return out;
}

Form* App::find(const std::string& className) const {
    auto it = loaded_.find(className);
    return it == loaded_.end() ? nullptr : it->second.get();
}

bool App::isShown(const Form& f) const { return std::find(shown_.begin(), shown_.end(), &f) != shown_.end(); }

std::vector<Form*> App::openForms() const { return shown_; }

Form* App::load(const std::string& className) {
    if (ending_) return nullptr;
    // A window that is already loaded is returned as it is; its Form_Load does not run again.
    if (Form* f = find(className)) return f;
    auto fit = factories_.find(className);
    if (fit == factories_.end()) return nullptr;
    auto form = fit->second();
    Form* raw = form.get();
    // The window is stored before Form_Load, so find sees it during Form_Load, and an unload from
    // inside Form_Load can remove it.
    loaded_[className] = std::move(form);
    raw->Form_Load();
    return raw;
}

void App::refreshFileLists() {
    // A copy is used because refreshing may close windows; the find check skips any window that is
    // gone or was replaced.
    const std::vector<Form*> forms = shown_;
    for (Form* f : forms)
        if (find(f->className()) == f) f->refreshFileLists();
}

Form* App::show(const std::string& className) {
    if (ending_) return nullptr;
    Form* f = find(className);
    if (f && isShown(*f)) {
        // An already shown window only refreshes its lists and is raised; Form_Activate does not
        // run again.
        f->refreshFileLists(true);
        if (observer_) observer_->formRaised(*f);
        return f;
    }
    f = load(className);
    if (!f) return nullptr;
    // Form_Load may have unloaded the window again.
    if (find(className) != f) return nullptr;
    shown_.push_back(f);
    if (observer_) observer_->formShown(*f);
    f->Form_Activate();
    return f;
}

void App::unload(Form& f) {
    // Ignores a form that is no longer the loaded instance of its class, such as one already
    // destroyed.
    if (find(f.className()) != &f) return;
    // A busy window has a handler on the stack; dispatch runs this unload once the busy count
    // returns to 0.
    if (f.busy > 0) {
        f.unloadPending = true;
        return;
    }
    int cancel = 0;
    if (!ending_) {
        // Busy is raised during Form_Unload so that an unload asked for from inside it is deferred
        // rather than re-entered; it is lowered again before an exception propagates.
        ++f.busy;
        try {
            f.Form_Unload(cancel);
        } catch (...) {
            --f.busy;
            throw;
        }
        --f.busy;
    }
    f.unloadPending = false;
    // A nonzero cancel from Form_Unload keeps the window loaded and shown.
    if (cancel != 0) return;
    destroy(f);
    // Inside an event (depth_ > 0) the end is left to dispatch, which checks it when the outermost
    // event returns.
    if (!ending_ && shown_.empty() && loaded_.empty() && depth_ == 0 && !ended_) {
        // The last window closed: the program ends.
        ending_ = true;
        finishEnd();
    }
}

void App::destroy(Form& f) {
    if (focusedForm_ == &f) {
        focused_ = nullptr;
        focusedForm_ = nullptr;
    }
    auto sit = std::find(shown_.begin(), shown_.end(), &f);
    if (sit != shown_.end()) shown_.erase(sit);
    if (observer_) observer_->formUnloaded(f);
    auto it = loaded_.find(f.className());
    if (it == loaded_.end()) return;
    // Events still on the stack may touch the window: keep the object until
    // the outermost event returns.
    if (depth_ > 0) graveyard_.push_back(std::move(it->second));
    loaded_.erase(it);
}

// Whether c is still a control of f, f a shown window. Neither is
// dereferenced before f is found among the shown windows.
bool App::holds(const Form* f, const Control* c) const {
    if (!f || !c) return false;
    auto sit = std::find(shown_.begin(), shown_.end(), f);
    if (sit == shown_.end()) return false;
    const auto& cs = (*sit)->controls();
    return std::find(cs.begin(), cs.end(), c) != cs.end();
}

bool App::focus(Control& c) {
    Form* f = &c.form();
    if (!holds(f, &c) || !c.canTakeFocus()) return false;
    if (focused_ == &c) return true;
    Control* old = focused_;
    Form* oldForm = focusedForm_;
    // Cleared before LostFocus runs, so that the handler sees no focused control and may set the
    // focus itself.
    focused_ = nullptr;
    focusedForm_ = nullptr;
    if (holds(oldForm, old)) old->LostFocus();
    // The LostFocus handler may have moved the focus itself, or closed,
    // disabled or hidden the new control.
    if (focused_ || !holds(f, &c) || !c.canTakeFocus()) return focused_ == &c;
    focused_ = &c;
    focusedForm_ = f;
    c.notify(Prop::Focus);
    c.GotFocus();
    return true;
}

void App::dispatch(Form* f, const std::function<void()>& handler) {
    if (ended_) return;
    // Once the program is ending, new outside events are dropped; events already nested inside a
    // running one still run until it unwinds.
    if (ending_ && depth_ == 0) return;
    // An event aimed at a window that is already gone is dropped.
    if (f && find(f->className()) != f) return;
    ++depth_;
    if (f) ++f->busy;
    // The outer acting window is saved so that a nested dispatch restores it on return.
    Form* const outer = acting_;
    acting_ = f;
    try {
        handler();
    } catch (const EndProgram&) {
        // Unwound: the program is ending.
    } catch (const std::bad_alloc&) {
        if (!ending_) WarningBox("メモリが不足しています．処理を中止しました．");
    } catch (const std::exception& e) {
        if (!ending_) WarningBox(std::string("処理を中止しました．") + e.what());
    }
    acting_ = outer;
    if (f) --f->busy;
    --depth_;
    // Runs the unload that App::unload deferred, but only once this was the window's last busy
    // level.
    if (f && f->busy == 0 && f->unloadPending && !ending_) {
        // An unload asked for while the window's handler ran.
        f->unloadPending = false;
        if (find(f->className()) == f) {
            // Raising depth_ sends a destroyed window to the graveyard and stops unload from
            // ending the program itself; the end check below does that instead.
            ++depth_;
            try {
                unload(*f);
            } catch (const EndProgram&) {
            } catch (const std::exception& e) {
                WarningBox(std::string("処理を中止しました．") + e.what());
            }
            --depth_;
        }
    }
    if (depth_ == 0) {
        // Parked windows are freed only now, when no handler can still refer to them.
        graveyard_.clear();
        if (!ending_ && !ended_) refreshFileLists();
        if (ending_ && !ended_) finishEnd();
        else if (shown_.empty() && loaded_.empty() && !ended_ && !factories_.empty() && !ending_) {
            ending_ = true;
            finishEnd();
        }
    }
}

void App::doEvents() {
    // Checked both before and after the hook, because the event the hook runs may itself end the
    // program.
    if (ending_) throw EndProgram{};
    if (yieldHook_) yieldHook_();
    if (ending_) throw EndProgram{};
}

bool App::idle(long long maxMs) {
    if (idleHook_) return idleHook_(maxMs);
    using Clock = std::chrono::steady_clock;
    const auto before = Clock::now();
    // Sleeps 1 ms when a wait is allowed and 0 otherwise; the clock advances by at least 1 ms, so
    // a measured 0 still moves it by 1 and waits can progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(maxMs > 0 ? 1 : 0));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - before).count();
    advanceClock(std::max<long long>(1, ms));
    return true;
}

void App::end() {
    if (ending_) return;
    ending_ = true;
    if (depth_ == 0) finishEnd();
}

void App::finishEnd() {
    // Every window goes without its own close handling.
    while (!shown_.empty()) destroy(*shown_.back());
    while (!loaded_.empty()) destroy(*loaded_.begin()->second);
    ended_ = true;
    if (observer_) observer_->programEnded();
}

MessageService& App::messages() {
    static RecordingMessages fallback;
    // Without a set service, boxes go to a RecordingMessages that has no sink and are only
    // recorded.
    return messages_ ? *messages_ : fallback;
}

void App::reset() {
    shown_.clear();
    graveyard_.clear();
    loaded_.clear();
    factories_.clear();
    depth_ = 0;
    acting_ = nullptr;
    ending_ = false;
    ended_ = false;
    yieldHook_ = nullptr;
    idleHook_ = nullptr;
    messages_ = nullptr;
    observer_ = nullptr;
    clockMs_ = 0;
    focused_ = nullptr;
    focusedForm_ = nullptr;
}

void DoEvents() { App::instance().doEvents(); }

void MsgBox(const std::string& text, const std::string& title, int icon) {
    App::instance().messages().message(text, title, icon);
}

// 48 is the exclamation icon, as listed in MessageService.
void WarningBox(const std::string& text, const std::string& title) { MsgBox(text, title, 48); }

bool QuestionBox(const std::string& text, const std::string& title) {
    return App::instance().messages().question(text, title);
}

RecordingMessages::RecordingMessages(std::function<void(const std::string&)> sink) : sink_(std::move(sink)) {}

void RecordingMessages::message(const std::string& text, const std::string& title, int icon) {
    (void)icon;
    shown.push_back(title + ": " + text);
    if (sink_) sink_("msgbox " + title + ": " + text);
}

bool RecordingMessages::question(const std::string& text, const std::string& title) {
    shown.push_back(title + ": " + text);
    if (sink_) sink_("msgbox " + title + ": " + text);
    // An empty answer queue answers OK.
    if (answers_.empty()) return true;
    bool a = answers_.front();
    answers_.erase(answers_.begin());
    return a;
}

}  // namespace tv
