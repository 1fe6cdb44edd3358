/*
 * Registers the five map-image window classes under the names that App::show and App::load look
 * up. Registering a name again replaces its factory.
 */
#include "mapimages/register.h"

#include "mapimages/bmp_read.h"
#include "mapimages/bmp_read1.h"
#include "mapimages/green25000.h"
#include "mapimages/oldmap_read.h"
#include "mapimages/oldmap_read1.h"
#include "platform/app.h"

namespace tv {

void RegisterMapimagesForms(App& app) {
    app.registerForm<green25000>("green25000");
    app.registerForm<BmpRead1>("BmpRead1");
    app.registerForm<BmpRead>("BmpRead");
    app.registerForm<OldmapRead1>("OldmapRead1");
    app.registerForm<OldmapRead>("OldmapRead");
}

}  // namespace tv
