/*
 * Registers the three invasion forms with the app, each under a key equal to its class name.
 */
#include "invasion/register.h"

#include "invasion/assignment_window.h"
#include "invasion/pattern_cast.h"
#include "platform/app.h"

namespace tv {

void RegisterInvasionForms(App& app) {
    app.registerForm<assignment>("assignment");
    app.registerForm<PatternCast>("PatternCast");
    app.registerForm<PatternCastE>("PatternCastE");
}

}  // namespace tv
