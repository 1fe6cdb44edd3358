#pragma once

namespace tv {
class App;
// Registers the window classes of this directory.
void RegisterSpatialForms(App& app);
}  // namespace tv
