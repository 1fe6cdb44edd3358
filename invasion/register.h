#pragma once

namespace tv {

class App;
void RegisterInvasionForms(App& app);

}  // namespace tv
