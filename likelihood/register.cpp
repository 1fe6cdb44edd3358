#include "likelihood/register.h"

#include "likelihood/dist_to_space_window.h"
#include "likelihood/occurence_to_distance.h"
#include "likelihood/ordination_window.h"
#include "platform/app.h"

namespace tv {

void RegisterLikelihoodForms(App& app) {
    app.registerForm<OccurenceToDistance>("OccurenceToDistance");
    app.registerForm<DistToSpace>("DistToSpace");
    app.registerForm<OrdinationByComparison>("OrdinationByComparison");
}

}  // namespace tv
