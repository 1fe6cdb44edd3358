#include "shapes/register.h"

#include "platform/app.h"
#include "shapes/vector_type.h"

namespace tv {

void RegisterShapesForms(App& app) { app.registerForm<VectorType>("VectorType"); }

}  // namespace tv
