// Angles written as degrees, minutes and seconds, as the windows, the files
// read and the instruments give latitudes, longitudes and altitudes: one
// rule for their sign, both ways.
#pragma once

namespace tv {

// Decimal degrees of degrees, minutes and seconds. The sign of the degrees is
// the sign of the whole angle, and the minutes and seconds count by their
// size: 35°30′S, written -35, 30, 0 (or -35, -30, 0), is -35.5. Degrees of
// negative zero, as the number readers take the text "-0", are negative too:
// -0, 30, 0 is -0.5. Degrees of an unsigned zero take the sign of the minutes,
// or of the seconds where the minutes are zero: 0, -30, 0 is -0.5 too.
// Added as degrees + minutes / 60 + seconds / 3600.
double DecimalDegrees(double degrees, double minutes, double seconds);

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
