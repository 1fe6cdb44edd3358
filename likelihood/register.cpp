#include "likelihood/register.h"

#include "likelihood/likeli_dist.h"
#include "likelihood/medbootst.h"
#include "likelihood/probability_window.h"
#include "likelihood/similarity_window.h"
#include "platform/app.h"

namespace tv {

void RegisterLikelihoodForms(App& app) {
    app.registerForm<LikeliDist>("LikeliDist");
    app.registerForm<Similarity>("Similarity");
    app.registerForm<Probability>("Probability");
    app.registerForm<medbootst>("medbootst");
}

}  // namespace tv
