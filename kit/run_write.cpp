/*
 * Frames a window's work with a busy run button and a progress label; RunLabel empties its label
 * on destruction unless end() or keep() marked the run ended.
 */
#include "kit/run_write.h"

#include "kit/label_feedback.h"
#include "kit/show_status.h"
#include "platform/controls.h"
#include "platform/run_button.h"

namespace tv {

bool RunWrite(CommandButton& button, Label& label, const std::function<RunStatus(const Feedback&)>& work,
              const RunTexts& texts) {
    RunButtonScope busy(button, texts.busy, texts.idle);
    label.setCaption(texts.start);
    // A stop empties the label and shows its message, and the busy scope still restores the
    // button.
    if (ShowIfStopped(work(LabelFeedback(label)), label)) return false;
    label.setCaption(texts.done);
    return true;
}

RunLabel::RunLabel(Label& label, const std::string& start) : label_(label) { label_.setCaption(start); }

RunLabel::~RunLabel() {
    if (!ended_) label_.setCaption("");
}

void RunLabel::keep() { ended_ = true; }

void RunLabel::end(const std::string& caption) {
    ended_ = true;
    label_.setCaption(caption);
}

}  // namespace tv
