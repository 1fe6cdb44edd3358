#include "invasion/register.h"

#include "platform/app.h"

namespace tv {

void RegisterInvasionForms(App& app) {
    (void)app;
}

}  // namespace tv
