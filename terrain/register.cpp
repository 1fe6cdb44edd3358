#include "terrain/register.h"

#include "platform/app.h"
#include "terrain/topog.h"

namespace tv {

void RegisterTerrainForms(App& app) { app.registerForm<Topog>("Topog"); }

}  // namespace tv
