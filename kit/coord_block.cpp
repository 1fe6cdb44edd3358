/*
 * Fills and reads the coordinate-system block. The list is filled from CoordSystemTable, and a
 * selected row is copied into the origin boxes and the description label. Before a run, the boxes
 * are parsed strictly and passed through UtmZoneRule to give a ProjectionOrigin. The free
 * functions work on controls that a window owns, and CoordSystemBlock forwards its own controls to
 * them.
 */
#include "kit/coord_block.h"

#include "core/numform.h"
#include "platform/app.h"
#include "platform/pickers.h"

namespace tv {

namespace {

// The && stops at a bad latitude, so lon is then left untouched; both boxes must parse for true.
bool OriginNumbers(const TextBox& text1, const TextBox& text2, double& lat, double& lon) {
    return StrictNumber(text1.text(), lat) && StrictNumber(text2.text(), lon);
}

}  // namespace

void FillCoordSystemList(ListBox& list2, Label& label17) {
    list2.clear();
    label17.setCaption("");
    for (const CoordSystemRow& r : CoordSystemTable()) list2.addItem(r.description);
    // Table rows are numbered from one and list indexes from zero, hence the minus one.
    list2.setListIndex(kCoordSystemDefaultRow - 1);
}

void CoordZoneApply(const ListBox& list2, TextBox& text1, TextBox& text2, Label& label17) {
    const int i = list2.listIndex();
    if (i < 0 || i >= kCoordSystemRowCount) return;
    const CoordSystemRow& r = CoordSystemTable()[static_cast<std::size_t>(i)];
    text1.setText(NumberText(r.lat0));
    text2.setText(NumberText(r.lon0));
    label17.setCaption(r.description);
}

std::string CoordZoneSetupFault(const TextBox& text1, TextBox& text2, double referenceLongitude,
                                ProjectionOrigin& origin) {
    double lat = 0, lon = 0;
    if (!OriginNumbers(text1, text2, lat, lon)) return "座標系の原点の緯度と経度を半角の数値で入力してください";
    const ProjectionOrigin chosen = UtmZoneRule(lat, lon, referenceLongitude);
    // An origin off the globe projects to numbers that are not finite.
    if (std::string m = OriginRangeMessage(lat, lon, chosen); !m.empty()) return m;
    // The origin is written only after both checks pass, so a refused setup leaves the caller's
    // previous origin as it was.
    origin = chosen;
    // When the zone rule chose the meridian, the box shows it, so the next run starts from that
    // value.
    if (origin.zoneChosen) text2.setText(NumberText(origin.ckeido0));
    return {};
}

bool CoordZoneSetup(const TextBox& text1, TextBox& text2, double referenceLongitude, ProjectionOrigin& origin) {
    const std::string fault = CoordZoneSetupFault(text1, text2, referenceLongitude, origin);
    if (!fault.empty()) WarningBox(fault);
    return fault.empty();
}

CoordSystemBlock::CoordSystemBlock(Form* form, Control* container) : form_(form), box_(container) {
    Command3.setCaption("←");
    Option1001.setCaption("日本測地系");
    Option1002.setCaption("世界測地系");
    // A double click on the list acts as a click on the arrow button.
    TV_CLICKS(Command3)
    DblClickForward(List2, Command3);
}

namespace {

void PlaceLabel(Label* l, const char* caption, int left, int top, int width, int height) {
    // A window without this label passes null and the step is skipped.
    if (!l) return;
    l->setCaption(caption);
    l->move(left, top, width, height);
}

}  // namespace

void CoordSystemBlock::place(int left, int top, const CoordSystemLabels& labels, const std::string& headingText) {
    List2.move(left, top, 4200, 1600);
    Command3.move(left + 4320, top + 500, 500, 375);
    PlaceLabel(labels.heading, headingText.c_str(), left + 4980, top, 3000, 255);
    PlaceLabel(labels.latitude, "緯度（10進）", left + 4980, top + 360, 1300, 255);
    Text1.move(left + 6360, top + 330, 1900, 300);
    PlaceLabel(labels.latitudeUnit, "度", left + 8320, top + 360, 400, 255);
    PlaceLabel(labels.longitude, "経度（10進）", left + 4980, top + 760, 1300, 255);
    Text2.move(left + 6360, top + 730, 1900, 300);
    PlaceLabel(labels.longitudeUnit, "度", left + 8320, top + 760, 400, 255);
    // The description runs under the datum frame to the block's right
    // edge, with the lines of the longest row (the twelfth system's list of
    // cities).
    Label17.move(left + 4980, top + 1140, 6060, 1280);
    Frame1000.move(left + 8880, top, 2160, 1000);
    // The options are placed inside Frame1000, so these coordinates are relative to the frame and
    // stay the same wherever the frame sits.
    Option1001.move(120, 260, 1900, 300);
    Option1002.move(120, 600, 1900, 300);
}

void CoordSystemBlock::placeColumn(int left, int top, const CoordSystemLabels& labels) {
    PlaceLabel(labels.heading, "座標系と原点", left, top, 3760, 270);
    List2.move(left, top + 280, 3760, 1300);
    Command3.move(left, top + 1640, 500, 300);
    PlaceLabel(labels.latitude, "緯度（10進）", left + 580, top + 1670, 1200, 270);
    Text1.move(left + 1820, top + 1640, 1660, 300);
    PlaceLabel(labels.latitudeUnit, "度", left + 3520, top + 1670, 240, 270);
    PlaceLabel(labels.origin, "原  点", left, top + 2030, 560, 270);
    PlaceLabel(labels.longitude, "経度（10進）", left + 580, top + 2030, 1200, 270);
    Text2.move(left + 1820, top + 2000, 1660, 300);
    PlaceLabel(labels.longitudeUnit, "度", left + 3520, top + 2030, 240, 270);
    // The lines of the longest row (the twelfth system's list of cities).
    Label17.move(left, top + 2380, 3760, 1900);
    Frame1000.move(left, top + 4320, 3760, 660);
    Option1001.move(120, 260, 1500, 300);
    // The options sit side by side here, at x 120 and 1740, because the frame is only 660 high.
    Option1002.move(1740, 260, 1500, 300);
}

void CoordSystemBlock::load(Ellipsoid defaultDatum) {
    FillCoordSystemList(List2, Label17);
    // Applies the default row chosen by the fill, so the origin boxes and the description match
    // the list from the start.
    Command3_Click();
    if (defaultDatum == Ellipsoid::Bessel) Option1001.setValue(true);
    else Option1002.setValue(true);
}

void CoordSystemBlock::Command3_Click() { CoordZoneApply(List2, Text1, Text2, Label17); }

// Only Option1001 is read: any other state reports GRS80.
Ellipsoid CoordSystemBlock::ellipsoid() const { return Option1001.value() ? Ellipsoid::Bessel : Ellipsoid::GRS80; }

bool CoordSystemBlock::wantsZoneFromData() const {
    double lat = 0, lon = 0;
    // Only exact zeros count: "0" and "0" give true, "0.0001" and "0" give false, and an empty box
    // gives false because it fails the strict parse.
    return OriginNumbers(Text1, Text2, lat, lon) && lat == 0 && lon == 0;
}

bool CoordSystemBlock::setup(double referenceLongitude, ProjectionOrigin& origin) {
    return CoordZoneSetup(Text1, Text2, referenceLongitude, origin);
}

std::string CoordSystemBlock::setupFault(double referenceLongitude, ProjectionOrigin& origin) {
    return CoordZoneSetupFault(Text1, Text2, referenceLongitude, origin);
}

}  // namespace tv
