#pragma once

namespace tv {

class App;

// Registers the windows of the surfaces subsystem.
void RegisterSurfacesForms(App& app);

}  // namespace tv
