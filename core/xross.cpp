#include "core/xross.h"

namespace tv {

bool SegmentsCross(double xa1, double ya1, double xa2, double ya2, double xc1, double yc1, double xc2, double yc2) {
    const double dxa = xa2 - xa1, dya = ya2 - ya1;
    const double dxc = xc2 - xc1, dyc = yc2 - yc1;
    const double D = dya * dxc - dxa * dyc;
    // Parallel, collinear (overlapping too) or of length 0.
    if (D == 0) return false;
    // t: along the second segment; s: along the first. The expressions are
    // kept as they are so that swapping the segments gives the same answer
    // to the last bit.
    const double t = (dya * xa1 - dxa * ya1 + dxa * yc1 - dya * xc1) / D;
    const double s = -(dyc * xc1 - dxc * yc1 + dxc * ya1 - dyc * xa1) / D;
    return t >= 0 && t <= 1 && s >= 0 && s <= 1;
}

void xross_line_line(int& hit, double xa1, double ya1, double xa2, double ya2, double xc1, double yc1, double xc2,
                     double yc2) {
    hit = SegmentsCross(xa1, ya1, xa2, ya2, xc1, yc1, xc2, yc2) ? 1 : 0;
}

}  // namespace tv
