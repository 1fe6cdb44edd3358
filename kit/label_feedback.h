// The Feedback of a tool window: progress texts go into one of its labels and
// yield to the message loop, yields go to the message loop, notices become
// warning boxes, and a stop is asked of the application (the main window's
// "終了" during a run) or once the window was closed during the run (the
// label's window, or without a label the window whose handler made it).
#pragma once

#include <initializer_list>

#include "core/feedback.h"

namespace tv {

class Label;

Feedback LabelFeedback(Label& label);
// Several labels: the first is channel 0, the next channel 1, and so on.
Feedback LabelFeedback(std::initializer_list<Label*> labels);
// Yields and notices only, for a run that shows no progress text; it asks to
// stop once the program ends or the window whose handler made it was closed
// during that handler.
Feedback WindowFeedback();

}  // namespace tv
