/*
 * RayAlong turns a compass azimuth into a step of one cell across the grid. HorizonAngle walks
 * that step from a cell centre and keeps the largest ratio of height gain to distance. It takes a
 * single arctangent at the end and never returns less than rule.start.
 */
#include "terrain/horizon.h"

#include <cmath>
#include <limits>

#include "core/category.h"

namespace tv {

HorizonRay RayAlong(const Dem& dem, double azimuth, double t9) {
    // This is the angle counterclockwise from +x. The ray lies azimuth - t9 clockwise from +y, so
    // it lies 90 - (azimuth - t9) from +x.
    const double theta = (t9 + 90 - azimuth) * kPi / 180;
    const double c = std::cos(theta), s = std::sin(theta);
    HorizonRay ray;
    // The length gives (sx/dx)^2 + (sy/dy)^2 = 1, so each step is one cell in cell units; with dx
    // = dy = 10 it is 10 in every direction.
    ray.step = 1 / std::sqrt(c * c / (dem.dx * dem.dx) + s * s / (dem.dy * dem.dy));
    ray.sx = ray.step * c;
    ray.sy = ray.step * s;
    return ray;
}

double HorizonAngle(const Dem& dem, int r, int c, const HorizonRay& ray, const HorizonRule& rule) {
    // The angle is a rising function of the ratio of height to distance, so
    // the largest ratio gives the largest angle: one arctangent per search.
    const double h0 = dem.at(r, c);
    double x = dem.x0 + (c - 0.5) * dem.dx, y = dem.y0 + (r - 0.5) * dem.dy;
    double t = 0;
    double best = -std::numeric_limits<double>::infinity();
    const double d = rule.distance;
    for (;;) {
        t = t + ray.step;
        x = x + ray.sx;
        y = y + ray.sy;
        const double fc = std::floor((x - dem.x0) / dem.dx + 0.5);
        const double fr = std::floor((y - dem.y0) / dem.dy + 0.5);
        // Leaving the grid is tested before distance, so it adds -h0/d even when t is already past
        // D.
        if (!(fc >= 1 && fc <= dem.nx && fr >= 1 && fr <= dem.ny)) {
            best = std::max(best, -h0 / d);
            break;
        }
        if (t > d && !rule.countBeyond) break;
        const double v = (dem.h[dem.idx(static_cast<int>(fr), static_cast<int>(fc))] - h0) / t;
        if (v > best) best = v;
        if (t > d) break;
    }
    double m = rule.start;
    if (best > -std::numeric_limits<double>::infinity()) m = std::max(m, std::atan(best) * 180 / kPi);
    return m;
}

}  // namespace tv
