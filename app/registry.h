// Registers every window class of the system with the application.
#pragma once

namespace tv {
class App;
void RegisterAppForms(App& app);
void RegisterAllForms(App& app);
}  // namespace tv
