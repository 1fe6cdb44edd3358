// The segment crossing test of the geometry kernel.
#pragma once

namespace tv {

// hit = 1 when the segments (xa1, ya1)-(xa2, ya2) and (xc1, yc1)-(xc2, yc2)
// have a point in common, ends included; parallel and collinear segments
// (overlapping ones too) and segments of length 0 never cross. Exact
// comparisons, no tolerance; the order of the two segments does not matter.
void xross_line_line(int& hit, double xa1, double ya1, double xa2, double ya2, double xc1, double yc1, double xc2,
                     double yc2);
bool SegmentsCross(double xa1, double ya1, double xa2, double ya2, double xc1, double yc1, double xc2, double yc2);

}  // namespace tv
