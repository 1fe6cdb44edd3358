#include "core/degrees.h"

#include <cmath>

#include "core/numform.h"

namespace tv {

double DecimalDegrees(double degrees, double minutes, double seconds) {
    const double size = std::fabs(degrees) + std::fabs(minutes) / 60 + std::fabs(seconds) / 3600;
    // Degrees of an unsigned zero carry no sign: then the minutes, or the
    // seconds where the minutes are zero too, give it.
    const bool south = std::signbit(degrees) || (degrees == 0 && (minutes < 0 || (minutes == 0 && seconds < 0)));
    return south ? -size : size;
}

bool DegreesSignsContradict(double degrees, double minutes, double seconds) {
    const bool minusMinutes = std::signbit(minutes), minusSeconds = std::signbit(seconds);
    if (degrees > 0) return minusMinutes || minusSeconds;
    if (degrees == 0 && !std::signbit(degrees)) return (minusMinutes && seconds > 0) || (minusSeconds && minutes > 0);
    return false;
}

std::string DegreesSignsBoxMessage(const std::string& what) {
    return "「" + what + "」の度・分・秒の符号が食い違っています．" + kDegreesSignsAdvice;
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
