#include "digitise/register.h"

#include "digitise/dxf_read.h"
#include "digitise/zahyoukei.h"
#include "platform/app.h"

namespace tv {

void RegisterDigitiseForms(App& app) {
    app.registerForm<DXFread>("DXFread");
    app.registerForm<zahyoukei>("zahyoukei");
}

}  // namespace tv
