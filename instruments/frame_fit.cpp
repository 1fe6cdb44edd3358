/*
 * Implements the station transform's save, the reading and writing of the four-point control
 * table, the conversion of that table into numeric fit points, and four ways of making a
 * transform. Each fit builds and returns a FitResult of its own. The two searching fits scan a
 * grid per quantity with Axis. Each iteration re-centres every Axis on the best value found so far
 * and narrows its grid. Finish then copies the best transform into the result, with the mount's
 * centre and the accuracy.
 */
#include "instruments/frame_fit.h"

#include <cmath>

#include "core/numform.h"
#include "platform/textfile.h"

namespace tv {

RunStatus StationTransform::save(const std::string& path) const {
    std::array<RecordValue, 3> t, r;
    for (int i = 0; i < 3; ++i) {
        // When direct input has left its box texts, they are written as quoted texts instead of
        // the numbers, so the file keeps the position as typed.
        t[i] = translationTexts ? RecordValue::OfText((*translationTexts)[i]) : RecordValue::Of(translation[i]);
        r[i] = RecordValue::Of(rotation[i]);
    }
    return WriteTransData(path, t, tmuv, r);
}

// ------------------------------------------------------------- the table

RunStatus WriteControlPoints(const std::string& path, const ControlTable& table, const std::array<bool, 4>& hasData) {
    // Writes one line per point: three machine fields, three true fields, then 1 or 0 for hasData.
    TextWriter out(path);
    if (out.isOpen()) {
        for (int k = 0; k < 4; ++k) {
            std::string line;
            for (const RecordValue& v : table[k].machine) line += RecordField(v) + ",";
            for (const RecordValue& v : table[k].truth) line += RecordField(v) + ",";
            line += hasData[k] ? "1" : "0";
            out.writeLine(line);
        }
        // Done only after a successful commit; a file that cannot be opened and a commit that
        // fails both end with the start-folder message.
        if (out.commit()) return RunStatus::Done();
    }
    return RunStatus::Stop(StartFolderWriteText(kControlPointsFile));
}

ControlPointsRead ReadControlPoints(const std::string& path) {
    ControlPointsRead r;
    std::vector<std::size_t> records;
    // Field i belongs to record i/7+1, so a message names the line of the file; e.g. field 13 is
    // in record 2.
    for (std::size_t i = 0; i < 28; ++i) records.push_back(i / 7 + 1);
    RecordRead in = ReadRecordFields(path, kControlPointsFile, 28, records);
    if (!in) {
        // A failed read passes only its status on; the table and the flags stay default.
        static_cast<RunStatus&>(r) = in;
        return r;
    }
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 3; ++i) {
            r.table[k].machine[i] = in.fields[7 * k + i];
            r.table[k].truth[i] = in.fields[7 * k + 3 + i];
        }
        double flag = 0;
        // A point has data only when field 7 reads as exactly 1; an empty field, 0 or any other
        // number gives false.
        r.hasData[k] = in.fields[7 * k + 6].asNumber(flag) && flag == 1;
    }
    return r;
}

namespace {

const char* const kAxisNames[3] = {"x", "y", "z"};

// A coordinate of a point as a number; false with the message otherwise.
bool CoordinateOf(const RecordValue& v, int point, const char* frame, int axis, double& out, std::string& message) {
    // An Empty value is not a number either, so a point with data but an unfilled coordinate fails
    // here with empty quotes in the message, e.g. POINT2: the true y ("") is not a number.
    if (v.asNumber(out)) return true;
    message = "POINT" + std::to_string(point) + ": the " + frame + " " + kAxisNames[axis] + " (\"" + v.shown() +
              "\") is not a number.";
    return false;
}

}  // namespace

// Points without data are skipped, so points and numbers stay parallel, e.g. data in 1 and 3 gives
// numbers {1, 3}. The first bad coordinate sets ok false and returns at once, with only the points
// taken before it.
FitPoints TakeFitPoints(const ControlTable& table, const std::array<bool, 4>& hasData) {
    FitPoints r;
    for (int k = 0; k < 4; ++k) {
        if (!hasData[k]) continue;
        FitPoint p;
        for (int i = 0; i < 3; ++i) {
            if (!CoordinateOf(table[k].machine[i], k + 1, "machine", i, p.m[i], r.message) ||
                !CoordinateOf(table[k].truth[i], k + 1, "true", i, p.p[i], r.message)) {
                r.ok = false;
                return r;
            }
        }
        r.points.push_back(p);
        r.numbers.push_back(k + 1);
    }
    return r;
}

