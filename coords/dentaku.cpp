/*
 * The calculator window turns one position into plane coordinates and a mesh code. Both entry
 * buttons read their boxes and go through ShowPosition, which checks the range, builds the origin
 * from Block, checks the projection's reach and fills x, y and mesh, or refuses through
 * RefusePosition. The GPS button opens the serial link; each complete sentence reaches LineAnal,
 * which writes a fix into the decimal boxes and runs Command2_Click with fromGps_ set. on_ tells
 * whether the link is open and is cleared by GpsOff and Form_Unload.
 */
#include "coords/dentaku.h"

#include <cmath>

#include "coords/box_numbers.h"
#include "core/mesh_code.h"
#include "core/numform.h"
#include "core/projection_reach.h"
#include "platform/app.h"

namespace tv {

namespace {

// A number as the GPS input writes it: the number text without its blank.
std::string WithoutBlank(double v) {
    std::string t = NumberText(v);
    // Only a leading blank is dropped: " 135.2" becomes "135.2", while text starting with anything
    // else is kept whole.
    if (!t.empty() && t[0] == ' ') t.erase(0, 1);
    return t;
}

// The degrees keep the sign of the angle also where they are 0: "-0".
void SetNumbers(TextBox& d, TextBox& m, TextBox& s, const DegreesMinutesSeconds& v) {
    // signbit tells -0 from 0, which compare equal; only a negative zero degree part gets the
    // literal "-0", so the minus of an angle such as -0.5 is not lost.
    d.setText(v.d == 0 && std::signbit(v.d) ? "-0" : NumberText(v.d));
    m.setText(NumberText(v.m));
    s.setText(NumberText(v.s));
}

}  // namespace

CalculatedPoint CalculatePoint(const TransverseMercator& projection, double lat, double lon) {
    CalculatedPoint p;
    // project writes x and y through its out-parameters; the mesh code comes from the same
    // latitude and longitude, not from x and y.
    projection.project(lat, lon, p.x, p.y);
    p.mesh = MeshCode3FromLatLong(lat, lon);
    return p;
}

dentaku::dentaku() : Form("dentaku") {
    setCaption("緯度・経度から都市計画図の平面直交座標へBL INTO NE");
    setSize(11400, 8400);

    Label24.setCaption("緯度と経度を横メルカトル図法の座標（平面直角座標やUTM）に変換します．");
    Label24.move(240, 120, 10800, 300);

    // Left column: degrees, minutes, seconds; decimal degrees; the results.
    auto dmsRow = [](int top, Label& head, const char* caption, TextBox& d, Label& dl, TextBox& m, Label& ml,
                     TextBox& s, Label& sl) {
        head.setCaption(caption);
        head.move(240, top, 1400, 270);
        d.move(240, top + 300, 700, 300);
        dl.setCaption("度");
        dl.move(980, top + 330, 250, 270);
        m.move(1270, top + 300, 600, 300);
        ml.setCaption("分");
        ml.move(1910, top + 330, 250, 270);
        s.move(2200, top + 300, 1200, 300);
        sl.setCaption("秒");
        sl.move(3440, top + 330, 250, 270);
    };
    // Longitude is the upper row: Command1_Click reads Text8 to Text10 as longitude and Text5 to
    // Text7 as latitude.
    dmsRow(600, Label1, "経度（東経）", Text8, Label2, Text9, Label3, Text10, Label4);
    dmsRow(1300, Label5, "緯度（北緯）", Text5, Label6, Text6, Label7, Text7, Label8);
    Command1.setCaption("↓　座標計算");
    Command1.move(240, 2050, 1800, 390);

    auto numberRow = [](int top, Label& head, const char* caption, TextBox& box, Label* unit, const char* unitText,
                        int boxWidth) {
        head.setCaption(caption);
        head.move(240, top + 30, 1400, 270);
        box.move(1700, top, boxWidth, 300);
        if (unit) {
            unit->setCaption(unitText);
            unit->move(1700 + boxWidth + 60, top + 30, 1000, 270);
        }
    };
    numberRow(2600, Label9, "経度（10進）", Text12, &Label10, "度（10進）", 1900);
    numberRow(3000, Label11, "緯度（10進）", Text11, &Label12, "度（10進）", 1900);
    Command2.setCaption("↓　座標計算");
    Command2.move(240, 3450, 1800, 390);
    numberRow(4000, Label13, "地域メッシュ", Text13, nullptr, "", 1900);
    numberRow(4400, Label14, "Ｘ座標（東へ）", Text3, &Label15, "ｍ", 2300);
    numberRow(4800, Label16, "Ｙ座標（北へ）", Text4, &Label18, "ｍ", 2300);
    // numberRow gives unit labels a width of 1000; the two metre labels are narrowed to 300 in
    // place.
    Label15.move(Label15.left(), Label15.top(), 300, 270);
    Label18.move(Label18.left(), Label18.top(), 300, 270);

    // Between the columns: the GPS readouts.
    Label140.move(4800, 600, 1600, 270);
    Label144.move(4800, 1000, 1600, 270);
    Label141.move(4800, 1300, 1600, 270);
    Label143.move(4800, 1700, 1600, 270);
    Label142.move(4800, 2000, 1600, 270);

    // Right column: the GPS controls, then the coordinate-system block.
    Command140.setCaption("GPS off");
    Command140.move(6700, 560, 1300, 390);
    Label19.setCaption("Com ポート");
    Label19.move(8200, 600, 1100, 270);
    Text140.move(9400, 570, 700, 300);
    Label20.setCaption("Bcon freq");
    Label20.move(8200, 1000, 1100, 270);
    Text149.move(9400, 970, 1000, 300);

    Label21.setCaption("座標系の原点");
    Label21.move(6700, 1500, 1400, 270);
    Block.List2.move(6700, 1800, 4400, 1800);
    Block.Command3.move(6700, 3700, 500, 330);
    Label22.setCaption("経度（10進）");
    Label22.move(7300, 3730, 1200, 270);
    Block.Text2.move(8550, 3700, 1900, 300);
    Label23.setCaption("度");
    Label23.move(10500, 3730, 250, 270);
    Label25.setCaption("緯度（10進）");
    Label25.move(7300, 4130, 1200, 270);
    Block.Text1.move(8550, 4100, 1900, 300);
    Label26.setCaption("度");
    Label26.move(10500, 4130, 250, 270);
    Block.Frame1000.move(6700, 4550, 4400, 660);
    Block.Option1001.setCaption("日本測地系TKY");
    Block.Option1001.move(120, 240, 2000, 300);
    Block.Option1002.setCaption("世界測地系JGD");
    Block.Option1002.move(2240, 240, 2000, 300);
    // The longest row description takes eight lines.
    Block.Label17.move(6700, 5350, 4400, 2200);

    // Besides the three buttons, each complete sentence from the GPS link is handed to LineAnal.
    TV_CLICKS(Command1, Command2, Command140)
    gps_.onSentence = [this](std::string& s) { LineAnal(s); };
}

void dentaku::Form_Load() {
    // All number boxes, the origin's included, start at 0 so either button has numbers to read;
    // the mesh box and the beacon frequency start empty, and the port starts at 1.
    for (TextBox* t : {&Block.Text1, &Block.Text2, &Text3, &Text4, &Text5, &Text6, &Text7, &Text8, &Text9, &Text10,
                       &Text11, &Text12})
        t->setText("0");
    Text13.setText("");
    Text140.setText("1");
    Text149.setText("");
    for (Label* l : {&Label140, &Label141, &Label142, &Label143, &Label144}) l->setCaption("");
    Block.load(Ellipsoid::GRS80);
}

void dentaku::Form_Unload(int& cancel) {
    (void)cancel;
    // An open port is closed on unload; cancel is never set, so the window always closes.
    if (on_) {
        gps_.close();
        on_ = false;
    }
}

void dentaku::ClearResults(Entry entry) {
    // x, y and the mesh code are always cleared. A decimal entry keeps its own typed boxes, while
    // a DMS entry also clears the decimal boxes its conversion would have filled.
    for (TextBox* t : {&Text3, &Text4, &Text13}) t->setText("");
    if (entry == Entry::Dms)
        for (TextBox* t : {&Text11, &Text12}) t->setText("");
}

void dentaku::RefusePosition(Entry entry, const std::string& message) {
    if (fromGps_) {
        // Every later fix would be refused as this one: GPS input stops
        // first, as "GPS on" pressed stops it, and one message tells why.
        GpsOff();
        WarningBox(message + "　GPS を止めました");
    } else {
        WarningBox(message);
    }
    ClearResults(entry);
}

bool dentaku::ShowPosition(Entry entry, double lat, double lon, const char* latName, const char* lonName) {
    // The steps run in order: position range, then origin, then reach, then a finite result. Each
    // refusal returns before a later step uses what the earlier one guaranteed.
    if (const std::string m = PositionRangeMessage(lat, lon, latName, lonName); !m.empty()) {
        RefusePosition(entry, m);
        return false;
    }
    // Origin boxes without numbers, or an origin off the globe, are refused
    // as a position off it is.
    ProjectionOrigin origin;
    // The position's longitude is handed over with the origin to fill; a non-empty message means
    // no usable origin.
    if (const std::string m = Block.setupFault(lon, origin); !m.empty()) {
        RefusePosition(entry, m);
        return false;
    }
    if (!WithinProjectionReach(lat, lon, origin, Block.ellipsoid())) {
        // The message names both position boxes by their labels and gives the position's longitude
        // beside the origin's ckeido0.
        RefusePosition(entry, ProjectionReachMessage(std::string("「") + latName + "」「" + lonName + "」の位置", lon,
                                                     origin.ckeido0, false));
        return false;
    }
    const CalculatedPoint p = CalculatePoint(MakeProjection(origin, Block.ellipsoid()), lat, lon);
    // The projection can still yield an infinity or NaN for some origins; that result is refused
    // rather than shown.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
        RefusePosition(entry, "座標系の原点からは座標が求められません．原点の緯度と経度を確かめてください");
        return false;
    }
    Text3.setText(NumberText(p.x));
    Text4.setText(NumberText(p.y));
    Text13.setText(p.mesh);
    return true;
}

