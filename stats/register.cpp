/*
 * Registers the six statistics windows with the app, each form class under a name string equal to
 * its class name, taken from the included window headers.
 */
#include "stats/register.h"

#include "platform/app.h"
#include "stats/chi_square_window.h"
#include "stats/cluster_window.h"
#include "stats/logi_reg_window.h"
#include "stats/max_reg_window.h"
#include "stats/ra.h"
#include "stats/resample_window.h"

namespace tv {

void RegisterStatsForms(App& app) {
    app.registerForm<ra>("ra");
    app.registerForm<ChiSquare>("ChiSquare");
    app.registerForm<resample>("resample");
    app.registerForm<MaxReg>("MaxReg");
    app.registerForm<LogiReg>("LogiReg");
    app.registerForm<Cluster>("Cluster");
}

}  // namespace tv
