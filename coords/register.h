#pragma once

namespace tv {

class App;

// The windows of coords/: the generators.
void RegisterCoordsForms(App& app);

}  // namespace tv
