/*
 * Registers the three windows of the surfaces subsystem with the app, each under the name of its
 * class.
 */
#include "surfaces/register.h"

#include "platform/app.h"
#include "surfaces/contour_window.h"
#include "surfaces/medium_distance.h"
#include "surfaces/point_to_raster.h"

namespace tv {

void RegisterSurfacesForms(App& app) {
    app.registerForm<PointToRaster>("PointToRaster");
    app.registerForm<Contour>("Contour");
    app.registerForm<MediumDistance>("MediumDistance");
}

}  // namespace tv
