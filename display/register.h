#pragma once

namespace tv {
class App;
// Registers the window classes of this directory.
void RegisterDisplayForms(App& app);
}  // namespace tv
