#include "app/registry.h"

#include "attributes/register.h"
#include "display/register.h"
#include "platform/app.h"

namespace tv {

void RegisterAllForms(App& app) {
    RegisterAppForms(app);
    RegisterDisplayForms(app);
    RegisterAttributesForms(app);
}

}  // namespace tv
