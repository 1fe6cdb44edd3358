// The coordinate-system table (the 19 Japanese plane rectangular systems, the
// UTM zones 51 to 56 and the automatic UTM zone) and the rule that turns a
// window's origin fields into the origin, scale and central meridian of its
// projection runs.
#pragma once

#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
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

// The longitude of a set of longitudes taken as one, within ±180 degrees:
// the reference longitude of an automatic zone. Longitudes that all lie
// within ±180 and span less than 180 degrees give their plain mean, summed
// in order (so (a + b) / 2 for two); any other set that lies, as angles,
// within an arc of less than half a turn gives the mean of the angles about
// the first longitude (each difference from it taken within ±180), brought
// into ±180 (the antimeridian as 180, never -180). So 0 and 360 give 0, and
// 178.44, 179.36, -179.97 and -178.8, four places across 180 degrees, give
// 179.7575. A set that no half turn holds (-170, 0 and 170) has no mean that
// keeps every member near it; it gives the direction of the sum of its
// longitudes as unit vectors (180 for that set, 0 where they cancel),
// whatever their order. No longitudes give 0.
double MeanLongitude(std::span<const double> longitudes);
inline double MeanLongitude(std::initializer_list<double> longitudes) {
    return MeanLongitude(std::span<const double>(longitudes.begin(), longitudes.size()));
}

// Central meridian of the 6-degree UTM zone that holds a longitude, which is
// first brought into ±180 degrees (a value within ±180 stays as it is):
// Int(L / 6) * 6 + 3 with Int rounding down, so a longitude on a zone border
// belongs to the zone east of it (138 gives 141; -75 gives -75), and 180
// itself belongs to zone 60 (meridian 177). 360 gives 3, -180 gives -177.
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
// and longitude both 0 mean the zone that holds referenceLongitude
// (AutoZoneMeridian; a caller with several longitudes passes their
// MeanLongitude).
ProjectionOrigin UtmZoneRule(double originLat, double originLon, double referenceLongitude);

// The one test of a position on the globe: a latitude within ±90 degrees and
// a longitude within ±360, each a finite number. About an origin that passes
// it, the projection takes every position that passes it to finite
// coordinates; a position that fails it is a slip or a broken file, which
// would become a point thousands of kilometres away or no number at all.
inline bool LatitudeOnGlobe(double lat) { return std::fabs(lat) <= 90; }
inline bool LongitudeOnGlobe(double lon) { return std::fabs(lon) <= 360; }
inline bool PositionOnGlobe(double lat, double lon) { return LatitudeOnGlobe(lat) && LongitudeOnGlobe(lon); }

// The refusal of a position typed in boxes that lies off the globe (the
// longitude told first), naming the box labels of the form it was typed in
// and the range to type; "" for a position on the globe.
std::string PositionRangeMessage(double lat, double lon, const std::string& latName, const std::string& lonName);

// The refusal of a position read from a file that lies off the globe (the
// longitude told first), "" for one on the globe: `what` names where it was
// read (a record's number and name, a header field), latGiven and lonGiven
// are its latitude and longitude as the file gives them (degrees, minutes and
// seconds, say; the decimal value when empty):
// "<what>の緯度 <given> が -90 度から 90 度までにありません．…".
std::string FilePositionMessage(const std::string& what, double lat, double lon, const std::string& latGiven = {},
                                const std::string& lonGiven = {});

// The refusal of an origin from which the projection gives no finite
// coordinates: origin boxes (latitude `lat`, longitude `lon` as typed)
// off the globe (PositionRangeMessage with the boxes' names), or a meridian
// chosen from the data's longitude (o.zoneChosen) outside ±360. "" for an
// origin that projects every position on the globe to finite numbers.
std::string OriginRangeMessage(double lat, double lon, const ProjectionOrigin& o);

inline TransverseMercator MakeProjection(const ProjectionOrigin& o, Ellipsoid e) {
    return TransverseMercator(o.cido0, o.ckeido0, o.utm, e);
}

}  // namespace tv
