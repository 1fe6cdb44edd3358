// The coordinate-system block that every window converting latitudes and
// longitudes carries: the list of the 26 coordinate systems (List2), the "←"
// button that applies the selected row (Command3), the origin boxes (Text1
// latitude, Text2 longitude), the description label (Label17) and the datum
// options (Option1001 Tokyo datum / Bessel, Option1002 world datum / GRS80) in
// their frame (Frame1000).
//
// A window declares one block as a member (its controls then belong to the
// window under these names), places it with place() or placeColumn() with
// the labels of its own that go with it, and calls load() from its
// Form_Load. Before each conversion run it calls setup() for the origin,
// scale and meridian.
#pragma once

#include <string>

#include "core/coord_systems.h"
#include "core/projection.h"
#include "platform/controls.h"
#include "platform/declare.h"

namespace tv {

class Form;

// The window's labels that go with the block (null: the window has none).
struct CoordSystemLabels {
    Label* heading = nullptr;
    Label* latitude = nullptr;       // "緯度（10進）" before Text1
    Label* latitudeUnit = nullptr;   // "度" after Text1
    Label* longitude = nullptr;      // "経度（10進）" before Text2
    Label* longitudeUnit = nullptr;  // "度" after Text2
    Label* origin = nullptr;         // "原  点" before the longitude (column form)
};

class CoordSystemBlock {
    Form* form_;
    Control* box_;

public:
    explicit CoordSystemBlock(Form* form, Control* container = nullptr);

    TV_BLOCK_CONTROLS(ListBox, List2)
    TV_BLOCK_CONTROLS(CommandButton, Command3)  // "←"
    TV_BLOCK_CONTROLS(TextBox, Text1, Text2)    // origin latitude, longitude (central meridian)
    TV_BLOCK_CONTROLS(Label, Label17)           // description of the row last applied
    TV_BLOCK_CONTROLS(Frame, Frame1000)
    TV_BLOCK_CONTROLS_IN(Frame1000, OptionButton, Option1001, Option1002)  // "日本測地系", "世界測地系"

    // The wide form, 11040 twips wide and 2420 high from (left, top): the
    // list, the "←" button beside it, the heading, the origin boxes with
    // their labels and units and the description under them, the datum
    // frame at the right. The labels get their captions (the heading
    // `headingText`).
    void place(int left, int top, const CoordSystemLabels& labels, const std::string& headingText = "座標系の原点");
    // The column form, 3760 twips wide and 4980 high from (left, top): the
    // heading, the list, the "←" button with the latitude box, the longitude
    // box (after the origin label), the description, the datum frame. The
    // labels get their captions (the heading "座標系と原点").
    void placeColumn(int left, int top, const CoordSystemLabels& labels);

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
    // it. False, after a message, when a box holds no number or the origin
    // lies off the globe (OriginRangeMessage): the caller abandons its run.
    bool setup(double referenceLongitude, ProjectionOrigin& origin);
    // setup without the message box (CoordZoneSetupFault): its refusal, or
    // "" once the origin is set.
    std::string setupFault(double referenceLongitude, ProjectionOrigin& origin);
};

// The same steps on controls that a window holds itself.
void FillCoordSystemList(ListBox& list2, Label& label17);
void CoordZoneApply(const ListBox& list2, TextBox& text1, TextBox& text2, Label& label17);
bool CoordZoneSetup(const TextBox& text1, TextBox& text2, double referenceLongitude, ProjectionOrigin& origin);
// CoordZoneSetup without the message box: its refusal, or "" once the origin
// is set (for a caller that ends what it is doing before it tells why).
std::string CoordZoneSetupFault(const TextBox& text1, TextBox& text2, double referenceLongitude,
                                ProjectionOrigin& origin);

}  // namespace tv
