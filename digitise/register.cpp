#include "digitise/register.h"

#include "digitise/dxf_read.h"
#include "platform/app.h"

namespace tv {

void RegisterDigitiseForms(App& app) { app.registerForm<DXFread>("DXFread"); }

}  // namespace tv
