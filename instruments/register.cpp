/*
 * Registers the instrument windows with the app, each under a string equal to its class name.
 */
#include "instruments/register.h"

#include "instruments/glovebrightness.h"
#include "instruments/glovedv.h"
#include "instruments/laser2.h"
#include "instruments/laser3.h"
#include "instruments/laser4.h"
#include "platform/app.h"

namespace tv {

void RegisterInstrumentsForms(App& app) {
    app.registerForm<Laser1>("Laser1");
    app.registerForm<Laser2>("Laser2");
    app.registerForm<Laser3>("Laser3");
    app.registerForm<Laser4>("Laser4");
    app.registerForm<Laser5>("Laser5");
    app.registerForm<glovedv>("glovedv");
    app.registerForm<glovebrightness>("glovebrightness");
}

}  // namespace tv
