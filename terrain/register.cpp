/*
 * Registers the Topog and TopoLight window classes with the app, each under its class name.
 */
#include "terrain/register.h"

#include "platform/app.h"
#include "terrain/topog.h"
#include "terrain/topolight.h"

namespace tv {

void RegisterTerrainForms(App& app) {
    app.registerForm<Topog>("Topog");
    app.registerForm<TopoLight>("TopoLight");
}

}  // namespace tv
