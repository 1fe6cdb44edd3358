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
// as given and meridian the central meridian used. It tells what to do: choose
// a zone or system that holds it, or choose the automatic zone again with "←"
// so that the data choose the meridian. With toFile the close says that no
// file was written. A window whose automatic meridian comes from the range it
// collects rather than from its data (AutoMeridianFrom::LongitudeRange) asks
// instead for the range to be narrowed to the data before the zone is chosen
// again.
enum class AutoMeridianFrom { Data, LongitudeRange };
std::string ProjectionReachMessage(const std::string& what, double lon, double meridian, bool toFile = true,
                                   AutoMeridianFrom from = AutoMeridianFrom::Data);

}  // namespace tv
