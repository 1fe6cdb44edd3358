#include "invasion/register.h"

#include "invasion/assignment_window.h"
#include "platform/app.h"

namespace tv {

void RegisterInvasionForms(App& app) {
    app.registerForm<assignment>("assignment");
}

}  // namespace tv
