#include "instruments/register.h"

#include "instruments/laser3.h"
#include "instruments/laser4.h"
#include "platform/app.h"

namespace tv {

void RegisterInstrumentsForms(App& app) {
    app.registerForm<Laser3>("Laser3");
    app.registerForm<Laser4>("Laser4");
}

}  // namespace tv
