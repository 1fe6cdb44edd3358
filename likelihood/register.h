#pragma once

namespace tv {

class App;
void RegisterLikelihoodForms(App& app);

}  // namespace tv
