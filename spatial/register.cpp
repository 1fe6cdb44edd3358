/*
 * Registers five window classes with the app. nearest is registered as "nearest", the same name
 * its window passes to CollectStatsWindow.
 */
#include "spatial/register.h"

#include "platform/app.h"
#include "spatial/form41.h"
#include "spatial/form42.h"
#include "spatial/form44.h"
#include "spatial/form45.h"
#include "spatial/nearest_window.h"

namespace tv {

void RegisterSpatialForms(App& app) {
    app.registerForm<Form42>("Form42");
    app.registerForm<Form45>("Form45");
    app.registerForm<nearest>("nearest");
    app.registerForm<Form41>("Form41");
    app.registerForm<Form44>("Form44");
}

}  // namespace tv
