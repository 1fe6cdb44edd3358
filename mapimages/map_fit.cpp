/*
 * Fits the placement of an image on real coordinates from control points and converts between real
 * positions and pixels. FitFrameOf fixes the frame origin and range that the fit works in. MapFit
 * moves the points into that frame, precomputes the pixel vectors of every pair, and runs passes
 * of 10201 trials whose work positions may be jittered. Each trial is scored by pair sums (scalar,
 * or four at a time with AVX) and FinishTrial, and the scale, rotation and shift with the smallest
 * root mean square error are kept. It then logs the fit, maps the image corners back into the
 * frame and fills result boxes, which readSizecalc turns into an OutputGrid; MapToPixel,
 * CameraProject and RealToPixel apply a finished FitState to single points.
 */
#include "mapimages/map_fit.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/file_common.h"
#include "core/pi.h"
#include "core/numform.h"
#include "platform/cpu_features.h"
#include "platform/parallel.h"
#include "core/feedback.h"
#include "platform/random.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// A double whose 64 bits are all set; as a value it is a NaN, but it serves only as a mask that
// the AVX AND keeps whole.
double AllBits() { return std::bit_cast<double>(~std::uint64_t{0}); }

}  // namespace

// Angle of (dx, dy) in [0, 2π]. For dx 1, dy -1, atan gives -π/4, which is lifted to 7π/4; for dx
// -1, dy 0 it is π; the zero vector returns 0.
double Direction(double dx, double dy) {
    double a;
    if (dx > 0) a = std::atan(dy / dx);
    else if (dx < 0) a = std::atan(dy / dx) + kPiNearest;
    else if (dy > 0) a = kPiNearest / 2;
    else if (dy < 0) a = -kPiNearest / 2;
    else return 0;
    while (a < 0) a += 2 * kPiNearest;
    while (a > 2 * kPiNearest) a -= 2 * kPiNearest;
    return a;
}

// Cuts to two decimals through Int: 3.14159 gives 314 / 100 = 3.14.
double CutTwo(double v) { return Int(v * 100) / 100; }

// Fails on an empty list, and when all points share one real position (range 0) or the range is
// not finite. The range is the larger of the x and y extents, so both axes keep one scale.
bool FitFrameOf(const std::vector<ControlPoint>& points, FitState& state) {
    if (points.empty()) return false;
    double minX = points[0].realX, maxX = minX, minY = points[0].realY, maxY = minY;
    for (const auto& p : points) {
        minX = std::min(minX, p.realX);
        maxX = std::max(maxX, p.realX);
        minY = std::min(minY, p.realY);
        maxY = std::max(maxY, p.realY);
    }
    const double range = (maxX - minX) > (maxY - minY) ? maxX - minX : maxY - minY;
    if (!(range > 0) || !std::isfinite(range)) return false;
    state.RealMinX = minX;
    state.RealMinY = minY;
    state.RealRange = range;
    return true;
}

// Rotates by the skew angle, stretches x by the skew scale, rotates back, then applies scale,
// rotation and shift. With skew scale 1 and angle 0, as MapFit sets, it is just S times the point
// rotated by r, plus the shift.
void MapToPixelExact(const FitState& s, double X, double Y, double& px, double& py) {
    const double a = s.SkewAngle, k = s.SkewScale, r = s.MapRotation, S = s.MapScale;
    const double x1 = X * std::cos(a) - Y * std::sin(a);
    const double y1 = X * std::sin(a) + Y * std::cos(a);
    const double x2 = k * x1 * std::cos(a) + y1 * std::sin(a);
    const double y2 = -k * x1 * std::sin(a) + y1 * std::cos(a);
    px = S * (x2 * std::cos(r) - y2 * std::sin(r)) + s.ShiftX;
    py = S * (x2 * std::sin(r) + y2 * std::cos(r)) + s.ShiftY;
}

void MapToPixel(const FitState& s, double X, double Y, int& ppX, int& ppY) {
    double px, py;
    MapToPixelExact(s, X, Y, px, py);
    // Pixels are rounded half to even and clamped into int range before the cast.
    ppX = static_cast<int>(std::clamp<std::int64_t>(RoundHalfEvenInt(px), INT_MIN, INT_MAX));
    ppY = static_cast<int>(std::clamp<std::int64_t>(RoundHalfEvenInt(py), INT_MIN, INT_MAX));
}

