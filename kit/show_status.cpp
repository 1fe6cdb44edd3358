#include "kit/show_status.h"

#include "platform/app.h"

namespace tv {

bool ShowIfStopped(const RunStatus& status) {
    if (status) return false;
    if (!status.message.empty()) WarningBox(status.message);
    return true;
}

}  // namespace tv
