// The coordinate-system table (the 19 Japanese plane rectangular systems, the
// UTM zones 51 to 56 and the automatic UTM zone) and the rule that turns a
// window's origin fields into the origin, scale and central meridian of its
// projection runs.
#pragma once

#include <array>
#include <string>

#include "core/projection.h"

namespace tv {

struct CoordSystemRow {
    double lat0;              // origin latitude, decimal degrees; 0 for the UTM rows
    double lon0;              // central meridian, decimal degrees; 0 for the automatic zone
    const char* description;  // the list box text
};

inline constexpr int kCoordSystemRowCount = 26;
// The row selected when a window opens: plane rectangular system IX.
inline constexpr int kCoordSystemDefaultRow = 9;

// Rows 1 to 26 at indices 0 to 25.
const std::array<CoordSystemRow, kCoordSystemRowCount>& CoordSystemTable();
// Row r (1 to 26).
const CoordSystemRow& CoordSystemTableRow(int r);

// Central meridian of the 6-degree UTM zone that holds a longitude:
// Int(L / 6) * 6 + 3 with Int rounding down, so a longitude on a zone border
// belongs to the zone east of it (138 gives 141; -75 gives -75).
double AutoZoneMeridian(double longitude);

// What one projection run passes to xycoord with every point.
struct ProjectionOrigin {
    double cido0 = 0;
    double ckeido0 = 0;
    int utm = 0;
    // True when the meridian was chosen from the reference longitude (origin
    // latitude and longitude both 0); the caller writes it back into its
    // origin-longitude field.
    bool zoneChosen = false;
};

// The zone rule: origin latitude 0 means UTM (scale 0.9996); origin latitude
// and longitude both 0 mean the zone that holds referenceLongitude.
ProjectionOrigin UtmZoneRule(double originLat, double originLon, double referenceLongitude);

// The message for a position off the globe: a longitude outside ±360 or a
// latitude outside ±90 (the longitude told first), naming the box labels of
// the form it was typed in; "" for a position that converts.
std::string PositionRangeMessage(double lat, double lon, const std::string& latName, const std::string& lonName);

// The refusal of an origin from which the projection gives no finite
// coordinates: origin boxes (latitude `lat`, longitude `lon` as typed)
// outside ±90 and ±360 (PositionRangeMessage with the boxes' names), or a
// meridian chosen from the data's longitude (o.zoneChosen) outside ±360. ""
// for an origin that projects every position on the globe to finite numbers.
std::string OriginRangeMessage(double lat, double lon, const ProjectionOrigin& o);

// The refusal of a position from a data file that projects to coordinates
// that are not finite numbers (a latitude or longitude far off the globe):
// "<what>（緯度 lat，経度 lon）の座標が数値になりません ...".
std::string ProjectedPointMessage(const std::string& what, double lat, double lon);

inline TransverseMercator MakeProjection(const ProjectionOrigin& o, Ellipsoid e) {
    return TransverseMercator(o.cido0, o.ckeido0, o.utm, e);
}

}  // namespace tv
