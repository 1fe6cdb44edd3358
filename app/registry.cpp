/*
 * Registers every area's window classes with one App by calling each area's register function in
 * turn. A menu button is enabled on load only if its target class was registered here. The script
 * driver calls RegisterAllForms before it shows Form1.
 */
#include "app/registry.h"

#include "attributes/register.h"
#include "coords/register.h"
#include "digitise/register.h"
#include "display/register.h"
#include "importers/register.h"
#include "instruments/register.h"
#include "invasion/register.h"
#include "likelihood/register.h"
#include "mapimages/register.h"
#include "platform/app.h"
#include "population/register.h"
#include "shapes/register.h"
#include "spatial/register.h"
#include "stats/register.h"
#include "surfaces/register.h"
#include "terrain/register.h"

namespace tv {

void RegisterAllForms(App& app) {
    RegisterAppForms(app);
    RegisterDisplayForms(app);
    RegisterAttributesForms(app);
    RegisterCoordsForms(app);
    RegisterShapesForms(app);
    RegisterDigitiseForms(app);
    RegisterMapimagesForms(app);
    RegisterSpatialForms(app);
    RegisterStatsForms(app);
    RegisterSurfacesForms(app);
    RegisterTerrainForms(app);
    RegisterImportersForms(app);
    RegisterPopulationForms(app);
    RegisterInvasionForms(app);
    RegisterLikelihoodForms(app);
    RegisterInstrumentsForms(app);
}

}  // namespace tv
