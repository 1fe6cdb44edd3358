#pragma once

namespace tv {

class App;

// Registers the windows of the digitising subsystem.
void RegisterDigitiseForms(App& app);

}  // namespace tv