bool CameraProject(double cx, double cy, double cz, double az, double el, double X, double Y, double Z, double& u,
                   double& v, double* depth) {
    // The point is taken relative to the camera, turned by π/2 + azimuth into a sideways part p
    // and a forward part q, then tilted by π/2 - elevation into s and the depth t.
    const double dx = X - cx, dy = Y - cy, dz = Z - cz;
    const double A = kPiNearest / 2 + az;
    const double p = dx * std::cos(A) + dy * std::sin(A);
    const double q = -dx * std::sin(A) + dy * std::cos(A);
    const double B = kPiNearest / 2 - el;
    const double s = q * std::cos(B) - dz * std::sin(B);
    const double t = q * std::sin(B) + dz * std::cos(B);
    if (depth) *depth = t;
    // Only points with t at or below -1e-200 lie in front; anything else, NaN included, returns
    // false, though depth has already been written.
    if (!(t <= -1E-200)) return false;
    // A point on the view axis gives 0, 0; otherwise u and v are the perspective division by -t.
    if (std::sqrt(p * p + s * s) < 1E-200) {
        u = 0;
        v = 0;
    } else {
        u = p / -t;
        v = s / -t;
    }
    return true;
}

bool RealToPixel(const FitState& s, int imageType, double groundZ, double realX, double realY, int& ppX, int& ppY) {
    // Any image type but 1 uses the map transform and always succeeds; type 1 projects through the
    // camera at height groundZ and fails for a point not in front of it.
    if (imageType != 1) {
        MapToPixel(s, realX, realY, ppX, ppY);
        return true;
    }
    double u, v;
    if (!CameraProject(s.CameraX, s.CameraY, s.CameraZ, s.CameraAzimuth, s.CameraTilt, realX, realY, groundZ, u, v))
        return false;
    const double U = s.MapScale * u, V = s.MapScale * v, r = s.MapRotation;
    // The scaled and rotated offsets are cut with Int before the image centre is added, then
    // rounded and clamped as in MapToPixel.
    const double ix = Int(U * std::cos(r) - V * std::sin(r));
    const double iy = Int(U * std::sin(r) + V * std::cos(r));
    ppX = static_cast<int>(std::clamp<std::int64_t>(RoundHalfEvenInt(ix + s.ImageCentreX), INT_MIN, INT_MAX));
    ppY = static_cast<int>(std::clamp<std::int64_t>(RoundHalfEvenInt(iy + s.ImageCentreY), INT_MIN, INT_MAX));
    return true;
}

// ---------------------------------------------------------------- map fit

namespace {

// The pixel side of every pair i < j, in the order i outer, j inner: the
// pixel vector, its length, and whether that length passed its threshold
// (also as a mask of all bits set or none, for the four-trial loop).
struct PixelPairs {
    // Entries are indexed by q for i < j with i outer: for 4 points, q 0 to 5 are (0,1), (0,2),
    // (0,3), (1,2), (1,3), (2,3).
    std::vector<double> vx, vy, dp, okMask;
    std::vector<unsigned char> ok;
};

struct TrialResult {
    // ok stays false when fewer than two pairs were accepted, which MapFit reads as overlapping
    // points.
    bool ok = false;
    double scale = 0, rotation = 0, shiftX = 0, shiftY = 0, error = 0;
};

// The sums of a trial over the pairs.
struct PairSums {
    // sumDp and sumDr are the pixel and work lengths of accepted pairs; A and B add each pair's
    // pixel length times the cosine and sine of its turn.
    double sumDp = 0, sumDr = 0, A = 0, B = 0;
    int accepted = 0;
};

// The pair sums of one trial on the work positions wx, wy. The turn of a
// pair, θp - θr, is taken through the dot and cross products of the two
// vectors, which give the cosine and sine of the difference of their
// directions directly. The inner loop runs over consecutive points j,
// without branches.
PairSums PairSumsOf(const PixelPairs& pairs, const double* wx, const double* wy, std::size_t n, double realMin) {
    PairSums p;
    std::size_t q = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double xi = wx[i], yi = wy[i];
        for (std::size_t j = i + 1; j < n; ++j, ++q) {
            const double rx = wx[j] - xi, ry = wy[j] - yi;
            const double dr = std::sqrt(rx * rx + ry * ry);
            // A pair counts only if its pixel length passed pixelMin and its work length is at
            // least realMin. A refused pair adds 0 everywhere through inv 0, which keeps the loop
            // free of branches.
            const bool take = pairs.ok[q] && dr >= realMin;
            const double inv = take ? 1 / dr : 0;
            p.accepted += take;
            p.sumDp += take ? pairs.dp[q] : 0;
            p.sumDr += take ? dr : 0;
            // (r·v)/|r| is |v| times the cosine of the turn and the cross term over |r| is |v|
            // times its sine, so A and B point along the weighted mean turn.
            p.A += (rx * pairs.vx[q] + ry * pairs.vy[q]) * inv;
            p.B += (rx * pairs.vy[q] - ry * pairs.vx[q]) * inv;
        }
    }
    return p;
}

