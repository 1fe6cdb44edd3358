// The coordinate-system block that every window converting latitudes and
// longitudes carries: the list of the 26 coordinate systems (List2), the "←"
// button that applies the selected row (Command3), the origin boxes (Text1
// latitude, Text2 longitude), the description label (Label17) and the datum
// options (Option1001 Tokyo datum / Bessel, Option1002 world datum / GRS80) in
// their frame (Frame1000).
//
// A window declares one block as a member (its controls then belong to the
// window under these names), places the controls, sets the captions that
// differ in that window, and calls load() from its Form_Load. Before each
// conversion run it calls setup() for the origin, scale and meridian.
#pragma once

#include "core/coord_systems.h"
#include "core/projection.h"
#include "platform/controls.h"

namespace tv {

class Form;

class CoordSystemBlock {
public:
    explicit CoordSystemBlock(Form* form, Control* container = nullptr);

    ListBox List2;
    CommandButton Command3;  // "←"
    TextBox Text1;           // origin latitude
    TextBox Text2;           // origin longitude (central meridian)
    Label Label17;           // description of the row last applied
    Frame Frame1000;
    OptionButton Option1001;  // "日本測地系"
    OptionButton Option1002;  // "世界測地系"

    // Fills List2 with the table, selects row 9, applies it and ticks the
    // window's default datum.
    void load(Ellipsoid defaultDatum);
    // CoordZoneApply (Command3, and a double click on List2): the selected
    // row's origin into Text1 and Text2, its description into Label17;
    // nothing when no row is selected.
    void Command3_Click();

    // The ellipsoid of the ticked datum option.
    Ellipsoid ellipsoid() const;

    // True when the origin boxes hold latitude 0 and longitude 0, so the run
    // will take its meridian from the data (a window need only compute its
    // reference longitude then). False when a box holds no number.
    bool wantsZoneFromData() const;

    // The zone rule over the origin boxes. When the meridian is taken from
    // referenceLongitude it is written back into Text2, so the next run keeps
    // it. False, after a message, when a box holds no number: the caller
    // abandons its run.
    bool setup(double referenceLongitude, ProjectionOrigin& origin);
};

// The same steps on controls that a window holds itself.
void FillCoordSystemList(ListBox& list2, Label& label17);
void CoordZoneApply(const ListBox& list2, TextBox& text1, TextBox& text2, Label& label17);
bool CoordZoneSetup(const TextBox& text1, TextBox& text2, double referenceLongitude, ProjectionOrigin& origin);

}  // namespace tv
