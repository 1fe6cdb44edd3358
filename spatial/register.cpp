#include "spatial/register.h"

#include "platform/app.h"
#include "spatial/form42.h"
#include "spatial/form45.h"

namespace tv {

void RegisterSpatialForms(App& app) {
    app.registerForm<Form42>("Form42");
    app.registerForm<Form45>("Form45");
}

}  // namespace tv
