// The radiation model of the terrain light window: the sky hemisphere in
// patches of equal solid angle, each in one of eight horizon sectors; the
// sun's elevation, azimuth and sector for a day and a half-hour slot; the
// direct beam by Bouguer's law and the diffuse sky radiation by Berlage's
// formula for clear and cloudy sky. Intensities are in J per cm^2 per minute.
#pragma once

#include <vector>

#include "core/pi.h"

namespace tv {

// The value of pi that the model works with once the sky patches are built.
inline constexpr double kModelPi = kPi9;
// Solar intensity outside the atmosphere, J per cm^2 per minute.
inline constexpr double kSolarConstant = 8.161725;

struct SkyPatches {
    // Patch i = 0..n-1.
    std::vector<double> elevation;  // degrees above the horizontal plane
    std::vector<double> azimuth;    // compass azimuth, degrees
    std::vector<double> weight;     // solid angle; the weights sum to 2 pi
    std::vector<int> sector;        // horizon sector 1..8
    double norm = 0;                // sum of sin(elevation) * weight
    int size() const { return static_cast<int>(elevation.size()); }
};

// Rings of equal-area patches from the horizon up to the zenith: n patches
// of solid angle 2 pi / n (elevation, azimuth, weight).
SkyPatches GlobeDive(int n);
// GlobeDive(60) with the sectors and the norm.
SkyPatches SkyPatchSetup();

// Horizon sector 1..8 of a compass azimuth in degrees (sector 1 around north).
int AzimuthSector(double degrees);
// The same for an azimuth in radians.
int AzimuthSectorRad(double radians);

struct SunPlace {
    double h = 0;        // elevation, radians
    double azimuth = 0;  // compass azimuth, radians in [0, 2 pi]
    int sector = 1;
};

// Day of the year and half-hour slot m (m / 2 hours of local solar time, taken
// at the middle of the half hour) at latitude phi (radians).
SunPlace SunPosition(int day, int slot, double phi);
// Declination of the sun on a day, radians.
double SunDeclination(int day);

// Direct beam on a plane normal to the sun (h > 0), counted for the clear
// share 1 - d of the time.
double DirectBeam(double h, double p, double d);
// Diffuse radiation on a horizontal plane by Berlage's formula for a
// transmittance p (h > 0).
double BerlageDiffuse(double h, double p);
// Radiance of every sky patch: (d * Dc + (1 - d) * Dcl) / norm.
double SkyDiffuse(double h, double p, double pc, double d, double norm);

}  // namespace tv
