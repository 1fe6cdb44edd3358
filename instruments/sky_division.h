// Equal-area division of the sky hemisphere: rings laid from the horizon up
// to the zenith, each of a whole number of cells of the same area. The cells
// come out ring by ring from the horizon and, within a ring, by increasing
// azimuth. Angles are turned into degrees as radians / pi * 180 with the
// caller's own stored pi, which therefore shows in the results.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tv {

// The stored values of pi of the two windows that divide the sky.
inline constexpr double kGlovedvPi = 3.141592;
inline constexpr double kPelunorPi = 3.14159265;

struct SkyCell {
    int ring = 0;  // 1 at the horizon
    int cell = 0;  // 1.. within the ring, by azimuth
    int cellsInRing = 0;
    double zc = 0;  // centre angle from the zenith, degrees (0 for a one-cell ring)
    double ac = 0;  // centre azimuth, degrees
    double area = 0;
    double aw = 0, ae = 0;  // outline azimuths, degrees (west and east edges)
    double eu = 0, el = 0;  // outline elevations, degrees (upper and lower edges)
};

// Whether the division of n cells on a sphere of radius r can be computed:
// r > 0, the hemisphere's area finite and each cell's area a normal double
// (below that the area and the angles drawn from it lose all meaning).
bool SkyDivisionInRange(std::int64_t n, double r, double pi);

// Runs the division of n >= 1 cells on a sphere of radius r > 0 (any other
// n or r, or a division out of range, gives no cells). `ring` is called once a ring's cells have been
// appended, with the number of cells so far.
std::vector<SkyCell> DivideSky(std::int64_t n, double r, double pi, const std::function<void(std::int64_t)>& ring = {});

// A sky direction of the photograph sampling.
struct SkyPoint {
    double zenith = 0;   // degrees from the zenith
    double azimuth = 0;  // degrees
};

// The n directions of the photograph window: the division with pi =
// 3.14159265 on the sphere whose hemisphere has the area 100.
std::vector<SkyPoint> GlobeDivePoints(std::int64_t n);

}  // namespace tv
