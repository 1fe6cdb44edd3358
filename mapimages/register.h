#pragma once

namespace tv {
class App;
// Registers the window classes of this directory.
void RegisterMapimagesForms(App& app);
}  // namespace tv
