// The window's side of a RunStatus: the message of a routine that stopped,
// shown in a warning box.
//
//   if (ShowIfStopped(VectorFileWrite(path, d, ctx))) return;
#pragma once

#include "core/run_status.h"

namespace tv {

// Shows the message of a status that stopped (when it has one); true when it
// stopped.
bool ShowIfStopped(const RunStatus& status);

}  // namespace tv