void dentaku::Command1_Click() {
    constexpr Entry kEntry = Entry::Dms;
    double ld = 0, lm = 0, ls = 0, kd = 0, km = 0, ks = 0;
    std::string message;
    // Boxes are read longitude first, matching the order of the names; the first box without a
    // number stops the click with a message naming its row.
    if (!BoxNumbers({{&Text8, &kd}, {&Text9, &km}, {&Text10, &ks}, {&Text5, &ld}, {&Text6, &lm}, {&Text7, &ls}},
                    {"経度（東経）", "経度（東経）", "経度（東経）", "緯度（北緯）", "緯度（北緯）", "緯度（北緯）"},
                    message))
        return RefusePosition(kEntry, message);
    // Contradicting signs among degrees, minutes and seconds are refused per angle, longitude
    // before latitude.
    if (DegreesSignsContradict(kd, km, ks)) return RefusePosition(kEntry, DegreesSignsBoxMessage("経度（東経）"));
    if (DegreesSignsContradict(ld, lm, ls)) return RefusePosition(kEntry, DegreesSignsBoxMessage("緯度（北緯）"));
    const double lat = DecimalDegrees(ld, lm, ls);
    const double lon = DecimalDegrees(kd, km, ks);
    if (!ShowPosition(kEntry, lat, lon, "緯度（北緯）", "経度（東経）")) return;
    // The decimal boxes are filled only after success, so a refused entry leaves them cleared by
    // ClearResults.
    Text11.setText(NumberText(lat));
    Text12.setText(NumberText(lon));
}

