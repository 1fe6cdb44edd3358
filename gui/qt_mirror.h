// The desktop program's mirror of the control layer: every shown window
// becomes a top-level Qt window with one widget per control, kept in step with
// the model both ways. Model changes reach the widgets through the observers;
// a user's action on a widget becomes the control's event, run through
// App::dispatch like every event from outside.
#pragma once

#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/app.h"

class QWidget;

namespace tv {

class FormWindow;

// Real modal message boxes.
class QtMessages : public MessageService {
public:
    void message(const std::string& text, const std::string& title, int icon) override;
    bool question(const std::string& text, const std::string& title) override;
};

// The yield of DoEvents: processes pending Qt events, at most once per
// interval (a steady clock), so a routine that yields per record pays for an
// event-loop pass only every few tens of milliseconds.
class YieldThrottle {
public:
    explicit YieldThrottle(std::chrono::milliseconds every = std::chrono::milliseconds(30)) : every_(every) {}
    void operator()();
    // Event-loop passes made so far.
    long passes() const { return passes_; }
    // Runs before each pass (repaints drawing in progress).
    std::function<void()> beforePass;

private:
    std::chrono::milliseconds every_;
    std::chrono::steady_clock::time_point last_{};
    long passes_ = 0;
};

// Makes a font family with Japanese glyphs the application's font and returns
// its name (empty when the system has none).
QString UseJapaneseFont(double points = 9);

class QtMirror : public AppObserver {
public:
    QtMirror();
    ~QtMirror() override;
    QtMirror(const QtMirror&) = delete;
    QtMirror& operator=(const QtMirror&) = delete;

    // Becomes the application's observer, message service and yield hook,
    // and takes the screen's size.
    void install(App& app);
    void uninstall();

    void formShown(Form& f) override;
    void formRaised(Form& f) override;
    void formUnloaded(Form& f) override;
    void programEnded() override;

    // The window and the widgets of a shown form (null when there is none).
    QWidget* window(const Form& f) const;
    QWidget* widget(const Control& c) const;
    bool ended() const { return ended_; }
    YieldThrottle& yield() { return yield_; }

    // Runs an event that a widget of the form raised.
    void fire(Form* f, const std::function<void()>& handler);
    // Moves the application's clock to the real time elapsed.
    void syncClock();
    // Repaints the picture boxes (drawing needs no explicit refresh).
    void touchPictures();

private:
    App* app_ = nullptr;
    QtMessages messages_;
    YieldThrottle yield_;
    std::unordered_map<const Form*, FormWindow*> windows_;
    std::vector<QPointer<FormWindow>> dying_;
    std::chrono::steady_clock::time_point start_;
    bool ended_ = false;
};

}  // namespace tv
