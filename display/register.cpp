#include "display/register.h"

#include "platform/app.h"

namespace tv {

void RegisterDisplayForms(App& app) { (void)app; }

}  // namespace tv
