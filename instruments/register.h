#pragma once

namespace tv {

class App;
void RegisterInstrumentsForms(App& app);

}  // namespace tv
