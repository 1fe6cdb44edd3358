// Angles written as degrees, minutes and seconds, as the windows, the files
// read and the instruments give latitudes, longitudes and altitudes: one
// rule for their sign, both ways.
#pragma once

#include <string>

namespace tv {

// Decimal degrees of degrees, minutes and seconds. The sign of the degrees is
// the sign of the whole angle, and the minutes and seconds count by their
// size: 35°30′S, written -35, 30, 0 (or -35, -30, 0), is -35.5. Degrees of
// negative zero, as the number readers take the text "-0", are negative too:
// -0, 30, 0 is -0.5. Degrees of an unsigned zero take the sign of the minutes,
// or of the seconds where the minutes are zero: 0, -30, 0 is -0.5 too.
// Added as degrees + minutes / 60 + seconds / 3600. Where a user types the
// parts or a table gives them, parts that contradict one another
// (DegreesSignsContradict) are refused before they are added.
double DecimalDegrees(double degrees, double minutes, double seconds);

// Whether the signs of the parts contradict one another, so that no one angle
// can be told from them: a minus on the minutes or the seconds (a minus zero
// too) under positive degrees (35, -30, 0: 35.5 or 34.5?), or, under degrees
// of an unsigned zero, a minus on one of them and a positive value on the
// other (0, -30, 10). Unsigned minutes and seconds, and minutes and seconds
// that carry the sign of the degrees, agree: -35, 30, 0; -35, -30, 0;
// -0, 30, 0; 0, -30, 0; 0, 0, -36.
bool DegreesSignsContradict(double degrees, double minutes, double seconds);

// What a user does about such an angle: the close of every refusal of one.
inline constexpr const char* kDegreesSignsAdvice =
    "南緯や西経は度に「-」を付け（度が0なら「-0」），分と秒には符号を付けないか度と同じ符号を付けてください";

// The refusal of degree, minute and second boxes whose signs contradict, the
// boxes named by `what`: "「what」の度・分・秒の符号が食い違っています．" and the
// advice.
std::string DegreesSignsBoxMessage(const std::string& what);

// The inverse: the whole degrees, the whole minutes and the seconds left of
// a decimal value, the sign on the degrees only (-35.5 gives -35, 30, 0, and
// -0.5 gives negative zero, 30, 0). For a value v >= 0, d = Int(v),
// m = Int((v - d) * 60), s = (v - d - m / 60) * 3600; a negative value is
// split as its size.
struct DegreesMinutesSeconds {
    double d = 0, m = 0, s = 0;
};
DegreesMinutesSeconds ToDegreesMinutesSeconds(double v);

}  // namespace tv