#if defined(__x86_64__)
// The same sums for four trials at once, one in each lane of the 256-bit
// registers: every lane goes through the operations of PairSumsOf in their
// order (no fused multiply-add), so each trial's sums are those of
// PairSumsOf to the bit. trial[l] holds the l-th trial's x then its y;
// `lanes` holds 8n numbers of room.
__attribute__((target("avx"))) void PairSums4(const PixelPairs& pairs, const double* const trial[4], std::size_t n,
                                              double realMin, double* lanes, PairSums out[4]) {
    // Transposes the trials so the four values of one point sit side by side: X[4k + l] is point k
    // of trial l.
    double* X = lanes;
    double* Y = lanes + 4 * n;
    for (std::size_t k = 0; k < n; ++k)
        for (int l = 0; l < 4; ++l) {
            X[4 * k + l] = trial[l][k];
            Y[4 * k + l] = trial[l][n + k];
        }
    const __m256d one = _mm256_set1_pd(1), least = _mm256_set1_pd(realMin);
    __m256d sumDp = _mm256_setzero_pd(), sumDr = sumDp, A = sumDp, B = sumDp, accepted = sumDp;
    std::size_t q = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const __m256d xi = _mm256_loadu_pd(X + 4 * i), yi = _mm256_loadu_pd(Y + 4 * i);
        for (std::size_t j = i + 1; j < n; ++j, ++q) {
            const __m256d rx = _mm256_sub_pd(_mm256_loadu_pd(X + 4 * j), xi);
            const __m256d ry = _mm256_sub_pd(_mm256_loadu_pd(Y + 4 * j), yi);
            const __m256d dr = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(rx, rx), _mm256_mul_pd(ry, ry)));
            // The ordered GE compare is false for NaN, like the scalar >=, and the AND with okMask
            // keeps it only for pairs that passed pixelMin.
            const __m256d take =
                _mm256_and_pd(_mm256_broadcast_sd(&pairs.okMask[q]), _mm256_cmp_pd(dr, least, _CMP_GE_OQ));
            // ANDing with take zeroes 1/dr and the other terms in refused lanes, the same zeros
            // the scalar code adds.
            const __m256d inv = _mm256_and_pd(_mm256_div_pd(one, dr), take);
            const __m256d vx = _mm256_broadcast_sd(&pairs.vx[q]), vy = _mm256_broadcast_sd(&pairs.vy[q]);
            accepted = _mm256_add_pd(accepted, _mm256_and_pd(one, take));
            sumDp = _mm256_add_pd(sumDp, _mm256_and_pd(_mm256_broadcast_sd(&pairs.dp[q]), take));
            sumDr = _mm256_add_pd(sumDr, _mm256_and_pd(dr, take));
            A = _mm256_add_pd(A, _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(rx, vx), _mm256_mul_pd(ry, vy)), inv));
            B = _mm256_add_pd(B, _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(rx, vy), _mm256_mul_pd(ry, vx)), inv));
        }
    }
    alignas(32) double v[5][4];
    _mm256_store_pd(v[0], sumDp);
    _mm256_store_pd(v[1], sumDr);
    _mm256_store_pd(v[2], A);
    _mm256_store_pd(v[3], B);
    _mm256_store_pd(v[4], accepted);
    // accepted was counted as doubles by adding 1.0 per taken lane and is converted back to int
    // here.
    for (int l = 0; l < 4; ++l) out[l] = {v[0][l], v[1][l], v[2][l], v[3][l], static_cast<int>(v[4][l])};
}

#else
// Left empty; MapFit calls PairSums4 only when four is set, which requires HasAvx.
void PairSums4(const PixelPairs&, const double* const[4], std::size_t, double, double*, PairSums[4]) {}
#endif

