#include "kit/show_status.h"

#include "platform/app.h"
#include "platform/controls.h"

namespace tv {

bool ShowIfStopped(const RunStatus& status) {
    if (status) return false;
    if (!status.message.empty()) WarningBox(status.message);
    return true;
}

bool ShowIfStopped(const RunStatus& status, Label& progress) {
    if (status) return false;
    progress.setCaption("");
    return ShowIfStopped(status);
}

}  // namespace tv
