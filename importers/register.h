#pragma once

namespace tv {

class App;

// Registers the windows of the importers subsystem.
void RegisterImportersForms(App& app);

}  // namespace tv
