#include "app/registry.h"
#include "platform/app.h"

namespace tv {

void RegisterAppForms(App& app) { (void)app; }

}  // namespace tv
