/*
 * Builds the origin-setting window. Form_Load fills List2 and Label17 from the coordinate-system
 * table and applies the current selection at once. Command3, or a double click on List2, writes
 * the chosen row's origin into the VectorIn window's latitude and longitude boxes when that window
 * is found; otherwise it only shows the row's description.
 */
#include "digitise/zahyoukei.h"

#include "kit/coord_block.h"
#include "core/coord_systems.h"
#include "digitise/gps_frame.h"
#include "platform/app.h"
#include "platform/pickers.h"

namespace tv {

zahyoukei::zahyoukei() : Form("zahyoukei") {
    setCaption("座標系の原点設定");
    Label22.setCaption("座標系の原点");
    Command3.setCaption("設定");
    TV_CLICKS(Command3)
    DblClickForward(List2, Command3);
    setSize(5100, 5700);
    Label22.move(120, 120, 3000, 270);
    List2.move(120, 450, 4700, 2400);
    Command3.move(120, 3000, 1200, 400);
    Label17.move(1440, 3000, 3380, 2100);
}

GpsOriginBoxes* zahyoukei::Target() { return dynamic_cast<GpsOriginBoxes*>(App::instance().find("VectorIn")); }

void zahyoukei::Form_Load() {
    FillCoordSystemList(List2, Label17);
    Command3_Click();
}

void zahyoukei::Command3_Click() {
    const int i = List2.listIndex();
    // No selection (−1) or an index past the table does nothing.
    if (i < 0 || i >= kCoordSystemRowCount) return;
    if (GpsOriginBoxes* t = Target()) {
        CoordZoneApply(List2, t->originLatitudeBox(), t->originLongitudeBox(), Label17);
    } else {
        // Table rows count from 1, while list indices count from 0.
        Label17.setCaption(CoordSystemTableRow(i + 1).description);
    }
}

}  // namespace tv
