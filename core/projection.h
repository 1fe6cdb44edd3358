// Latitude/longitude to plane coordinates: the transverse Mercator series of
// the Japanese plane rectangular systems (scale 0.9999) and of UTM zones
// (scale 0.9996), about a chosen origin, without false easting or northing.
#pragma once

namespace tv {

// The ellipsoid chosen by a window's datum option: Bessel when the Tokyo datum
// (Option1001) is ticked, GRS80 otherwise. No datum shift is ever applied: the
// choice only selects the ellipsoid and its meridian-arc coefficients.
enum class Ellipsoid { Bessel, GRS80 };

// The semi-major and semi-minor axes of an ellipsoid, in metres.
struct EllipsoidAxes {
    double a, b;
};
EllipsoidAxes AxesOf(Ellipsoid ellipsoid);

// The scale on the central meridian: 0.9999 for a plane rectangular system
// (utm 0), 0.9996 for UTM (utm 1), 0 for any other value.
double ProjectionScale(int utm);

// A longitude more than half a turn from the meridian ckeido0, taken a whole
// number of turns nearer to it (0, 360 and -360 are one meridian); one within
// half a turn as it is, to the last bit.
double LongitudeNearMeridian(double ckeido, double ckeido0);

// Projection about one origin. The terms that depend only on the origin and
// the ellipsoid are computed once, so converting many points costs only the
// per-point series.
class TransverseMercator {
public:
    // utm: 0 plane rectangular system (scale 0.9999), 1 UTM (scale 0.9996);
    // any other value gives scale 0, so every point maps to (0, 0).
    TransverseMercator(double cido0, double ckeido0, int utm, Ellipsoid ellipsoid);

    // Easting xx and northing yy in metres from the origin. The longitude's
    // difference from the central meridian is taken within ±180 degrees, so
    // that longitudes a whole turn apart give one point.
    void project(double cido, double ckeido, double& xx, double& yy) const;

private:
    double m0_;
    double a_;
    double e2_;  // first eccentricity squared
    double ep_;  // second eccentricity
    double arcA_, arcB_, arcC_, arcD_, arcE_, arcF_;
    double phi0_, lam0_;
    double ckeido0_;  // the central meridian in degrees
    double sin0_[5];  // sin 2φ0, sin 4φ0, ..., sin 10φ0
};

// One point: xx east of the central meridian ckeido0, yy north of the origin
// latitude cido0, in metres (TransverseMercator::project).
void xycoord(double& xx, double& yy, double cido, double ckeido, double cido0, double ckeido0, int utm,
             Ellipsoid ellipsoid);

}  // namespace tv
