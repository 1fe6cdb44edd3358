/*
 * Divides the hemisphere into equal-area rings from the horizon up. Each ring's top is first
 * guessed as one cell side above its base, and the guessed band is rounded to a whole count of
 * cells. The top is then recomputed so the band holds exactly that many cells of area a. Because
 * all angles use the caller's pi, GlobeDivePoints gives the sampling directions used with
 * kPelunorPi.
 */
#include "instruments/sky_division.h"

#include <cmath>
#include <limits>

#include "core/numform.h"

namespace tv {

// Also refuses r that is NaN or infinite, and cells too small for a normal double.
bool SkyDivisionInRange(std::int64_t n, double r, double pi) {
    if (n < 1 || !(r > 0) || !std::isfinite(r)) return false;
    const double sphere = 2 * pi * r * r;
    return std::isfinite(sphere) && sphere / static_cast<double>(n) >= std::numeric_limits<double>::min();
}

std::vector<SkyCell> DivideSky(std::int64_t n, double r, double pi, const std::function<void(std::int64_t)>& ring) {
    std::vector<SkyCell> cells;
    if (!SkyDivisionInRange(n, r, pi)) return cells;
    cells.reserve(static_cast<std::size_t>(n));
    const double sphere = 2 * pi * r * r;  // the hemisphere's area
    const double a = sphere / static_cast<double>(n);
    double theta0 = pi / 2;
    std::int64_t count = 0;
    int m = 0;
    while (count < n) {
        ++m;
        // A square cell of side sqrt(a) spans sqrt(a)/r radians of zenith angle.
        double thetaT = theta0 - std::sqrt(a) / r;
        if (thetaT < 0) thetaT = 0;
        const double band = sphere * (std::cos(thetaT) - std::cos(theta0));
        std::int64_t g = RoundHalfEvenInt(band / a);
        // A band too thin to round to a cell would leave the boundary where it
        // is and never end: it takes one cell. Near the zenith the rounding
        // could also ask for more cells than are left; the cap takes exactly
        // what remains.
        if (g < 1) g = 1;
        if (g > n - count) g = n - count;
        // A band from theta1 to theta0 has area sphere × (cos theta1 - cos theta0), so g cells
        // need cos theta1 = cos theta0 + g·a/sphere. Example with GlobeDivePoints(100): sphere
        // 100, a 1, the first band rounds to 25 cells, and l = 0.25 gives theta1 = acos(0.25),
        // about 1.318.
        const double l = std::cos(theta0) + static_cast<double>(g) * a / sphere;
        double theta1 = l > 1 ? 0 : std::acos(l);
        if (theta1 < 0) theta1 = 0;
        const double area = sphere * (std::cos(theta1) - std::cos(theta0)) / static_cast<double>(g);
        const double gd = static_cast<double>(g);
        const double zc = g == 1 ? 0 : ((theta0 + theta1) / 2) / pi * 180;
        const double eu = 90 - theta1 / pi * 180;
        const double el = 90 - theta0 / pi * 180;
        for (std::int64_t j = 1; j <= g; ++j) {
            const double jd = static_cast<double>(j);
            SkyCell c;
            c.ring = m;
            c.cell = static_cast<int>(j);
            c.cellsInRing = static_cast<int>(g);
            c.zc = zc;
            c.ac = (2 * pi / gd * (jd - 0.5)) / pi * 180;
            c.area = area;
            c.aw = (2 * pi / gd * (jd - 1)) / pi * 180;
            c.ae = (2 * pi / gd * jd) / pi * 180;
            c.eu = eu;
            c.el = el;
            cells.push_back(c);
        }
        count += g;
        theta0 = theta1;
        if (ring) ring(count);
    }
    return cells;
}

std::vector<SkyPoint> GlobeDivePoints(std::int64_t n) {
    // r is chosen so that 2πr², computed with the same pi, is 100; each cell then has area 100/n.
    const double r = std::sqrt(100 / (2 * kPelunorPi));
    std::vector<SkyPoint> points;
    const std::vector<SkyCell> cells = DivideSky(n, r, kPelunorPi);
    points.reserve(cells.size());
    for (const SkyCell& c : cells) points.push_back({c.zc, c.ac});
    return points;
}

}  // namespace tv
