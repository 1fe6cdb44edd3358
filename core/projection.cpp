/*
 * Projects latitude and longitude to transverse Mercator plane metres by the series in powers of
 * the longitude difference. The constructor fixes the per-origin terms: scale, eccentricities,
 * meridian-arc coefficients and sines of multiples of the origin latitude. project then adds the
 * meridian arc from the origin latitude to the series terms. xycoord builds a projector for a
 * single point.
 */
#include "core/projection.h"

#include <cmath>

#include "core/pi.h"

namespace tv {

namespace {

struct EllipsoidConstants {
    double a, b;
    // Meridian-arc coefficients: fixed constants of the system, written out to
    // the digits the conversions use, not derived from a and b at run time.
    double A, B, C, D, E, F;
};

constexpr EllipsoidConstants kBessel{6377397.155,       6356078.963,       1.00503730604855,  0.0050478492403,
                                     0.000010563786831, 0.000000020633322, 0.000000000038862, 0.000000000000072};
constexpr EllipsoidConstants kGrs80{6378137,           6356752.31414036,  1.00505250181315,  0.005063108622327,
                                    0.000010627590328, 0.000000020820407, 0.000000000039332, 0.000000000000073};

double Radians(double degrees) { return degrees / 180 * kPi; }

// Only Ellipsoid::Bessel selects the Bessel table; every other value gets GRS80.
const EllipsoidConstants& ConstantsOf(Ellipsoid ellipsoid) { return ellipsoid == Ellipsoid::Bessel ? kBessel : kGrs80; }

}  // namespace

EllipsoidAxes AxesOf(Ellipsoid ellipsoid) {
    const EllipsoidConstants& k = ConstantsOf(ellipsoid);
    return {k.a, k.b};
}

double ProjectionScale(int utm) { return utm == 0 ? 0.9999 : utm == 1 ? 0.9996 : 0.0; }

double LongitudeNearMeridian(double ckeido, double ckeido0) {
    const double turns = ckeido - ckeido0;
    // For ckeido 359 about meridian −1, turns is 360 and round(1) = 1, so ckeido becomes −1. A
    // difference within ±180 leaves ckeido unchanged to the bit.
    if (turns > 180 || turns < -180) ckeido -= 360 * std::round(turns / 360);
    return ckeido;
}

TransverseMercator::TransverseMercator(double cido0, double ckeido0, int utm, Ellipsoid ellipsoid) {
    m0_ = ProjectionScale(utm);
    const EllipsoidConstants& k = ConstantsOf(ellipsoid);
    a_ = k.a;
    const double root = std::sqrt(k.a * k.a - k.b * k.b);
    const double e = root / k.a;
    e2_ = e * e;
    ep_ = root / k.b;
    arcA_ = k.A;
    arcB_ = k.B;
    arcC_ = k.C;
    arcD_ = k.D;
    arcE_ = k.E;
    arcF_ = k.F;
    phi0_ = Radians(cido0);
    ckeido0_ = ckeido0;
    lam0_ = Radians(ckeido0);
    // sin0_[i] is sin(2(i+1)φ0). It is subtracted from each point's sine so the arc s is measured
    // from the origin latitude, which makes yy zero there.
    for (int i = 0; i < 5; ++i) sin0_[i] = std::sin(2.0 * (i + 1) * phi0_);
}

void TransverseMercator::project(double cido, double ckeido, double& xx, double& yy) const {
    ckeido = LongitudeNearMeridian(ckeido, ckeido0_);
    const double phi = Radians(cido);
    const double lam = Radians(ckeido);
    const double sinp = std::sin(phi);
    const double cosp = std::cos(phi);

    const double es = std::sqrt(e2_) * sinp;
    const double w = std::sqrt(1 - es * es);
    const double n = a_ / w;

    // The meridian arc from φ0 to φ is a(1−e²) times the alternating series A·Δφ − B/2·Δsin2φ +
    // C/4·Δsin4φ …, up to the tenth-multiple sine.
    const double s = a_ * (1 - e2_) *
                     (arcA_ * (phi - phi0_) - arcB_ / 2 * (std::sin(2 * phi) - sin0_[0]) +
                      arcC_ / 4 * (std::sin(4 * phi) - sin0_[1]) - arcD_ / 6 * (std::sin(6 * phi) - sin0_[2]) +
                      arcE_ / 8 * (std::sin(8 * phi) - sin0_[3]) - arcF_ / 10 * (std::sin(10 * phi) - sin0_[4]));

    const double t = std::tan(phi);
    const double t2 = t * t;
    const double eta = ep_ * cosp;
    const double eta2 = eta * eta;
    const double dl = lam - lam0_;
    const double dl2 = dl * dl;

    const double cos2 = cosp * cosp;
    const double cos3 = cos2 * cosp;
    const double cos5 = cos3 * cos2;
    // The northing is the scaled arc plus the even-power terms (2nd, 4th, 6th) in the longitude
    // difference dl, with t = tanφ and η² = e′²cos²φ.
    yy = m0_ *
         (s + n * sinp * cosp * dl2 / 2 + n * sinp * cos3 * (dl2 * dl2) / 24 * (5 - t2 + 9 * eta2 + 4 * eta2 * eta2) +
          n * sinp * cos5 * (dl2 * dl2 * dl2) / 720 * (61 - 58 * t2 + t2 * t2 + 270 * eta2 - 330 * t2 * eta2));

    const double cl = cosp * dl;
    const double cl3 = cl * cl * cl;
    // The easting takes odd powers of dl·cosφ (1st, 3rd, 5th). On the central meridian dl = 0, so
    // xx is 0.
    xx = m0_ * (n * cl + n * cl3 / 6 * (1 - t2 + eta2) +
                n * (cl3 * cl * cl) / 120 * (5 - 18 * t2 + t2 * t2 + 14 * eta2 - 58 * t2 * eta2));
}

void xycoord(double& xx, double& yy, double cido, double ckeido, double cido0, double ckeido0, int utm,
             Ellipsoid ellipsoid) {
    TransverseMercator(cido0, ckeido0, utm, ellipsoid).project(cido, ckeido, xx, yy);
}

}  // namespace tv
