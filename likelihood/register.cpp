/*
 * Registers the seven windows of the likelihood group with the app, each under a string that
 * matches its class name.
 */
#include "likelihood/register.h"

#include "likelihood/dist_to_space_window.h"
#include "likelihood/likeli_dist.h"
#include "likelihood/medbootst.h"
#include "likelihood/occurence_to_distance.h"
#include "likelihood/ordination_window.h"
#include "likelihood/probability_window.h"
#include "likelihood/similarity_window.h"
#include "platform/app.h"

namespace tv {

void RegisterLikelihoodForms(App& app) {
    app.registerForm<OccurenceToDistance>("OccurenceToDistance");
    app.registerForm<DistToSpace>("DistToSpace");
    app.registerForm<OrdinationByComparison>("OrdinationByComparison");
    app.registerForm<LikeliDist>("LikeliDist");
    app.registerForm<Similarity>("Similarity");
    app.registerForm<Probability>("Probability");
    // The lower-case string matches the class name medbootst as it stands.
    app.registerForm<medbootst>("medbootst");
}

}  // namespace tv
