#include "instruments/register.h"

#include "platform/app.h"

namespace tv {

void RegisterInstrumentsForms(App& app) {
    (void)app;
}

}  // namespace tv
