// The files that the window whose event is running has taken in with its
// reads, kept on the window while it is open, so that its writes can refuse
// them. Plain functions over the application's acting window, for the file
// routines of the lower layers, which know no window.
#pragma once

#include <string>
#include <vector>

namespace tv {

// Adds a path to the files of the acting window; nothing when no window's
// event is running.
void NoteActingWindowFile(const std::string& path);

// The files of the acting window; empty when no window's event is running.
const std::vector<std::string>& ActingWindowFiles();

// The acting window, as a key that tells one window from another; null when
// no window's event is running.
const void* ActingWindow();

}  // namespace tv
