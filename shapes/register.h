#pragma once

namespace tv {
class App;
// Registers the window classes of this directory.
void RegisterShapesForms(App& app);
}  // namespace tv
