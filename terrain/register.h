#pragma once

namespace tv {
class App;
// Registers the window classes of this directory.
void RegisterTerrainForms(App& app);
}  // namespace tv
