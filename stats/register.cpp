#include "stats/register.h"

#include "platform/app.h"
#include "stats/ra.h"

namespace tv {

void RegisterStatsForms(App& app) { app.registerForm<ra>("ra"); }

}  // namespace tv
