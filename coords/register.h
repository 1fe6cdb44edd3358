#pragma once

namespace tv {

class App;

// The windows of coords/: the generators and the latitude/longitude calculator.
void RegisterCoordsForms(App& app);

}  // namespace tv