// The sum is not divided by the count; Finish turns it into a per-point root mean square.
double Misfit(const std::vector<FitPoint>& points, const Mat3& tmuv, const Vec3& translation) {
    double s = 0;
    for (const FitPoint& pt : points) {
        Vec3 x = pt.m;
        MachineTrue(x, tmuv, translation);
        const double dx = x[0] - pt.p[0], dy = x[1] - pt.p[1], dz = x[2] - pt.p[2];
        s += dx * dx + dy * dy + dz * dz;
    }
    return s;
}

namespace {

// One searched quantity: its range, span and centre, and the grid of the
// iteration in progress.
struct Axis {
    // isR marks the radius axis, the only one whose step may be forced to 1; lower, upper and
    // values are valid only after place.
    Axis(double lo_, double hi_, double span_, double centre_, bool isR_ = false)
        : lo(lo_), hi(hi_), span(span_), centre(centre_), isR(isR_) {}
    double lo, hi, span, centre;
    bool isR = false;
    std::vector<double> values;
    double lower = 0, upper = 0;

    // The grid of iteration i with base D: a step of 2^(i-1) L / D^i around
    // the centre, 2^(i-2) L / D^(i-1) to either side, within the range;
    // the values by repeated addition while they do not pass the upper
    // bound.
    void place(int i, double D) {
        // With D 10 and span 360, iteration 1 gives step 36 over 180 ± 180, iteration 2 step 7.2
        // over ± 36, and iteration 3 step 1.44 over ± 7.2. Each window's half-width equals the
        // previous iteration's step.
        double step = std::ldexp(1.0, i - 1) * span / std::pow(D, i);
        const double half = std::ldexp(1.0, i - 2) * span / std::pow(D, i - 1);
        lower = centre - half;
        upper = centre + half;
        // Clamping cuts the window at the range ends, so an angle near 0 or 360 is searched on one
        // side only rather than wrapped.
        if (lower < lo) lower = lo;
        if (upper > hi) upper = hi;
        // A radius range of zero width (rmin equal to rmax) would give step 0 and a loop that
        // never ends. Step 1 yields the single value lower.
        if (isR && step == 0) step = 1;
        values.clear();
        for (double v = lower; v <= upper; v += step) values.push_back(v);
    }
    // The progress of the r loop at value v, in whole percent.
    int percent(double v) const {
        // A window of zero width would divide by zero; it counts as finished.
        if (upper == lower) return 100;
        return static_cast<int>(Int(100 * (v - lower) / (upper - lower)));
    }
};

struct Radii {
    double rmin = -1e31, rmax = 1e31;
};
// A rotation keeps lengths, so |p| = |m + t|, and the translation length lies between |rt - rm|
// and rt + rm for every point. The bounds are the intersection over all points; e.g. rt 5 and rm 3
// allow 2 to 8. With no points they stay at ∓1e31.
Radii RadiusBounds(const std::vector<FitPoint>& points) {
    Radii b;
    for (const FitPoint& pt : points) {
        const double rt = std::sqrt(pt.p[0] * pt.p[0] + pt.p[1] * pt.p[1] + pt.p[2] * pt.p[2]);
        const double rm = std::sqrt(pt.m[0] * pt.m[0] + pt.m[1] * pt.m[1] + pt.m[2] * pt.m[2]);
        b.rmin = std::max(b.rmin, std::abs(rt - rm));
        b.rmax = std::min(b.rmax, rt + rm);
    }
    return b;
}

std::string ProgressText(const Axis& r, double v, int iteration, const char* of) {
    return NumberText(r.percent(v)) + "% of itr" + NumberText(iteration) + of;
}

// The end of a searching fit: the best transform, the mount's centre in
// true coordinates and the accuracy.
void Finish(FitResult& f, double best, const Vec3& translation, const Mat3& tmuv) {
    f.transform.translation = translation;
    f.transform.tmuv = tmuv;
    Vec3 centre{0, 0, 0};
    MachineTrue(centre, tmuv, translation);
    for (int i = 0; i < 3; ++i) f.positionTexts[i] = PlainText(centre[i]);
    f.misfit = best;
    f.result = "Accuracy " + NumberText(Int(std::sqrt(best / f.n))) + "cm  ok";
}

}  // namespace

// Fits only point 1; the matrix stays the default identity, so the point maps exactly and misfit
// stays 0.
FitResult FitTranslation(const FrameControlPoint& point1) {
    FitResult f;
    f.n = 1;
    for (int i = 0; i < 3; ++i) {
        // A point never measured counts as zeros.
        double m = 0, p = 0;
        if ((!point1.machine[i].empty() && !CoordinateOf(point1.machine[i], 1, "machine", i, m, f.message)) ||
            (!point1.truth[i].empty() && !CoordinateOf(point1.truth[i], 1, "true", i, p, f.message))) {
            f.ok = false;
            return f;
        }
        // With the identity matrix, m + t = p gives t = p - m; e.g. machine x 10 and true x 25
        // give 15.
        f.transform.translation[i] = p - m;
    }
    Vec3 centre{0, 0, 0};
    // Under the identity matrix the centre is the translation itself.
    MachineTrue(centre, f.transform.tmuv, f.transform.translation);
    for (int i = 0; i < 3; ++i) f.positionTexts[i] = PlainText(centre[i]);
    f.result = "ok";
    f.kind = "1 point adjust";
    return f;
}

