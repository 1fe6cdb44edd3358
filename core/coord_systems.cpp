#include "core/coord_systems.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/degrees.h"
#include "core/numform.h"
#include "core/pi.h"

namespace tv {

namespace {

struct RowSource {
    double lat0;
    int degrees;
    int minutes;
    const char* description;
};

// Origin longitudes are degrees + minutes / 60, computed as doubles so that
// the text a window shows reads back to the same value.
constexpr RowSource kRows[kCoordSystemRowCount] = {
    {33, 129, 30, "第１系：長崎県，鹿児島県の一部（奄美諸島，北緯27°-32°かつ東経128°18'-130°）"},
    {33, 131, 0,
     "第２系：福岡県，佐賀県，熊本県，大分県，宮崎県，鹿児島県の一部（九州本島，屋久島・種子島，第１系以外）"},
    {36, 132, 10, "第３系：山口県，島根県，広島県"},
    {33, 133, 30, "第４系：香川県，愛媛県，徳島県，高知県"},
    {36, 134, 20, "第５系：兵庫県，鳥取県，岡山県"},
    {36, 136, 0, "第６系：京都府，大阪府，福井県，滋賀県，三重県，奈良県，和歌山県"},
    {36, 137, 10, "第７系：石川県，富山県，岐阜県，愛知県"},
    {36, 138, 30, "第８系：新潟県，長野県，山梨県，静岡県"},
    {36, 139, 50,
     "第９系：福島県，栃木県，茨城県，埼玉県，千葉県，群馬県，神奈川県，東京都（本州，伊豆諸島，北緯28°以北）"},
    {40, 140, 50, "第１０系：青森県，秋田県，山形県，岩手県，宮城県"},
    {44, 140, 15, "第１１系：小樽市，函館市，伊達市，胆振支庁（有珠郡，虻田郡），檜山支庁，後志支庁，渡島支庁"},
    {44, 142, 15,
     "第１２系：札幌市，旭川市，稚内市，留萌市，美唄市，夕張市，岩見沢市，苫小牧市，室蘭市，士別市，名寄市，芦別市，赤平市，三笠市，滝川市，砂川市，江別市，千歳市，歌志内市，深川市，紋別市，富良野市，登別市，恵庭市，石狩支庁，網走支庁（紋別郡），上川支庁，宗谷支庁，日高支庁，胆振支庁（有珠郡と虻田郡以外），空知支庁，留萌支庁"},
    {44, 144, 15,
     "第１３系：北見市，帯広市，釧路市，網走市，根室市，根室支庁，釧路支庁，網走支庁（紋別郡以外），十勝支庁"},
    {26, 142, 0, "第１４系：東京都（小笠原，北緯28°以南かつ東経140°30'-143°）"},
    {26, 127, 30, "第１５系：沖縄県（沖縄群島，東経126°-130°）"},
    {26, 124, 0, "第１６系：沖縄県（先島諸島，東経126°以西）"},
    {26, 131, 0, "第１７系：沖縄県（大東島，東経130°以東）"},
    {20, 136, 0, "第１８系：東京都（北緯28°以南かつ東経140°30'以西）"},
    {26, 154, 0, "第１９系：東京都（北緯28°以南かつ東経143°以東）"},
    {0, 123, 0, "ＵＴＭ５１： 120°≦東経＜126°"},
    {0, 129, 0, "ＵＴＭ５２： 126°≦東経＜132°"},
    {0, 135, 0, "ＵＴＭ５３： 132°≦東経＜138°"},
    {0, 141, 0, "ＵＴＭ５４： 138°≦東経＜144°"},
    {0, 147, 0, "ＵＴＭ５５： 144°≦東経＜150°"},
    {0, 153, 0, "ＵＴＭ５６： 150°≦東経＜156°"},
    {0, 0, 0, "ＵＴＭ　ゾーン自動設定"},
};

std::array<CoordSystemRow, kCoordSystemRowCount> BuildTable() {
    std::array<CoordSystemRow, kCoordSystemRowCount> t{};
    for (int i = 0; i < kCoordSystemRowCount; ++i) {
        const RowSource& s = kRows[i];
        t[i] = CoordSystemRow{s.lat0, DecimalDegrees(s.degrees, s.minutes, 0), s.description};
    }
    return t;
}

}  // namespace

const std::array<CoordSystemRow, kCoordSystemRowCount>& CoordSystemTable() {
    static const std::array<CoordSystemRow, kCoordSystemRowCount> table = BuildTable();
    return table;
}

const CoordSystemRow& CoordSystemTableRow(int r) { return CoordSystemTable().at(r - 1); }

std::string PositionRangeMessage(double lat, double lon, const std::string& latName, const std::string& lonName) {
    if (!LongitudeOnGlobe(lon)) return "「" + lonName + "」には -360 度から 360 度までの経度を入力してください";
    if (!LatitudeOnGlobe(lat)) return "「" + latName + "」には -90 度から 90 度までの緯度を入力してください";
    return {};
}

std::string FilePositionMessage(const std::string& what, double lat, double lon, const std::string& latGiven,
                                const std::string& lonGiven) {
    auto refuse = [&](const char* name, double v, const std::string& given, const char* range) {
        return what + "の" + name + " " + (given.empty() ? PlainText(v) : given) + " が " + range +
               "にありません．ファイルの" + name + "を確かめてください　ファイルは書き出していません";
    };
    if (!LongitudeOnGlobe(lon)) return refuse("経度", lon, lonGiven, "-360 度から 360 度まで");
    if (!LatitudeOnGlobe(lat)) return refuse("緯度", lat, latGiven, "-90 度から 90 度まで");
    return {};
}

std::string OriginRangeMessage(double lat, double lon, const ProjectionOrigin& o) {
    if (std::string m = PositionRangeMessage(lat, lon, "座標系の原点の緯度", "座標系の原点の経度"); !m.empty())
        return m;
    if (o.zoneChosen && !LongitudeOnGlobe(o.ckeido0))
        return "データの経度から選んだ中央経線（" + PlainText(o.ckeido0) +
               " 度）が -360 度から 360 度までにありません．データの経度を確かめるか，座標系の原点を指定してください";
    return {};
}

namespace {

// The longitudes brought into ±180 degrees, in ascending order.
std::vector<double> SortedAngles(std::span<const double> longitudes) {
    std::vector<double> a;
    a.reserve(longitudes.size());
    for (double l : longitudes) a.push_back(std::remainder(l, 360));
    std::sort(a.begin(), a.end());
    return a;
}

// Whether the longitudes, taken as angles, lie within an arc of less than
// half a turn: some gap between neighbours round the circle is wider than
// half a turn.
bool WithinHalfTurn(std::span<const double> longitudes) {
    const std::vector<double> a = SortedAngles(longitudes);
    double widest = a.front() + 360 - a.back();
    for (std::size_t i = 1; i < a.size(); ++i) widest = std::max(widest, a[i] - a[i - 1]);
    return widest > 180;
}

// The direction of the sum of the longitudes as unit vectors, taken in
// ascending order so that the order of the set never matters; 0 where they
// cancel. The antimeridian is 180.
double ResultantLongitude(std::span<const double> longitudes) {
    double s = 0, c = 0;
    for (double l : SortedAngles(longitudes)) {
        s += std::sin(l / 180 * kPiNearest);
        c += std::cos(l / 180 * kPiNearest);
    }
    const double mean = std::remainder(std::atan2(s, c) / kPiNearest * 180, 360);
    return mean == -180 ? 180 : mean;
}

}  // namespace

double MeanLongitude(std::span<const double> longitudes) {
    if (longitudes.empty()) return 0;
    const double n = static_cast<double>(longitudes.size());
    double sum = 0, least = longitudes[0], most = longitudes[0];
    for (double l : longitudes) {
        sum += l;
        least = std::min(least, l);
        most = std::max(most, l);
    }
    // Within one half turn of the meridians written from -180 to 180 the
    // plain mean is the angle's mean already.
    if (least >= -180 && most <= 180 && most - least < 180) return sum / n;
    if (!WithinHalfTurn(longitudes)) return ResultantLongitude(longitudes);
    const double first = longitudes[0];
    double turns = 0;
    for (double l : longitudes) turns += std::remainder(l - first, 360);
    // The antimeridian is 180, the meridian of zone 60, whatever the order.
    const double mean = std::remainder(first + turns / n, 360);
    return mean == -180 ? 180 : mean;
}

double AutoZoneMeridian(double longitude) {
    // std::remainder keeps a value within ±180 as it is.
    const double l = std::remainder(longitude, 360);
    if (l == 180) return 177;
    return std::floor(l / 6) * 6 + 3;
}

ProjectionOrigin UtmZoneRule(double originLat, double originLon, double referenceLongitude) {
    ProjectionOrigin o;
    o.cido0 = originLat;
    o.ckeido0 = originLon;
    o.utm = 0;
    if (originLat == 0) {
        o.utm = 1;
        if (originLon == 0) {
            o.ckeido0 = AutoZoneMeridian(referenceLongitude);
            o.zoneChosen = true;
        }
    }
    return o;
}

}  // namespace tv
