#include "shapes/register.h"

#include "platform/app.h"
#include "shapes/translate.h"
#include "shapes/vector_type.h"
#include "shapes/zukeikika.h"

namespace tv {

void RegisterShapesForms(App& app) {
    app.registerForm<VectorType>("VectorType");
    app.registerForm<Translate>("Translate");
    app.registerForm<Zukeikika>("Zukeikika");
}

}  // namespace tv
