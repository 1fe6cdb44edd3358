// π in the forms the tools take it. Each form is part of what its tools
// compute (the vertices of a circle, an angle's radians, a written measure),
// so a tool keeps the form it takes; this is the one place they are written.
#pragma once

#include <numbers>

namespace tv {

// 15 significant digits: the direction angle (atn2), the calculators, the
// projection, the whole-file turn, the census lines and the terrain tools.
inline constexpr double kPi = 3.14159265358979;
// 9 significant digits: the circle builders (circles from attributes, the
// circle generator), the per-figure turns and the sun and sky model of the
// terrain light.
inline constexpr double kPi9 = 3.14159265;
// 7 significant digits: the geometric measures of figures.
inline constexpr double kPi7 = 3.141592;
// The double nearest to π: the map and camera fits.
inline constexpr double kPiNearest = std::numbers::pi;

}  // namespace tv
