/*
 * Registers the VectorOut and BMP window classes with App under their class names.
 */
#include "display/register.h"

#include "kit/picture_window.h"
#include "display/vector_out.h"
#include "platform/app.h"

namespace tv {

void RegisterDisplayForms(App& app) {
    app.registerForm<VectorOut>("VectorOut");
    app.registerForm<BMP>("BMP");
}

}  // namespace tv
