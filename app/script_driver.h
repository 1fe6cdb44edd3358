// The headless driver: runs the windows from a script of user actions.
#pragma once

#include <iosfwd>
#include <string>

namespace tv {

// Runs the script; returns the exit status (0, or 2 after an unknown window,
// control or command, reported on err). Lines go to out as they happen.
int RunScript(std::istream& script, std::ostream& out, std::ostream& err);

}  // namespace tv
