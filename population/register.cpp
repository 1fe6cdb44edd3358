#include "population/register.h"

#include "platform/app.h"
#include "population/disp_kernel_window.h"

namespace tv {

void RegisterPopulationForms(App& app) {
    app.registerForm<DispKernel>("DispKernel");
}

}  // namespace tv
