#include "invasion/register.h"

#include "invasion/pattern_cast.h"
#include "platform/app.h"

namespace tv {

void RegisterInvasionForms(App& app) {
    app.registerForm<PatternCast>("PatternCast");
}

}  // namespace tv
