/*
 * Makes the nine importer windows known to the App, each under a string name identical to its
 * class name.
 */
#include "importers/register.h"

#include "importers/bin_raster_read.h"
#include "importers/climate.h"
#include "importers/dem50m.h"
#include "importers/gismap10m.h"
#include "importers/kiban2500.h"
#include "importers/land_use.h"
#include "importers/land_use2.h"
#include "importers/vegetation.h"
#include "importers/xml_grid.h"
#include "platform/app.h"

namespace tv {

void RegisterImportersForms(App& app) {
    app.registerForm<LandUse2>("LandUse2");
    app.registerForm<LandUse>("LandUse");
    app.registerForm<Kiban2500>("Kiban2500");
    app.registerForm<Climate>("Climate");
    app.registerForm<Vegetation>("Vegetation");
    app.registerForm<BinRasterRead>("BinRasterRead");
    app.registerForm<DEM50m>("DEM50m");
    app.registerForm<Gismap10m>("Gismap10m");
    app.registerForm<XMLgrid>("XMLgrid");
}

}  // namespace tv
