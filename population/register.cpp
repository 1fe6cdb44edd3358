/*
 * Makes the four population windows known to the app, each registered under a name equal to its
 * class name.
 */
#include "population/register.h"

#include "platform/app.h"
#include "population/disp_kernel_window.h"
#include "population/disp_sim2.h"
#include "population/erad_sim.h"
#include "population/settler_window.h"

namespace tv {

void RegisterPopulationForms(App& app) {
    app.registerForm<DispKernel>("DispKernel");
    app.registerForm<DispSim2>("DispSim2");
    app.registerForm<EradSim>("EradSim");
    app.registerForm<Settler>("Settler");
}

}  // namespace tv
