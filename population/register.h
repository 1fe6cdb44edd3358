#pragma once

namespace tv {

class App;
void RegisterPopulationForms(App& app);

}  // namespace tv
