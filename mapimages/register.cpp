#include "mapimages/register.h"

#include "mapimages/green25000.h"
#include "platform/app.h"

namespace tv {

void RegisterMapimagesForms(App& app) { app.registerForm<green25000>("green25000"); }

}  // namespace tv
