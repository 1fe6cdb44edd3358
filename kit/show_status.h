// The window's side of a RunStatus: the message of a routine that stopped,
// shown in a warning box.
//
//   if (ShowIfStopped(VectorFileWrite(path, d, ctx))) return;
#pragma once

#include "core/run_status.h"

namespace tv {

class Label;

// Shows the message of a status that stopped (when it has one); true when it
// stopped.
bool ShowIfStopped(const RunStatus& status);
// The same for a run or read that was refused or stopped, which also empties
// its progress label: no figure of it, nor the done caption of an earlier
// one, stays to claim a run.
bool ShowIfStopped(const RunStatus& status, Label& progress);

}  // namespace tv
