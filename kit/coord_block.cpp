#include "kit/coord_block.h"

#include "core/numform.h"
#include "platform/app.h"
#include "platform/pickers.h"

namespace tv {

namespace {

bool OriginNumbers(const TextBox& text1, const TextBox& text2, double& lat, double& lon) {
    return StrictNumber(text1.text(), lat) && StrictNumber(text2.text(), lon);
}

}  // namespace

void FillCoordSystemList(ListBox& list2, Label& label17) {
    list2.clear();
    label17.setCaption("");
    for (const CoordSystemRow& r : CoordSystemTable()) list2.addItem(r.description);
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

bool CoordZoneSetup(const TextBox& text1, TextBox& text2, double referenceLongitude, ProjectionOrigin& origin) {
    double lat = 0, lon = 0;
    if (!OriginNumbers(text1, text2, lat, lon)) {
        WarningBox("座標系の原点の緯度と経度を数値で入力してください");
        return false;
    }
    origin = UtmZoneRule(lat, lon, referenceLongitude);
    if (origin.zoneChosen) text2.setText(NumberText(origin.ckeido0));
    return true;
}

CoordSystemBlock::CoordSystemBlock(Form* form, Control* container)
    : List2(form, "List2", container),
      Command3(form, "Command3", container),
      Text1(form, "Text1", container),
      Text2(form, "Text2", container),
      Label17(form, "Label17", container),
      Frame1000(form, "Frame1000", container),
      Option1001(form, "Option1001", &Frame1000),
      Option1002(form, "Option1002", &Frame1000) {
    Command3.setCaption("←");
    Option1001.setCaption("日本測地系");
    Option1002.setCaption("世界測地系");
    Command3.Click = [this] { Command3_Click(); };
    DblClickForward(List2, Command3);
}

void CoordSystemBlock::load(Ellipsoid defaultDatum) {
    FillCoordSystemList(List2, Label17);
    Command3_Click();
    if (defaultDatum == Ellipsoid::Bessel) Option1001.setValue(true);
    else Option1002.setValue(true);
}

void CoordSystemBlock::Command3_Click() { CoordZoneApply(List2, Text1, Text2, Label17); }

Ellipsoid CoordSystemBlock::ellipsoid() const {
    return Option1001.value() ? Ellipsoid::Bessel : Ellipsoid::GRS80;
}

bool CoordSystemBlock::wantsZoneFromData() const {
    double lat = 0, lon = 0;
    return OriginNumbers(Text1, Text2, lat, lon) && lat == 0 && lon == 0;
}

bool CoordSystemBlock::setup(double referenceLongitude, ProjectionOrigin& origin) {
    return CoordZoneSetup(Text1, Text2, referenceLongitude, origin);
}

}  // namespace tv
