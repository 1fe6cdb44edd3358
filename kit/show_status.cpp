/*
 * Turns a RunStatus into a warning box, with an overload that first empties the run's progress
 * label.
 */
#include "kit/show_status.h"

#include "platform/app.h"
#include "platform/controls.h"
#include "platform/form.h"

namespace tv {

bool ShowIfStopped(const RunStatus& status) {
    if (status) return false;
    if (!status.message.empty()) WarningBox(status.message);
    return true;
}

void RefuseRun(Label& progress, const std::string& message) {
    if (!progress.form().running()) progress.setCaption("");
    if (!message.empty()) WarningBox(message);
}

bool ShowIfStopped(const RunStatus& status, Label& progress) {
    if (status) return false;
    // The label is emptied only on a stop, and then the plain overload shows the message and
    // returns true.
    progress.setCaption("");
    return ShowIfStopped(status);
}

}  // namespace tv
