// The end buttons of the settings-and-working window pairs (the digitising
// settings window and the editor, the two map converters' first windows and
// their map windows). Each window's files close as their owners unwind.
#pragma once

#include <string>

namespace tv {

class Form;

// The settings window's "終了": the working window of the pair closes first
// (its close handler may ask and keep it open), then the settings window
// closes all the same.
void ClosePairDialog(Form& settings, const std::string& workingClass);

// The working window's "終了": the settings window of the pair closes, then
// the working window, and the view picture "tmp1.bmp" is deleted.
void ClosePairViewer(Form& working, const std::string& settingsClass);

}  // namespace tv