// The trial from its pair sums: scale, rotation, the shift that centres
// the points, and the root mean square error.
TrialResult FinishTrial(const PairSums& p, const double* wx, const double* wy, const std::vector<ControlPoint>& pts) {
    TrialResult t;
    if (p.accepted < 2) return t;
    const std::size_t n = pts.size();
    const double D = p.sumDp;
    t.ok = true;
    // Scale is the ratio of summed pixel to summed work lengths, and dividing A and B by D leaves
    // their direction unchanged. Work points (0,0), (10,0), (0,10) at pixels (5,5), (25,5), (5,25)
    // give scale 2, rotation 0, shift (5,5) and error 0.
    t.scale = p.sumDp / p.sumDr;
    t.rotation = Direction(p.A / D, p.B / D);
    const double c = std::cos(t.rotation), s = std::sin(t.rotation);
    double sx = 0, sy = 0;
    // The shift is the mean residual after scale and rotation, so the transformed points are
    // centred on their pixels.
    for (std::size_t k = 0; k < n; ++k) {
        const double x = t.scale * wx[k], y = t.scale * wy[k];
        sx += pts[k].pixelX - (x * c - y * s);
        sy += pts[k].pixelY - (x * s + y * c);
    }
    t.shiftX = sx / static_cast<double>(n);
    t.shiftY = sy / static_cast<double>(n);
    double e2 = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = t.scale * wx[k], y = t.scale * wy[k];
        const double ex = x * c - y * s + t.shiftX - pts[k].pixelX;
        const double ey = x * s + y * c + t.shiftY - pts[k].pixelY;
        e2 += ex * ex + ey * ey;
    }
    // The error is the root mean square pixel distance over all points, not only those in accepted
    // pairs.
    t.error = std::sqrt(e2 / static_cast<double>(n));
    return t;
}

// Converts the state back to readable units: angles to degrees, skew scale to percent, scale and
// shifts through /1000 * RealRange (plus RealMin for the shifts). Each point row adds the exact
// estimate and its distance to the real and pixel position; returns false when the file cannot be
// opened or committed.
bool WriteMapLog(const std::string& file, const FitState& s, const std::vector<ControlPoint>& frame) {
    TextWriter w;
    if (!w.open(file)) return false;
    w.writeLine("偏方向（度）, " + NumberPrint(s.SkewAngle / kPiNearest * 180));
    w.writeLine("偏方向縮尺（％）, " + NumberPrint(s.SkewScale * 100));
    w.writeLine("縮　　　尺（％）, " + NumberPrint(s.MapScale / 1000 * s.RealRange));
    w.writeLine("回　転　角（度）, " + NumberPrint(s.MapRotation / kPiNearest * 180));
    w.writeLine("平行移動X（ｍ）, " + NumberPrint(s.ShiftX / 1000 * s.RealRange + s.RealMinX));
    w.writeLine("平行移動Y（ｍ）, " + NumberPrint(s.ShiftY / 1000 * s.RealRange + s.RealMinY));
    w.writeLine();
    w.writeLine("コントロールポイントごとの誤差");
    w.writeLine("実座標ｘ,実座標ｙ,ピクセルｘ,ピクセルｙ,推定ピクセルｘ,推定ピクセルｙ,誤差");
    std::string line;
    for (const auto& p : frame) {
        double ex, ey;
        MapToPixelExact(s, p.realX, p.realY, ex, ey);
        line.clear();
        AppendNumberPrint(line, s.toRealX(p.realX));
        line += ',';
        AppendNumberPrint(line, s.toRealY(p.realY));
        line += ',';
        AppendNumberPrint(line, p.pixelX);
        line += ',';
        AppendNumberPrint(line, p.pixelY);
        line += ',';
        AppendNumberPrint(line, ex);
        line += ',';
        AppendNumberPrint(line, ey);
        line += ',';
        AppendNumberPrint(line, std::hypot(ex - p.pixelX, ey - p.pixelY));
        w.writeLine(line);
    }
    return w.commit();
}

}  // namespace

