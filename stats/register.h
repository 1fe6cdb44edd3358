#pragma once

namespace tv {

class App;

// Registers the windows of the statistics subsystem.
void RegisterStatsForms(App& app);

}  // namespace tv
