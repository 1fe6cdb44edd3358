#include "importers/register.h"

#include "importers/land_use2.h"
#include "platform/app.h"

namespace tv {

void RegisterImportersForms(App& app) { app.registerForm<LandUse2>("LandUse2"); }

}  // namespace tv
