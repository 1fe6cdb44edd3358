#include "attributes/register.h"

#include "platform/app.h"

namespace tv {

void RegisterAttributesForms(App& app) { (void)app; }

}  // namespace tv