MapFitResult MapFit(const std::vector<ControlPoint>& points, const FitState& previous, const MapFitSettings& settings,
                    const Feedback& progress) {
    MapFitResult res;
    const std::size_t n = points.size();
    // Fewer than three points stop with an empty message.
    if (n < 3) return StopAs<MapFitResult>("");
    FitState s = previous;
    if (!FitFrameOf(points, s)) return StopAs<MapFitResult>("ポイントが重なっています");
    std::vector<ControlPoint> frame = points;
    for (auto& p : frame) {
        p.realX = s.toFrameX(p.realX);
        p.realY = s.toFrameY(p.realY);
    }
    progress(" 1回　計算中");
    // Skew is reset so that MapToPixelExact reduces to scale, rotation and shift, the only
    // parameters the trials fit.
    s.SkewScale = 1;
    s.SkewAngle = 0;
    double best = 1E+300;

    auto extent = [&](auto get) {
        double lo = get(frame[0]), hi = lo;
        for (const auto& p : frame) {
            lo = std::min(lo, get(p));
            hi = std::max(hi, get(p));
        }
        return hi - lo;
    };
    const double Lx = extent([](const ControlPoint& p) { return p.realX; });
    const double Ly = extent([](const ControlPoint& p) { return p.realY; });
    // Both limits are 1% of the diagonal of the points' extent. Pixel extents 300 by 400 give
    // pixelMin 5, and a pair exactly 5 pixels apart is refused, while a work length equal to
    // realMin still counts.
    const double realMin = std::sqrt(Lx * Lx + Ly * Ly) / 100;
    const double pLx = extent([](const ControlPoint& p) { return p.pixelX; });
    const double pLy = extent([](const ControlPoint& p) { return p.pixelY; });
    const double pixelMin = std::sqrt(pLx * pLx + pLy * pLy) / 100;

    PixelPairs pairs;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const double vx = frame[j].pixelX - frame[i].pixelX, vy = frame[j].pixelY - frame[i].pixelY;
            const double dp = std::sqrt(vx * vx + vy * vy);
            pairs.vx.push_back(vx);
            pairs.vy.push_back(vy);
            pairs.dp.push_back(dp);
            pairs.ok.push_back(dp > pixelMin);
            pairs.okMask.push_back(dp > pixelMin ? AllBits() : 0.0);
        }

    // The trials of a pass are drawn in chunks on the calling thread, in the
    // trials' order (the window's check box read and the process-wide
    // generator drawn exactly as one trial after the other would), and
    // evaluated on several threads, four at a time where the processor
    // allows, while the next chunks are drawn. The results are then taken in
    // the trials' order: the first of equal errors is kept, and a trial that
    // fails ends the fit with the generator put back as that trial left it.
    constexpr int kTrials = 101 * 101, kItem = 16, kChunk = 4 * kItem, kSlots = 16;
    // 10201 trials in chunks of 64 make 160 chunks, the last holding 25. Each chunk splits into
    // tasks of 16 trials, and its positions live in slot c % 16 of work, 2n doubles a trial.
    constexpr int kChunks = (kTrials + kChunk - 1) / kChunk;
    std::vector<double> work(static_cast<std::size_t>(kSlots) * kChunk * 2 * n);
    std::vector<long long> draws(kTrials);  // draws of the pass up to the end of each trial
    std::vector<char> evaluate(kTrials);
    std::vector<TrialResult> results(kTrials);
    // The thread count comes from the settings and a rough cost of one pass: the pair count times
    // 10 times the trial count.
    const unsigned threads = WorkerThreads(settings.threads, static_cast<double>(pairs.dp.size()) * 10 * kTrials);
    const bool four = settings.fourLanes && HasAvx();
    // The work positions of trial t (x then y), in its chunk's slot.
    const auto trialAt = [&](int t) {
        // For trial 1100 this is chunk 17, slot 1, offset 12, so its x values start at (64 + 12) *
        // 2n.
        return &work[(static_cast<std::size_t>(t / kChunk % kSlots) * kChunk + t % kChunk) * 2 * n];
    };
    const auto trialsOf = [&](int c) { return std::min(kChunk, kTrials - c * kChunk); };
    // Evaluates trials from..to.
    const auto evaluateTrials = [&](int from, int to) {
        std::vector<double> lanes;
        for (int t = from; t <= to;) {
            const int group = std::min(4, to - t + 1);
            bool any = false;
            // A group is skipped only when none of its trials needs evaluating; in a computed
            // group, results of trials not marked for evaluation are stored but never read.
            for (int l = 0; l < group; ++l) any = any || evaluate[static_cast<std::size_t>(t + l)];
            if (any && four && group > 1) {
                const double* trial[4];
                // A group shorter than four fills its spare lanes with its last trial; only the
                // first group results are stored.
                for (int l = 0; l < 4; ++l) trial[l] = trialAt(t + std::min(l, group - 1));
                lanes.resize(8 * n);
                PairSums sums[4];
                PairSums4(pairs, trial, n, realMin, lanes.data(), sums);
                for (int l = 0; l < group; ++l)
                    results[static_cast<std::size_t>(t + l)] = FinishTrial(sums[l], trial[l], trial[l] + n, frame);
            } else if (any) {
                for (int l = 0; l < group; ++l) {
                    const double* wx = trialAt(t + l);
                    results[static_cast<std::size_t>(t + l)] =
                        FinishTrial(PairSumsOf(pairs, wx, wx + n, n, realMin), wx, wx + n, frame);
                }
            }
            t += group;
        }
    };
    // Asked for each point of each trial, so the setting is read in the same sequence as drawing
    // one trial after another.
    const auto jitterOn = [&] { return settings.jitter && settings.jitter(); };
    bool plainDone = false;  // an unjittered trial has been evaluated
    // Up to seven cycles of two passes. With jitter off the loop leaves after the first cycle, and
    // only the very first trial is evaluated, since plainDone stays set across passes.
    for (int cycle = 1; cycle <= 7; ++cycle) {
        for (int pass = 1; pass <= 2; ++pass) {
            // The generator's state at the start of the pass lets a failure put it back to where
            // the failing trial ended.
            const RandomState start = SaveRandom();
            long long drawn = 0;
            const auto draw = [&](int c) {
                for (int t = c * kChunk; t < c * kChunk + trialsOf(c); ++t) {
                    progress.yield();
                    double* wx = trialAt(t);
                    double* wy = wx + n;
                    bool jittered = false;
                    for (std::size_t k = 0; k < n; ++k) {
                        wx[k] = frame[k].realX;
                        wy[k] = frame[k].realY;
                        if (jitterOn()) {
                            jittered = true;
                            // Each coordinate moves by (Rnd() - 0.5) times 1% of that axis's
                            // extent, two draws a point.
                            wx[k] += (Rnd() - 0.5) * Lx / 100;
                            wy[k] += (Rnd() - 0.5) * Ly / 100;
                            drawn += 2;
                        }
                    }
                    // draws[t] is the running count of draws in this pass, through the end of
                    // trial t.
                    draws[static_cast<std::size_t>(t)] = drawn;
                    // An unjittered trial repeats the first one exactly and,
                    // as a tie, could never replace it.
                    evaluate[static_cast<std::size_t>(t)] = jittered || !plainDone;
                    if (!jittered) plainDone = true;
                }
            };
            ParallelPipeline(
                kChunks, kSlots, threads, draw, [&](int c) { return (trialsOf(c) + kItem - 1) / kItem; },
                [&](int c, int i) {
                    const int from = c * kChunk + i * kItem;
                    evaluateTrials(from, std::min(from + kItem, c * kChunk + trialsOf(c)) - 1);
                });
            // Results are taken in trial order; the strict comparison below keeps the first of
            // equal errors.
            for (int t = 0; t < kTrials; ++t) {
                if (!evaluate[static_cast<std::size_t>(t)]) continue;
                const TrialResult& r = results[static_cast<std::size_t>(t)];
                if (!r.ok) {
                    // Restoring the start and redrawing draws[t] values leaves the generator as if
                    // trials had been drawn only up to the failing one.
                    RestoreRandom(start);
                    for (long long d = draws[static_cast<std::size_t>(t)]; d > 0; --d) Rnd();
                    return StopAs<MapFitResult>("ポイントが重なっています");
                }
                if (best > r.error) {
                    best = r.error;
                    s.MapScale = r.scale;
                    s.MapRotation = r.rotation;
                    s.ShiftX = r.shiftX;
                    s.ShiftY = r.shiftY;
                }
            }
            // Within each cycle the passes are numbered 2 and 3, after the first message's 1, with
            // the best error cut to two decimals.
            progress(NumberText(pass + 1) + "回　誤差" + NumberText(CutTwo(best)) + "pixel");
        }
        if (!jitterOn()) break;
    }

    // A log that cannot be written only sets logMessage; the fit result is still returned.
    if (!WriteMapLog(settings.logFile, s, frame)) res.logMessage = StartFolderWriteMessage(settings.logFile);

    // The image corners in the fit frame, by the inverse transform.
    const double bx = settings.bmppixelx, by = settings.bmppixely;
    const double cornerPx[4] = {0, 0, bx, bx}, cornerPy[4] = {0, by, by, 0};
    double cx[4], cy[4];
    // Corners run (0,0), (0,by), (bx,by), (bx,0); each is unshifted, turned by minus the rotation
    // and divided by the scale.
    const double c = std::cos(-s.MapRotation), sn = std::sin(-s.MapRotation);
    for (int k = 0; k < 4; ++k) {
        const double x = cornerPx[k] - s.ShiftX, y = cornerPy[k] - s.ShiftY;
        cx[k] = (x * c - y * sn) / s.MapScale;
        cy[k] = (x * sn + y * c) / s.MapScale;
    }
    // w averages the edges from corner 0 to 3 and from 1 to 2, h the other two, and cell is the
    // mean frame size of one pixel over both axes.
    const double w = (std::hypot(cx[0] - cx[3], cy[0] - cy[3]) + std::hypot(cx[1] - cx[2], cy[1] - cy[2])) / 2;
    const double h = (std::hypot(cx[0] - cx[1], cy[0] - cy[1]) + std::hypot(cx[3] - cx[2], cy[3] - cy[2])) / 2;
    const double cell = (w / bx + h / by) / 2;
    std::copy(cx, cx + 4, s.FootprintX);
    std::copy(cy, cy + 4, s.FootprintY);
    std::sort(s.FootprintX, s.FootprintX + 4);
    std::sort(s.FootprintY, s.FootprintY + 4);
    s.footprint = true;
    // After each axis is sorted, inner takes the second and third values, the box inside the
    // turned footprint; outer takes the smallest and largest, the box around it.
    const int lo = settings.inner ? 1 : 0, hi = settings.inner ? 2 : 3;
    res.boxes[0] = NumberText(s.toRealX(s.FootprintX[lo]));
    res.boxes[1] = NumberText(s.toRealX(s.FootprintX[hi]));
    res.boxes[2] = NumberText(s.toRealY(s.FootprintY[lo]));
    res.boxes[3] = NumberText(s.toRealY(s.FootprintY[hi]));
    // The cell size goes back to real units by /1000 * RealRange.
    res.boxes[4] = NumberText(cell / 1000 * s.RealRange);
    progress("完了　誤差" + NumberText(CutTwo(best)) + "pixel");
    res.state = s;
    res.bestError = best;
    return res;
}

