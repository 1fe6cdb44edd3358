/*
 * Registers the seven window classes of this directory with the app, each under the name given
 * beside it.
 */
#include "shapes/register.h"

#include "platform/app.h"
#include "shapes/attribute_shape_windows.h"
#include "shapes/translate.h"
#include "shapes/vector_type.h"
#include "shapes/zukeikika.h"

namespace tv {

void RegisterShapesForms(App& app) {
    app.registerForm<VectorType>("VectorType");
    app.registerForm<Translate>("Translate");
    app.registerForm<Zukeikika>("Zukeikika");
    app.registerForm<Val2Circle>("Val2Circle");
    app.registerForm<Val2Point>("Val2Point");
    app.registerForm<ObjShift>("ObjShift");
    app.registerForm<RasterToTile>("RasterToTile");
}

}  // namespace tv
