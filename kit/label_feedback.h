// The Feedback of a tool window: progress texts go into one of its labels and
// yield to the message loop, yields go to the message loop, notices become
// warning boxes, and a stop is asked of the application (the main window's
// "終了" during a run) or, with a label, once the label's window was closed
// during the run.
#pragma once

#include <initializer_list>

#include "core/feedback.h"

namespace tv {

class Label;

Feedback LabelFeedback(Label& label);
// Several labels: the first is channel 0, the next channel 1, and so on.
Feedback LabelFeedback(std::initializer_list<Label*> labels);
// Yields and notices only, for a run that shows no progress text.
Feedback WindowFeedback();

}  // namespace tv
