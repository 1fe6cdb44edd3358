/*
 * Registers the four digitising windows under the names that App::show and App::find look up, such
 * as "zahyoukei" and "VectorIn".
 */
#include "digitise/register.h"

#include "digitise/dxf_read.h"
#include "digitise/zahyoukei.h"
#include "digitise/vector_in.h"
#include "digitise/vector_in1.h"
#include "platform/app.h"

namespace tv {

void RegisterDigitiseForms(App& app) {
    app.registerForm<DXFread>("DXFread");
    app.registerForm<zahyoukei>("zahyoukei");
    app.registerForm<VectorIn1>("VectorIn1");
    app.registerForm<VectorIn>("VectorIn");
}

}  // namespace tv
