/*
 * Builds the sky as patches of equal solid angle, each with a horizon sector, and sums their norm.
 * It also places the sun for a day and a half-hour slot, and gives the direct beam and the sky
 * radiance per patch.
 */
#include "terrain/solar.h"

#include <cmath>

#include "core/numform.h"

namespace tv {

SkyPatches GlobeDive(int n) {
    SkyPatches s;
    if (n <= 0) return s;
    const double pi = kModelPi;
    const double r = 1;
    const double a = 6.2831853 / n;
    // t is an angle from the zenith: the rings start at the horizon.
    double t = pi / 2;
    int base = 0;
    while (base < n) {
        // Each ring is about sqrt(a) high, so its patches come out near square. For n = 60, a ≈
        // 0.1047 and the lowest band holds about 19.1 patch areas, so k = 19.
        double low = t - std::sqrt(a) / r;
        if (low < 0) low = 0;
        const int k = static_cast<int>(RoundHalfEven(2 * pi * r * r * (std::cos(low) - std::cos(t)) / a));
        if (k <= 0) break;  // nothing more fits
        // next then makes the band exactly k patch areas, so cos(next) = 19/60 for that first
        // ring; when c passes 1 the band stops at the zenith.
        const double c = std::cos(t) + k * a / (2 * pi * r * r);
        const double next = c > 1 ? 0.0 : std::acos(c);
        // The ring's middle as an angle from the zenith; a single patch is the cap.
        const double zenith = k == 1 ? 0.0 : (t + next) / 2 * 180 / pi;
        for (int i = 1; i <= k; ++i) {
            s.elevation.push_back(90 - zenith);
            s.azimuth.push_back(360.0 / k * (i - 0.5));
            s.weight.push_back(2 * pi * r * r * (std::cos(next) - std::cos(t)) / k);
        }
        base += k;
        t = next;
    }
    double sum = 0;
    for (double w : s.weight) sum += w;
    // A band stopped at the zenith holds less than k patch areas, so the weights are scaled back
    // to a total of 2 pi.
    for (double& w : s.weight) w = w * (2 * pi * r * r) / sum;
    return s;
}

int AzimuthSector(double degrees) {
    const int s = static_cast<int>(Int((degrees + 22.5) / 360 * 8 + 1));
    // There are eight 45-degree sectors, with sector 1 running from -22.5 to 22.5 degrees; an
    // azimuth of 90 gives 3.5, so sector 3.
    return s == 9 ? 8 : s;
}

int AzimuthSectorRad(double radians) {
    const double twoPi = 2 * kModelPi;
    const int s = static_cast<int>(Int((radians + twoPi / 16) / twoPi * 8)) + 1;
    return s == 9 ? 8 : s;
}

SkyPatches SkyPatchSetup() {
    SkyPatches s = GlobeDive(60);
    s.norm = 0;
    s.sector.clear();
    for (int i = 0; i < s.size(); ++i) {
        s.norm +=
            std::sin(s.elevation[static_cast<std::size_t>(i)] * kModelPi / 180) * s.weight[static_cast<std::size_t>(i)];
        s.sector.push_back(AzimuthSector(s.azimuth[static_cast<std::size_t>(i)]));
    }
    return s;
}

double SunDeclination(int day) {
    const double w = 2 * kModelPi * day / 365;
    return std::asin(0.398 * std::sin(w + 4.841 + 0.033 * std::sin(w)));
}

SunPlace SunPosition(int day, int slot, double phi) {
    const double pi = kModelPi;
    const double delta = SunDeclination(day);
    // This is hours from solar noon, plus a quarter hour for the middle of the slot: slot 24 gives
    // 0.25 h, about 0.065 rad.
    const double hour = 2 * pi * (slot / 2.0 + 0.25 - 12) / 24;
    const double sinh = std::sin(delta) * std::sin(phi) + std::cos(delta) * std::cos(phi) * std::cos(hour);
    SunPlace p;
    p.h = pi / 2 - std::acos(sinh);
    // At noon the hour angle is 0, so the azimuth is pi, due south.
    double az = hour + pi;
    if (az > 2 * pi) az -= 2 * pi;
    if (az < 0) az += 2 * pi;
    p.azimuth = az;
    p.sector = AzimuthSectorRad(az);
    return p;
}

double DirectBeam(double h, double p, double d) { return kSolarConstant * std::pow(p, 1 / std::sin(h)) * (1 - d); }

double BerlageDiffuse(double h, double p) {
    return 0.5 * kSolarConstant * std::sin(h) * (1 - std::pow(p, 1 / std::sin(h))) / (1 - 1.4 * std::log(p));
}

double SkyDiffuse(double h, double p, double pc, double d, double norm) {
    // Dividing by norm gives a per-patch radiance whose sum of radiance * sin(elevation) * weight
    // over all patches returns the horizontal value.
    return (d * BerlageDiffuse(h, pc) + (1 - d) * BerlageDiffuse(h, p)) / norm;
}

}  // namespace tv
