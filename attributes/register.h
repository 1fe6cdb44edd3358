#pragma once

namespace tv {
class App;
// Registers the window classes of this directory.
void RegisterAttributesForms(App& app);
}  // namespace tv