// ---------------------------------------------------------------- grid

bool readSizecalc(const std::string boxes[5], const FitState& s, OutputGrid& grid) {
    double v[5];
    for (int k = 0; k < 5; ++k) {
        // Any box that is empty, a dash or not a strict number gives false, as does a state
        // without a positive finite range.
        if (boxes[k].empty() || boxes[k] == "-") return false;
        if (!StrictNumber(boxes[k], v[k])) return false;
    }
    if (!(s.RealRange > 0) || !std::isfinite(s.RealRange)) return false;
    // The cell is taken into frame units, the inverse of the /1000 * RealRange used for boxes[4].
    const double c = v[4] / s.RealRange * 1000;
    if (!(c > 0)) return false;
    OutputGrid g;
    g.xfrom = s.toFrameX(v[0]);
    g.xto = s.toFrameX(v[1]);
    g.yfrom = s.toFrameY(v[2]);
    g.yto = s.toFrameY(v[3]);
    if (!(g.xto - g.xfrom > 0) || !(g.yto - g.yfrom > 0)) return false;
    // Pixel counts are whole cells: a frame width of 1000 with cell 3 gives 333 columns, and xto
    // is moved to xfrom + 999 so the extent is exact.
    const double px = Int((g.xto - g.xfrom) / c), py = Int((g.yto - g.yfrom) / c);
    // Counts below one, NaN, or beyond int range give false.
    if (!(px >= 1) || !(py >= 1) || px > INT_MAX || py > INT_MAX) return false;
    g.pixelx = static_cast<int>(px);
    g.pixely = static_cast<int>(py);
    if (g.xto - g.xfrom != g.pixelx * c) g.xto = g.xfrom + g.pixelx * c;
    if (g.yto - g.yfrom != g.pixely * c) g.yto = g.yfrom + g.pixely * c;
    // grid is written only on success.
    grid = g;
    return true;
}

// Pixel counts as text, width then height, each followed by spaces.
std::string GridSizeText(const OutputGrid& g) {
    return NumberText(g.pixelx) + " pixel  ×" + NumberText(g.pixely) + " pixel  ";
}

}  // namespace tv
