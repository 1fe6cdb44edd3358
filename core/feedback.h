// What a tool function may say to the user while it works, and the one way it
// asks whether to go on. A tool function takes one Feedback and returns a
// RunStatus (core/run_status.h); it never shows a message box, never touches a
// control and never yields by itself. The window builds the Feedback
// (LabelFeedback in kit/label_feedback.h): its progress texts go to a
// label, its yields to the message loop, its notices to message boxes.
//
//   RunStatus Work(const Settings& s, const Feedback& feedback) {
//       ProgressTicker ticker(feedback, "", " %", n);
//       for (int j = 1; j <= n; ++j) {
//           ticker.at(j);                         // progress text and a yield
//           if (feedback.stopRequested()) return RunStatus::Stop({});
//       }
//       feedback.notice("反復上限に達しました");  // told, and the run goes on
//       return RunStatus::Done();
//   }
//
// A default Feedback is silent: no texts, no yields, notices dropped, never a
// stop. Tests pass one with the hooks they want to watch.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace tv {

class Feedback {
public:
    struct Hooks {
        // A progress text (" 12 %", "読込 45%"); the window shows it and yields.
        std::function<void(const std::string&)> show;
        // A text for another of the window's labels (channel 1, 2, ...).
        std::function<void(int, const std::string&)> showOn;
        // The progress text shown now, so that a routine can put it back.
        std::function<std::string()> shown;
        // Lets the window handle its events without a new text.
        std::function<void()> yield;
        // A message the user must see while the run goes on (a warning).
        std::function<void(const std::string&)> notice;
        // True once the user asked the run to stop.
        std::function<bool()> stop;
    };

    Feedback() = default;
    explicit Feedback(Hooks hooks) : h_(std::move(hooks)) {}
    // Feedback texts only, as most tests watch them.
    explicit Feedback(std::function<void(const std::string&)> show) { h_.show = std::move(show); }

    // Shows a progress text (and yields, in a window).
    void operator()(const std::string& text) const {
        if (h_.show) h_.show(text);
    }
    void progress(const std::string& text) const { (*this)(text); }
    // A text for another progress label of the window (channel 1, 2, ...);
    // channel 0 is the main one.
    void on(int channel, const std::string& text) const {
        if (channel == 0) (*this)(text);
        else if (h_.showOn) h_.showOn(channel, text);
    }
    // The same feedback with its main texts going to `channel`, for a
    // routine that reports on one label of several.
    Feedback channel(int channel) const {
        if (channel == 0) return *this;
        Hooks h = h_;
        h.show = [on = h_.showOn, channel](const std::string& t) {
            if (on) on(channel, t);
        };
        h.shown = {};
        return Feedback(std::move(h));
    }
    // The same feedback without progress texts (and without the text shown
    // now): yields, notices and the stop request stay, for a routine whose
    // texts the window does not show.
    Feedback quiet() const {
        Hooks h = h_;
        h.show = {};
        h.showOn = {};
        h.shown = {};
        return Feedback(std::move(h));
    }
    void yield() const {
        if (h_.yield) h_.yield();
    }
    void notice(const std::string& text) const {
        if (h_.notice) h_.notice(text);
    }
    std::string shown() const { return h_.shown ? h_.shown() : std::string(); }
    bool stopRequested() const { return h_.stop && h_.stop(); }
    // True when progress texts go somewhere.
    explicit operator bool() const { return static_cast<bool>(h_.show); }

    const Hooks& hooks() const { return h_; }

private:
    Hooks h_;
};

}  // namespace tv
