#include "app/registry.h"

#include "attributes/register.h"
#include "coords/register.h"
#include "digitise/register.h"
#include "display/register.h"
#include "importers/register.h"
#include "mapimages/register.h"
#include "platform/app.h"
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
}

}  // namespace tv
