#include "population/register.h"

#include "platform/app.h"

namespace tv {

void RegisterPopulationForms(App& app) {
    (void)app;
}

}  // namespace tv
