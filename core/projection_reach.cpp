/*
 * Decides whether the series projection stays within a metre-level tolerance at a point by
 * comparing it with an exact transverse Mercator built from the sixth-order series in the third
 * flattening, and words the messages for points or data spans that fail. ExactTransverseMercator
 * maps a point to conformal latitude, then to ξ and η. ProjectionReach holds both projectors for
 * one origin and runs the cheap angular tests before projecting twice. LongitudeEnds tracks the
 * westmost and eastmost data points about a meridian for the span message.
 */
#include "core/projection_reach.h"

#include <cmath>
#include <limits>

#include "core/numform.h"
#include "core/pi.h"

namespace tv {

namespace {

double Radians(double degrees) { return degrees / 180 * kPiNearest; }

// Near the meridian the series of TransverseMercator stays within a few
// centimetres of the exact projection at every latitude, so no comparison
// is made there.
constexpr double kSureDegrees = 8;

}  // namespace

ExactTransverseMercator::ExactTransverseMercator(double cido0, double ckeido0, int utm, Ellipsoid ellipsoid) {
    const auto [a, b] = AxesOf(ellipsoid);
    // n is the third flattening. k0A_ is the scale times the rectifying radius
    // a/(1+n)·(1+n²/4+n⁴/64+n⁶/256), so ξ and η, which are in radians, come out in metres.
    const double n = (a - b) / (a + b);
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
    e_ = std::sqrt(a * a - b * b) / a;
    k0A_ = ProjectionScale(utm) * a / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
    alpha_[0] = n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800;
    alpha_[1] = 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360;
    alpha_[2] = 61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440;
    alpha_[3] = 49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600;
    alpha_[4] = 34729 * n5 / 80640 - 3418889 * n6 / 1995840;
    alpha_[5] = 212378941 * n6 / 319334400;
    ckeido0_ = ckeido0;
    double eta0 = 0;
    xi0_ = 0;
    // xi0_ is the ξ of the origin latitude on the central meridian. project subtracts it so that
    // yy counts from cido0.
    series(Radians(cido0), 0, xi0_, eta0);
}

void ExactTransverseMercator::series(double phi, double lam, double& xi, double& eta) const {
    // The conformal latitude as its tangent.
    const double tau = std::tan(phi);
    // The conformal latitude is found through its tangent: τ′ = τ√(1+σ²) − σ√(1+τ²), with σ =
    // sinh(e·atanh(eτ/√(1+τ²))). hypot keeps 1+τ² from overflowing when τ is large.
    const double sigma = std::sinh(e_ * std::atanh(e_ * tau / std::hypot(1.0, tau)));
    const double tauc = tau * std::hypot(1.0, sigma) - sigma * std::hypot(1.0, tau);
    const double coslam = std::cos(lam);
    // ξ′ and η′ are the spherical transverse Mercator coordinates of the conformal latitude and
    // the longitude offset. The loop then adds six α_j terms of sin(2jξ′)cosh(2jη′) and
    // cos(2jξ′)sinh(2jη′).
    const double xip = std::atan2(tauc, coslam);
    const double etap = std::asinh(std::sin(lam) / std::hypot(tauc, coslam));
    xi = xip;
    eta = etap;
    for (int j = 1; j <= 6; ++j) {
        const double a = alpha_[j - 1];
        xi += a * std::sin(2 * j * xip) * std::cosh(2 * j * etap);
        eta += a * std::cos(2 * j * xip) * std::sinh(2 * j * etap);
    }
}

void ExactTransverseMercator::project(double cido, double ckeido, double& xx, double& yy) const {
    double xi = 0, eta = 0;
    // The longitude is first brought within half a turn of the meridian and then offset from it,
    // so λ is the difference from ckeido0 in radians.
    series(Radians(cido), Radians(LongitudeNearMeridian(ckeido, ckeido0_)) - Radians(ckeido0_), xi, eta);
    xx = k0A_ * eta;
    yy = k0A_ * (xi - xi0_);
}

ProjectionReach::ProjectionReach(double cido0, double ckeido0, int utm, Ellipsoid ellipsoid)
    : tm_(cido0, ckeido0, utm, ellipsoid), exact_(cido0, ckeido0, utm, ellipsoid), ckeido0_(ckeido0) {}

double ProjectionReach::miss(double cido, double ckeido) const {
    double x = 0, y = 0, ex = 0, ey = 0;
    tm_.project(cido, ckeido, x, y);
    exact_.project(cido, ckeido, ex, ey);
    const double d = std::hypot(x - ex, y - ey);
    // Any non-finite distance becomes infinity, so a comparison against a limit counts it as the
    // largest miss.
    return std::isfinite(d) ? d : std::numeric_limits<double>::infinity();
}

bool ProjectionReach::holds(double cido, double ckeido) const {
    const double away = std::fabs(LongitudeNearMeridian(ckeido, ckeido0_) - ckeido0_);
    // Within kSureDegrees of the meridian the point is accepted without projecting it.
    if (away <= kSureDegrees) return true;
    // cosφ·|sin Δλ| is the sine of the point's angular distance from the central meridian's great
    // circle; at φ = 0 and Δλ = 10° it is sin 10° ≈ 0.174. A value at or past the limit, or NaN,
    // is rejected before the two projections are compared.
    const double offCircle = std::cos(Radians(cido)) * std::fabs(std::sin(Radians(away)));
    if (!(offCircle < std::sin(Radians(kProjectionReachOffCircleDegrees)))) return false;
    return miss(cido, ckeido) <= kProjectionReachMetres;
}

bool WithinProjectionReach(double lat, double lon, const ProjectionOrigin& o, Ellipsoid e) {
    return ProjectionReach(o, e).holds(lat, lon);
}

namespace {

// A meridian as a person reads it: four decimals at most, trailing zeros
// dropped ("139.8333" for 139°50′, "141" for a zone).
std::string MeridianText(double meridian) { return PlainText(std::nearbyint(meridian * 1e4) / 1e4 + 0.0); }

const char* const kNoFileWritten = "　ファイルは書き出していません";

}  // namespace

std::string ProjectionReachMessage(const std::string& what, double lon, double meridian, bool toFile,
                                   AutoMeridianFrom from) {
    const char* again = "";
    // Each source of the automatic meridian gets its own instruction for choosing again.
    switch (from) {
        case AutoMeridianFrom::Data:
            again = "「ＵＴＭ　ゾーン自動設定」を選び直して「←」を押し，データに中央経線を選ばせてください";
            break;
        case AutoMeridianFrom::LongitudeRange:
            again =
                "「収集する範囲」の経度をデータの経度に狭めてから「ＵＴＭ　ゾーン自動設定」を選び直して「←」を押して"
                "ください";
            break;
        case AutoMeridianFrom::GpsFix:
            again =
                "「座標系原点設定」で「ＵＴＭ　ゾーン自動設定」を選んで「設定」を押し，次に受信する位置に中央経線を"
                "選ばせてください";
            break;
    }
    return what + "の経度 " + PlainText(lon) + " 度は中央経線 " + MeridianText(meridian) +
           " 度から遠く，1 m の精度で投影できません．この位置を含むゾーンか座標系を選ぶか，" + again +
           (toFile ? kNoFileWritten : "");
}

bool AutoZoneGivesSameOrigin(const ProjectionOrigin& origin, double referenceLongitude) {
    // Only latitude origin 0 in UTM mode qualifies, and the meridian must equal the zone meridian
    // modulo 360. remainder(141 − 501, 360) is exactly 0.
    return origin.cido0 == 0 && origin.utm == 1 &&
           std::remainder(origin.ckeido0 - AutoZoneMeridian(referenceLongitude), 360) == 0;
}

void LongitudeEnds::take(double lon, long long member) {
    // Offsets are taken within ±180 of meridian_, so about meridian 180 the points at 179 and −179
    // get offsets −1 and 1, not 358 apart. A negative member marks an empty end, so the first
    // point sets both ends. A tie keeps the earlier member.
    const double offset = LongitudeNearMeridian(lon, meridian_) - meridian_;
    if (west_.member < 0 || offset < westOffset_) {
        west_ = {member, lon};
        westOffset_ = offset;
    }
    if (east_.member < 0 || offset > eastOffset_) {
        east_ = {member, lon};
        eastOffset_ = offset;
    }
}

std::string ProjectionSpanMessage(const NamedLongitude& west, const NamedLongitude& east, double meridian,
                                  const std::string& whole, bool toFile) {
    return "データは西端の" + west.name + "の経度 " + PlainText(west.lon) + " 度から東端の" + east.name + "の経度 " +
           PlainText(east.lon) + " 度まで広がり，データから選ばれる中央経線 " + MeridianText(meridian) +
           " 度ではその全体を 1 m の精度で投影できません．" + whole +
           "を地域ごとに分けるか，地域ごとにその地域を含むゾーンか座標系を選んでください" +
           (toFile ? kNoFileWritten : "");
}

}  // namespace tv
