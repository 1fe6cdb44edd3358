// The window's side of a RunStatus: the message of a routine that stopped,
// shown in a warning box.
//
//   if (ShowIfStopped(VectorFileWrite(path, d, ctx))) return;
#pragma once

#include <string>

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
// A run or read refused before it starts (bad input checked first): the
// message in a warning box, and the progress label emptied so that the done
// caption of an earlier run does not stay to claim this one. A press refused
// while the window's own run is in progress leaves that run's label alone.
//
//   if (!valid) return RefuseRun(Label11, "重複数の変数名が正しくありません");
void RefuseRun(Label& progress, const std::string& message);

}  // namespace tv
