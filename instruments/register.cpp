#include "instruments/register.h"

#include "instruments/glovedv.h"
#include "platform/app.h"

namespace tv {

void RegisterInstrumentsForms(App& app) {
    app.registerForm<glovedv>("glovedv");
}

}  // namespace tv