void dentaku::Command2_Click() {
    constexpr Entry kEntry = Entry::Decimal;
    double lat = 0, lon = 0;
    std::string message;
    if (!BoxNumbers({{&Text12, &lon}, {&Text11, &lat}}, {"経度（10進）", "緯度（10進）"}, message))
        return RefusePosition(kEntry, message);
    if (!ShowPosition(kEntry, lat, lon, "緯度（10進）", "経度（10進）")) return;
    // The accepted decimal entry is echoed back into the DMS boxes; for example, 35.5 becomes 35,
    // 30 and 0.
    SetNumbers(Text5, Text6, Text7, ToDegreesMinutesSeconds(lat));
    SetNumbers(Text8, Text9, Text10, ToDegreesMinutesSeconds(lon));
}

void dentaku::GpsOff() {
    gps_.close();
    Command140.setCaption("GPS off");
    for (Label* l : {&Label140, &Label141, &Label142, &Label143, &Label144}) l->setCaption("");
    on_ = false;
}

void dentaku::Command140_Click() {
    // A click while on switches GPS off; the busy check below does not stand in its way.
    if (on_) {
        GpsOff();
        return;
    }
    // busy blocks a second switch-on while an open or the yields below are still in progress.
    if (gps_.busy) return;
    int port = 0;
    if (!GpsPortNumber(Text140.text(), port)) {
        WarningBox("「Com ポート」には 1 から 255 のポート番号を入力してください");
        return;
    }
    if (!GpsBeaconTextUsable(Text149.text())) {
        WarningBox("「Bcon freq」には周波数（kHz）を入力するか，空欄にしてください");
        return;
    }
    gps_.busy = true;
    struct Clear {
        bool& b;
        ~Clear() { b = false; }
    } clear{gps_.busy};
    if (!gps_.open(port)) {
        WarningBox("Com ポート " + std::to_string(port) + " を開けません");
        return;
    }
    // The world geodetic system option is selected for GPS input.
    Block.Option1002.setValue(true);
    Command140.setCaption("GPS on");
    on_ = true;
    Label143.setCaption("高度");
    Label144.setCaption("HDOP精度");
    // Other events run during the yield, and a click on Command140 or closing the window can clear
    // on_; the check below stops the setup in that case.
    letEventsThrough();
    // The window may have been closed, or GPS switched off, during the yield.
    if (!on_) return;
    // sendSetup gets the beacon text, which may be empty, as checked above.
    gps_.sendSetup(Text149.text());
    letEventsThrough();
}

void dentaku::LineAnal(std::string& ain) {
    // The sentence is decoded first and then emptied, whatever its kind, as the header promises.
    const GgaFix fix = DecodeGga(ain);
    ain.clear();
    switch (fix.kind) {
        case GgaFix::Kind::Other:
        // Other sentences, and GGA without a position, change nothing. A sentence without a fix
        // only shows its quality and blanks the HDOP and altitude readouts.
        case GgaFix::Kind::NoPosition: return;
        case GgaFix::Kind::NoFix:
            Label140.setCaption(GpsQualityText(fix.quality));
            Label141.setCaption("");
            Label142.setCaption("");
            return;
        case GgaFix::Kind::Fix: break;
    }
    // The fix goes into the decimal boxes that Command2_Click reads, so it goes through every
    // check a typed position does.
    Text12.setText(WithoutBlank(fix.lon));
    Text11.setText(WithoutBlank(fix.lat));
    Label142.setCaption(fix.altitude);
    Label141.setCaption(fix.hdop);
    Label140.setCaption(GpsQualityText(fix.quality));
    // fromGps_ is true only for this call, so a refusal inside it switches GPS off.
    fromGps_ = true;
    Command2_Click();
    fromGps_ = false;
}

}  // namespace tv
