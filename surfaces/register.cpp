#include "surfaces/register.h"

#include "platform/app.h"
#include "surfaces/point_to_raster.h"

namespace tv {

void RegisterSurfacesForms(App& app) { app.registerForm<PointToRaster>("PointToRaster"); }

}  // namespace tv
