#include "kit/label_feedback.h"

#include <vector>

#include "platform/app.h"
#include "platform/controls.h"

namespace tv {

namespace {

// Whether the window was closed during the handler that made the Feedback:
// its unload waits for the handler (or it is gone already).
bool ClosedDuringRun(const Form* form, const std::string& className) {
    if (!form) return false;
    const Form* open = App::instance().find(className);
    return open != form || open->unloadPending;
}

}  // namespace

Feedback WindowFeedback() {
    Feedback::Hooks h;
    h.yield = [] { DoEvents(); };
    h.notice = [](const std::string& text) { WarningBox(text); };
    // The window whose handler makes the Feedback: closing it (its "終了"
    // or the title-bar close) asks the run to stop, as the main window's
    // "終了" does.
    const Form* form = App::instance().acting();
    h.stop = [form, className = form ? form->className() : std::string()] {
        return App::instance().ending() || ClosedDuringRun(form, className);
    };
    return Feedback(std::move(h));
}

Feedback LabelFeedback(Label& label) {
    Feedback::Hooks h = WindowFeedback().hooks();
    h.show = [&label](const std::string& text) {
        label.setCaption(text);
        DoEvents();
    };
    h.shown = [&label] { return label.caption(); };
    // Closing the window during a run (its "終了" or the title-bar close)
    // waits for the run's handler to return: the run is asked to stop.
    h.stop = [&label] { return App::instance().ending() || label.form().unloadPending; };
    return Feedback(std::move(h));
}

Feedback LabelFeedback(std::initializer_list<Label*> labels) {
    std::vector<Label*> all(labels);
    Feedback::Hooks h = LabelFeedback(*all.at(0)).hooks();
    h.showOn = [all](int channel, const std::string& text) {
        if (channel < 0 || static_cast<std::size_t>(channel) >= all.size()) return;
        all[static_cast<std::size_t>(channel)]->setCaption(text);
        DoEvents();
    };
    return Feedback(std::move(h));
}

}  // namespace tv