// The vertical part of the translation is fixed at the mean true-minus-machine z difference. The
// search runs over the translation's length, its horizontal direction alpha and the azimuth turn
// azm, three iterations with base 10.
FitResult FitTranslAzm(const std::vector<FitPoint>& points, const Feedback& feedback) {
    FitResult f;
    f.n = static_cast<int>(points.size());
    double tz = 0;
    for (const FitPoint& pt : points) tz += pt.p[2] - pt.m[2];
    tz /= f.n;
    Radii b = RadiusBounds(points);
    // The translation is at least as long as its fixed vertical part, which keeps rv*rv - tz*tz
    // non-negative below.
    if (b.rmin < std::abs(tz)) b.rmin = std::abs(tz);
    if (b.rmax < b.rmin) return StopAs<FitResult>("Error (rmax < rmin)");
    // Before the search, the width of the radius range goes to the feedback.
    feedback(PlainText(b.rmax - b.rmin));

    Axis r{b.rmin, b.rmax, b.rmax - b.rmin, (b.rmax + b.rmin) / 2, true};
    Axis alpha{0, 360, 360, 180};
    Axis azm{0, 360, 360, 180};
    double best = 1e31;
    Vec3 bestT{0, 0, tz};
    Mat3 bestM = Identity3();
    for (int i = 1; i <= 3; ++i) {
        for (Axis* q : {&r, &alpha, &azm}) q->place(i, 10);
        // Sines, cosines and turn matrices are computed once per iteration, because place has
        // fixed every grid for the whole iteration.
        std::vector<double> ca, sa;
        for (double a : alpha.values) {
            ca.push_back(std::cos(InstrumentRadians(a)));
            sa.push_back(std::sin(InstrumentRadians(a)));
        }
        std::vector<Mat3> turns;
        for (double w : azm.values) turns.push_back(Rz(w));
        for (double rv : r.values) {
            feedback(ProgressText(r, rv, i, "/3"));
            const double horizontal = std::sqrt(rv * rv - tz * tz);
            for (std::size_t ia = 0; ia < alpha.values.size(); ++ia) {
                const Vec3 t{horizontal * ca[ia], horizontal * sa[ia], tz};
                for (std::size_t iw = 0; iw < azm.values.size(); ++iw) {
                    const double s = Misfit(points, turns[iw], t);
                    if (s < best) {
                        best = s;
                        // Moving a centre here does not change the grids already placed; it only
                        // sets where the next iteration's grids are centred.
                        r.centre = rv;
                        alpha.centre = alpha.values[ia];
                        azm.centre = azm.values[iw];
                        bestT = t;
                        bestM = turns[iw];
                    }
                    feedback.yield();
                }
            }
        }
    }
    // Only the azimuth is recorded as a rotation, about z; x and y stay 0.
    f.transform.rotation = {0, 0, azm.centre};
    f.angleTexts[0] = PlainText(azm.centre);
    Finish(f, best, bestT, bestM);
    f.kind = NumberText(f.n) + "point adjust  transl+azm";
    return f;
}

