/*
 * Registers the directory's seven windows with the app, each under a name equal to its class name.
 */
#include "attributes/register.h"

#include "attributes/count_spread.h"
#include "attributes/list_to_table.h"
#include "attributes/raster_calc.h"
#include "attributes/table_to_list.h"
#include "attributes/val_number.h"
#include "attributes/vector_calc.h"
#include "attributes/vector_merge_window.h"
#include "platform/app.h"

namespace tv {

void RegisterAttributesForms(App& app) {
    app.registerForm<VectorCalc>("VectorCalc");
    app.registerForm<RasterCalc>("RasterCalc");
    app.registerForm<VectorMerge>("VectorMerge");
    app.registerForm<ListToTable>("ListToTable");
    app.registerForm<TableToList>("TableToList");
    app.registerForm<CountSpread>("CountSpread");
    app.registerForm<valNumber>("valNumber");
}

}  // namespace tv
