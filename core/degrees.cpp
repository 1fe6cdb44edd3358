#include "core/degrees.h"

#include <cmath>

#include "core/numform.h"

namespace tv {

double DecimalDegrees(double degrees, double minutes, double seconds) {
    const double size = std::fabs(degrees) + std::fabs(minutes) / 60 + std::fabs(seconds) / 3600;
    return std::signbit(degrees) ? -size : size;
}

DegreesMinutesSeconds ToDegreesMinutesSeconds(double v) {
    const double size = std::fabs(v);
    DegreesMinutesSeconds r;
    r.d = Int(size);
    r.m = Int((size - r.d) * 60);
    r.s = (size - r.d - r.m / 60) * 3600;
    if (std::signbit(v)) r.d = -r.d;
    return r;
}

}  // namespace tv
