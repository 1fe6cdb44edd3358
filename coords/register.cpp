/*
 * Registers each coords/ window with the app under its class name as the key, including the
 * census-line window LineCensus, so the app can create any of them by that name.
 */
#include "coords/register.h"

#include "coords/batch_windows.h"
#include "coords/dentaku.h"
#include "coords/generator_windows.h"
#include "coords/line_census_window.h"
#include "platform/app.h"

namespace tv {

void RegisterCoordsForms(App& app) {
    app.registerForm<Form6>("Form6");
    app.registerForm<Form7>("Form7");
    app.registerForm<Form8>("Form8");
    app.registerForm<NewCircle>("NewCircle");
    app.registerForm<RandPoint>("RandPoint");
    app.registerForm<dentaku>("dentaku");
    app.registerForm<IdoPoint>("IdoPoint");
    app.registerForm<PubGrid>("PubGrid");
    app.registerForm<LineCensus>("LineCensus");
}

}  // namespace tv
