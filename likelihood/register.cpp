#include "likelihood/register.h"

#include "platform/app.h"

namespace tv {

void RegisterLikelihoodForms(App& app) {
    (void)app;
}

}  // namespace tv