// Searches a translation in spherical form (length r, direction A, elevation E) and a rotation
// built from two tilts and an azimuth W, over four iterations with base 6. Iteration 1 has 7
// values per axis, e.g. 0 to 180 in steps of 30, so about 7^6 = 117649 transforms, each over all
// points.
FitResult FitTrnAzmAlt(const std::vector<FitPoint>& points, const Feedback& feedback) {
    FitResult f;
    f.n = static_cast<int>(points.size());
    const Radii b = RadiusBounds(points);
    if (b.rmax < b.rmin) return StopAs<FitResult>("Error (rmax < rmin)");

    Axis r{b.rmin, b.rmax, b.rmax - b.rmin, (b.rmax + b.rmin) / 2, true};
    Axis A{0, 360, 360, 180}, E{0, 180, 180, 90}, alt1{0, 180, 180, 90}, alt2{0, 180, 180, 90}, W{0, 360, 360, 180};
    double best = 1e31;
    Vec3 bestT{0, 0, 0};
    Mat3 bestM = Identity3();
    const std::size_t n = points.size();
    std::vector<Vec3> q(n);
    for (int i = 1; i <= 4; ++i) {
        for (Axis* q : {&r, &A, &E, &alt1, &alt2, &W}) q->place(i, 6);
        // Every angle's sine and cosine once per iteration: the bounds and
        // steps hold for the whole iteration.
        std::vector<double> ca, sa, ce, se, cw, sw;
        for (double v : A.values) {
            ca.push_back(std::cos(InstrumentRadians(v)));
            sa.push_back(std::sin(InstrumentRadians(v)));
        }
        for (double v : E.values) {
            // E is offset by 90, so E 90 is a horizontal translation and 0 or 180 is straight down
            // or up.
            ce.push_back(std::cos(InstrumentRadians(v - 90)));
            se.push_back(std::sin(InstrumentRadians(v - 90)));
        }
        for (double v : W.values) {
            cw.push_back(std::cos(InstrumentRadians(v)));
            sw.push_back(std::sin(InstrumentRadians(v)));
        }
        std::vector<Mat3> tiltX, tiltY;
        // As with E, an alt of 90 means no tilt.
        for (double v : alt1.values) tiltX.push_back(Rx(v - 90));
        for (double v : alt2.values) tiltY.push_back(Ry(v - 90));
        for (double rv : r.values) {
            feedback(ProgressText(r, rv, i, "/4"));
            for (std::size_t ia = 0; ia < A.values.size(); ++ia) {
                for (std::size_t ie = 0; ie < E.values.size(); ++ie) {
                    const Vec3 t{rv * ce[ie] * ca[ia], rv * ce[ie] * sa[ia], rv * se[ie]};
                    // The machine points moved by the translation, once per
                    // translation.
                    for (std::size_t k = 0; k < n; ++k)
                        for (int j = 0; j < 3; ++j) q[k][j] = points[k].m[j] + t[j];
                    for (std::size_t i1 = 0; i1 < alt1.values.size(); ++i1) {
                        for (std::size_t i2 = 0; i2 < alt2.values.size(); ++i2) {
                            // Ry times Rx, so the x tilt acts first on a vector.
                            const Mat3 tilt = Multiply(tiltY[i2], tiltX[i1]);
                            for (std::size_t iw = 0; iw < W.values.size(); ++iw) {
                                const double c = cw[iw], s = sw[iw];
                                Mat3 m;
                                for (int j = 0; j < 3; ++j) {
                                    // Writes out Rz(W) times tilt without building Rz, using Rz's
                                    // rows (c, s, 0), (-s, c, 0), (0, 0, 1).
                                    m[0][j] = c * tilt[0][j] + s * tilt[1][j];
                                    m[1][j] = -s * tilt[0][j] + c * tilt[1][j];
                                    m[2][j] = tilt[2][j];
                                }
                                double sum = 0;
                                for (std::size_t k = 0; k < n; ++k) {
                                    const Vec3& x = q[k];
                                    for (int row = 0; row < 3; ++row) {
                                        // The same residual as Misfit, with the translated points
                                        // precomputed in q.
                                        const double d =
                                            m[row][0] * x[0] + m[row][1] * x[1] + m[row][2] * x[2] - points[k].p[row];
                                        sum += d * d;
                                    }
                                }
                                if (sum < best) {
                                    best = sum;
                                    r.centre = rv;
                                    A.centre = A.values[ia];
                                    E.centre = E.values[ie];
                                    alt1.centre = alt1.values[i1];
                                    alt2.centre = alt2.values[i2];
                                    W.centre = W.values[iw];
                                    bestT = t;
                                    bestM = m;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // The rotation is stored as x, y, z tilts, but the shown texts come in the order W, alt1,
    // alt2.
    f.transform.rotation = {alt1.centre, alt2.centre, W.centre};
    f.angleTexts = {PlainText(W.centre), PlainText(alt1.centre), PlainText(alt2.centre)};
    Finish(f, best, bestT, bestM);
    f.kind = NumberText(f.n) + "point adjst  trnsl+azm+alt";
    return f;
}

// Starts from the current transform, so rotation keeps its recorded angles while translation and
// matrix are replaced. No misfit is formed.
FitResult DirectInput(const StationTransform& current, const std::array<std::string, 3>& position,
                      const std::string& azimuth) {
    FitResult f;
    f.transform = current;
    for (int i = 0; i < 3; ++i)
        if (!StrictNumber(position[i], f.transform.translation[i])) {
            return StopAs<FitResult>("The machine position " + std::string(kAxisNames[i]) + " (\"" + position[i] +
                                     "\") is not a number.");
        }
    double w = 0;
    if (!StrictNumber(azimuth, w)) return StopAs<FitResult>("The rotation +azm (\"" + azimuth + "\") is not a number.");
    // The texts are kept so that save writes them exactly as typed.
    f.transform.translationTexts = position;
    f.transform.tmuv = Rz(w);
    f.result = "ok";
    f.kind = "by direct input";
    return f;
}

}  // namespace tv
