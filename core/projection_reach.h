// The reach of the projection: the positions that TransverseMercator gives
// within 1 m of the exact transverse Mercator about the same origin, scale and
// ellipsoid. The series of TransverseMercator is exact near its meridian and
// drifts away from it (about 0.4 m at 10 degrees on the equator, 7 m at 15,
// 950 m at 30), so every window that projects asks ProjectionReach before it
// writes and refuses a position beyond it (ProjectionReachMessage).
#pragma once

#include <string>

#include "core/coord_systems.h"
#include "core/projection.h"

namespace tv {

// The largest distance, in metres, between the projection and the exact
// transverse Mercator of a position within reach.
inline constexpr double kProjectionReachMetres = 1;

// Positions this far (degrees) from the great circle of the meridian and its
// antimeridian, or farther, are beyond reach at once: the exact series itself
// diverges 90 degrees from that circle on the equator, and the positions
// within reach lie less than 16 degrees from it (11 degrees of longitude on
// the equator, wider where the meridians converge).
inline constexpr double kProjectionReachOffCircleDegrees = 30;

// The exact transverse Mercator (Krüger's series in the third flattening to
// the sixth order, good to a few nanometres within thousands of kilometres of
// the meridian) about an origin: easting from the meridian and northing from
// the origin latitude, in metres, with the scale of TransverseMercator
// (0.9999 for utm 0, 0.9996 for utm 1, 0 otherwise) and the same ellipsoid.
class ExactTransverseMercator {
public:
    ExactTransverseMercator(double cido0, double ckeido0, int utm, Ellipsoid ellipsoid);

    // The longitude is taken within ±180 degrees of the meridian as
    // TransverseMercator::project takes it. The series blows up towards the
    // two points 90 degrees from the meridian on the equator.
    void project(double cido, double ckeido, double& xx, double& yy) const;

private:
    // Krüger's series for a latitude and a longitude from the meridian, in
    // radians: the northing xi from the equator and the easting eta, in units
    // of the rectifying radius.
    void series(double phi, double lam, double& xi, double& eta) const;

    double k0A_;  // scale times the rectifying radius
    double e_;    // first eccentricity
    double alpha_[6];
    double xi0_;      // the rectifying latitude of the origin, radians
    double ckeido0_;  // the meridian, degrees
};

// Whether TransverseMercator about an origin gives a position within
// kProjectionReachMetres of ExactTransverseMercator about it. Positions off
// the globe (PositionOnGlobe) are not its business: a window refuses them
// first. Within 8 degrees of longitude from the meridian no comparison is
// needed (the projection stays within 0.1 m there); positions
// kProjectionReachOffCircleDegrees from the meridian's great circle are
// refused without one. A pole is within reach whatever its longitude.
class ProjectionReach {
public:
    ProjectionReach(double cido0, double ckeido0, int utm, Ellipsoid ellipsoid);
    ProjectionReach(const ProjectionOrigin& o, Ellipsoid ellipsoid)
        : ProjectionReach(o.cido0, o.ckeido0, o.utm, ellipsoid) {}

    bool holds(double cido, double ckeido) const;
    // How far, in metres, TransverseMercator lies from the exact projection
    // (infinity where either gives no finite numbers).
    double miss(double cido, double ckeido) const;
    double meridian() const { return ckeido0_; }

private:
    TransverseMercator tm_;
    ExactTransverseMercator exact_;
    double ckeido0_;
};

// One position: ProjectionReach(o, e).holds(lat, lon).
bool WithinProjectionReach(double lat, double lon, const ProjectionOrigin& o, Ellipsoid e);

// The refusal of a position beyond reach: `what` names it (a record's number
// and name, a cell, a sheet, the boxes it was typed in), lon is its longitude
// as given and meridian the central meridian used, told to four decimals
// ("139.8333" for 139°50′). It tells what to do: choose a zone or system that
// holds it, or apply the automatic zone again so that the data choose the
// meridian. That advice leads somewhere only where the automatic zone would
// choose another meridian; where it gives the one used
// (AutoZoneGivesSameOrigin), a window tells the span of its data instead
// (ProjectionSpanMessage). With toFile the close says that no file was
// written. `from` says how the automatic zone is applied again:
// - Data: "ＵＴＭ　ゾーン自動設定" and "←" in the window's coordinate-system
//   block;
// - LongitudeRange: the same, once the range the window collects is narrowed
//   to the data, as the meridian comes from that range;
// - GpsFix: "ＵＴＭ　ゾーン自動設定" and "設定" of the origin chooser that
//   "座標系原点設定" opens, so that the next fix chooses the meridian.
enum class AutoMeridianFrom { Data, LongitudeRange, GpsFix };
std::string ProjectionReachMessage(const std::string& what, double lon, double meridian, bool toFile = true,
                                   AutoMeridianFrom from = AutoMeridianFrom::Data);

// The westmost and eastmost of a set of positions as seen from a meridian:
// each longitude is taken as its offset from the meridian within ±180
// degrees (LongitudeNearMeridian), so that the ends of a set across the date
// line are the ends a map about the meridian shows (-170, 0 and 170 about
// 177: 0 in the west, -170 in the east). Of equal offsets the one taken first
// stays. The caller numbers the members it takes (a record, a row, a corner)
// and names the two ends by their numbers.
class LongitudeEnds {
public:
    struct End {
        long long member = -1;  // -1 before anything is taken
        double lon = 0;         // as taken
    };

    explicit LongitudeEnds(double meridian) : meridian_(meridian) {}
    void take(double lon, long long member);
    const End& west() const { return west_; }
    const End& east() const { return east_; }
    double meridian() const { return meridian_; }

private:
    double meridian_;
    End west_, east_;
    double westOffset_ = 0, eastOffset_ = 0;
};

// One end of a set as a refusal names it, with its longitude as given.
struct NamedLongitude {
    std::string name;
    double lon = 0;
};

// Whether applying the automatic zone again would project about the same
// origin: the origin is UTM (latitude 0) about the meridian that the
// automatic zone takes from `referenceLongitude` (the longitude a window
// passes to its zone rule, AutoZoneMeridian), a whole number of turns apart
// at most. So it is where the zone was chosen from the run's own data, and
// where a meridian kept from an earlier run or typed is the one those data
// choose; a window whose refusal it is tells the span of its data
// (ProjectionSpanMessage) instead of advising the automatic zone.
bool AutoZoneGivesSameOrigin(const ProjectionOrigin& origin, double referenceLongitude);

// The refusal of a run whose automatic zone gives its meridian from the run's
// own data (AutoZoneGivesSameOrigin) when a position of that data lies beyond
// reach: applying the automatic zone again would choose the same meridian.
// It names the westmost and eastmost of the data (LongitudeEnds) with their
// longitudes and the meridian, and advises splitting `whole` (the file, the
// range read or the image, as the window words it) by region or choosing a
// zone or plane system for each region. With toFile the close says that no
// file was written.
std::string ProjectionSpanMessage(const NamedLongitude& west, const NamedLongitude& east, double meridian,
                                  const std::string& whole = "ファイル", bool toFile = true);
// The same for the ends that `ends` took, about its meridian, each named by
// name(member).
template <class Name>
std::string ProjectionSpanMessage(const LongitudeEnds& ends, Name&& name, const std::string& whole = "ファイル",
                                  bool toFile = true) {
    return ProjectionSpanMessage({name(ends.west().member), ends.west().lon},
                                 {name(ends.east().member), ends.east().lon}, ends.meridian(), whole, toFile);
}

}  // namespace tv
