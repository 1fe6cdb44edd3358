// The oblique photograph's camera fit: a scan of camera positions scored by
// how evenly the pixel distances of the point pairs follow their angles, then
// a search of position and orientation around the best-scored positions.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/file_common.h"
#include "core/pi.h"
#include "core/numform.h"
#include "mapimages/map_fit.h"
#include "platform/cpu_features.h"
#include "platform/parallel.h"
#include "core/feedback.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Cells per axis of the first-phase cube, so 1,000,000 candidate camera positions.
constexpr int kCells = 100;

struct CameraTrial {
    bool ok = false;
    double scale = 0, rotation = 0, error = 0;
};

// One camera trial: the similarity of the projected positions onto the pixel
// positions, centred on the image centre; the mean pixel distance.
CameraTrial TryCamera(const std::vector<ControlPoint>& pts, double cx, double cy, double cz, double az, double el,
                      double centreX, double centreY, std::vector<double>& u, std::vector<double>& v) {
    // Projects every point through CameraProject into u, v, which the caller sizes to n. If any
    // projection fails, the trial is not ok. For each pair, sumDp / sumDr gives the scale. A and B
    // add up |p|·cos and |p|·sin of the angle from the projected vector r to the pixel vector p.
    // If every pixel vector is its projected vector doubled with no turn, the scale is 2, A =
    // sumDp and B = 0.
    CameraTrial t;
    const std::size_t n = pts.size();
    for (std::size_t k = 0; k < n; ++k)
        if (!CameraProject(cx, cy, cz, az, el, pts[k].realX, pts[k].realY, pts[k].realZ, u[k], v[k])) return t;
    double sumDp = 0, sumDr = 0, A = 0, B = 0;
    int accepted = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j) {
            const double rx = u[j] - u[i], ry = v[j] - v[i];
            const double px = pts[j].pixelX - pts[i].pixelX, py = pts[j].pixelY - pts[i].pixelY;
            const double dr = std::sqrt(rx * rx + ry * ry), dp = std::sqrt(px * px + py * py);
            // Pairs whose projected or pixel positions coincide say nothing about scale or angle.
            if (dr == 0 || dp == 0) continue;
            ++accepted;
            sumDp += dp;
            sumDr += dr;
            A += (rx * px + ry * py) / dr;
            B += (rx * py - ry * px) / dr;
        }
    if (accepted < 2) return t;
    t.ok = true;
    t.scale = sumDp / sumDr;
    t.rotation = Direction(A / sumDp, B / sumDp);
    const double c = std::cos(t.rotation), s = std::sin(t.rotation);
    double e = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = t.scale * u[k], y = t.scale * v[k];
        // Each point is scaled, rotated and placed about the image centre; its distance to the
        // clicked pixel adds to the error, which is then averaged over the points, not over the
        // pairs.
        e += std::hypot(x * c - y * s + centreX - pts[k].pixelX, x * s + y * c + centreY - pts[k].pixelY);
    }
    t.error = e / static_cast<double>(n);
    return t;
}

// The points passed in are in fit-frame coordinates. Each row gives the scaled projection, the
// estimated pixel position and the clicked pixel. The function returns false when the file cannot
// be opened or committed.
bool WriteCameraLog(const std::string& file, const FitState& s, double best, const std::vector<ControlPoint>& pts) {
    TextWriter w;
    if (!w.open(file)) return false;
    w.writeLine("誤差(pixel)," + NumberPrint(best));
    w.writeLine("視点," + NumberPrint(s.CameraX) + "," + NumberPrint(s.CameraY) + "," + NumberPrint(s.CameraZ));
    w.writeLine("番号, 実x, 実y, 実z,画面投影x,画面投影y,推定x,推定y,画面x,画面y");
    const double c = std::cos(s.MapRotation), sn = std::sin(s.MapRotation);
    std::string line;
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const auto& p = pts[k];
        double u = 0, v = 0;
        CameraProject(s.CameraX, s.CameraY, s.CameraZ, s.CameraAzimuth, s.CameraTilt, p.realX, p.realY, p.realZ, u, v);
        const double x = s.MapScale * u, y = s.MapScale * v;
        const double fields[] = {
            static_cast<double>(k + 1),      p.realX,  p.realY, p.realZ, x, y, x * c - y * sn + s.ImageCentreX,
            x * sn + y * c + s.ImageCentreY, p.pixelX, p.pixelY};
        line.clear();
        for (std::size_t f = 0; f < std::size(fields); ++f) {
            if (f) line += ',';
            AppendNumberPrint(line, fields[f]);
        }
        w.writeLine(line);
    }
    return w.commit();
}

// Cuts to three decimals: 12.34567 gives 12.345.
double CutThree(double v) { return Int(v * 1000) / 1000; }

}  // namespace

namespace {

// What the cells of the first phase share: the points, the pixel distances
// of the pairs, the cube.
struct ScanFrame {
    const std::vector<ControlPoint>* pts;
    // The pixel distance of each pair a < b, in the same pair order q that the scans use.
    std::vector<double> dp;
    double mx, my, mz, H;
    // Cell i's centre in a cube of half-width H about the mean m: with m = 0 and H = 100, cell 1
    // is at −99 and cell 100 at 99.
    double centre(double m, int i) const { return m - H + 2 * H * (i - 0.5) / kCells; }
};

// Angles are measured in degrees, so each ratio is pixels per degree.
const double kToDeg = 180 / kPiNearest;

// The cells (i, j, 1..100) one after the other: their scores into `score`
// (from cell k = 1), up to the first cell with fewer than 4 usable pairs,
// which ends the line. The xy parts of the vectors and of their dot
// products are the same for the whole line and are taken once.
// Room for one line's numbers.
struct LineScratch {
    std::vector<double> x, y, xy, z, len, dxy;
    // z and len hold four values per point for the four-lane scan; dxy holds one value per pair.
    explicit LineScratch(std::size_t n) : x(n), y(n), xy(n), z(4 * n), len(4 * n), dxy(n * (n - 1) / 2) {}
};

// For a camera at (cx, cy, cz), each pair's ratio of pixel distance to the angle between the two
// points as seen from the camera is taken. The score is the population standard deviation of those
// ratios, and it is small when pixels per degree stay even. Cells after an early return keep the
// −1 set by CameraFirstPhase.
void ScanLinePlain(const ScanFrame& f, double cx, double cy, double* score, double& best, LineScratch& w) {
    const std::vector<ControlPoint>& pts = *f.pts;
    const std::size_t n = pts.size();
    double *px = w.x.data(), *py = w.y.data(), *pxy = w.xy.data(), *pz = w.z.data(), *plen = w.len.data(),
           *pd = w.dxy.data();
    for (std::size_t a = 0; a < n; ++a) {
        px[a] = pts[a].realX - cx;
        py[a] = pts[a].realY - cy;
        pxy[a] = px[a] * px[a] + py[a] * py[a];
    }
    std::size_t q = 0;
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b, ++q) pd[q] = px[a] * px[b] + py[a] * py[b];
    for (int k = 1; k <= kCells; ++k) {
        const double cz = f.centre(f.mz, k);
        for (std::size_t a = 0; a < n; ++a) {
            pz[a] = pts[a].realZ - cz;
            plen[a] = std::sqrt(pxy[a] + pz[a] * pz[a]);
        }
        double sum = 0, sum2 = 0;
        int usable = 0;
        q = 0;
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t b = a + 1; b < n; ++b, ++q) {
                // Skips a pair when a point sits on the camera or the two pixel positions
                // coincide.
                if (plen[a] * plen[b] * f.dp[q] == 0) continue;
                // Rounding may put the cosine a hair outside -1..1.
                const double cosine = std::clamp((pd[q] + pz[a] * pz[b]) / (plen[a] * plen[b]), -1.0, 1.0);
                const double ratio = f.dp[q] / (std::acos(cosine) * kToDeg);
                sum += ratio;
                sum2 += ratio * ratio;
                ++usable;
            }
        if (usable < 4) return;  // the rest of this line is not scored
        const double N = usable;
        // Variance as (Σr² − (Σr)²/N)/N, floored at 0 against rounding: the ratios 1, 1, 3, 3 give
        // (20 − 16)/4 = 1, so the score is 1.
        const double sc = std::sqrt(std::max(0.0, (sum2 - sum * sum / N) / N));
        score[k - 1] = sc;
        if (best > sc) best = sc;
    }
}

#if defined(__x86_64__)
// The same line four cells at a time, one in each lane of the 256-bit
// registers: every lane goes through ScanLinePlain's operations in their
// order (no fused multiply-add; the arc cosine of each lane from the same
// library routine), so the scores are the same to the bit.
__attribute__((target("avx"))) void ScanLineFour(const ScanFrame& f, double cx, double cy, double* score, double& best,
                                                 LineScratch& w) {
    const std::vector<ControlPoint>& pts = *f.pts;
    const std::size_t n = pts.size();
    double *xy = w.xy.data(), *dxy = w.dxy.data(), *zs = w.z.data(), *lens = w.len.data();
    for (std::size_t a = 0; a < n; ++a) {
        w.x[a] = pts[a].realX - cx;
        w.y[a] = pts[a].realY - cy;
        xy[a] = w.x[a] * w.x[a] + w.y[a] * w.y[a];
    }
    std::size_t q = 0;
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b, ++q) dxy[q] = w.x[a] * w.x[b] + w.y[a] * w.y[b];
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd(1), minusOne = _mm256_set1_pd(-1),
                  toDeg = _mm256_set1_pd(kToDeg);
    // kCells is a multiple of 4, so the groups 1, 5, … 97 cover every cell with nothing left over.
    for (int k0 = 1; k0 <= kCells; k0 += 4) {
        alignas(32) double cz[4];
        for (int l = 0; l < 4; ++l) cz[l] = f.centre(f.mz, k0 + l);
        const __m256d czv = _mm256_load_pd(cz);
        for (std::size_t a = 0; a < n; ++a) {
            const __m256d vz = _mm256_sub_pd(_mm256_set1_pd(pts[a].realZ), czv);
            // zs[4a + l] and lens[4a + l] belong to cell k0 + l.
            _mm256_storeu_pd(zs + 4 * a, vz);
            _mm256_storeu_pd(lens + 4 * a, _mm256_sqrt_pd(_mm256_add_pd(_mm256_set1_pd(xy[a]), _mm256_mul_pd(vz, vz))));
        }
        __m256d sum = zero, sum2 = zero, usable = zero;
        q = 0;
        for (std::size_t a = 0; a < n; ++a) {
            const __m256d za = _mm256_loadu_pd(zs + 4 * a), la = _mm256_loadu_pd(lens + 4 * a);
            for (std::size_t b = a + 1; b < n; ++b, ++q) {
                const __m256d zb = _mm256_loadu_pd(zs + 4 * b), lb = _mm256_loadu_pd(lens + 4 * b);
                const __m256d dp = _mm256_set1_pd(f.dp[q]);
                const __m256d ll = _mm256_mul_pd(la, lb);
                // The unordered not-equal counts a NaN product as usable, as the plain scan's "==
                // 0" skip test does.
                const __m256d use = _mm256_cmp_pd(_mm256_mul_pd(ll, dp), zero, _CMP_NEQ_UQ);
                __m256d c = _mm256_div_pd(_mm256_add_pd(_mm256_set1_pd(dxy[q]), _mm256_mul_pd(za, zb)), ll);
                // std::clamp: below -1 gives -1, above 1 gives 1, else (NaN too) itself.
                c = _mm256_blendv_pd(c, minusOne, _mm256_cmp_pd(c, minusOne, _CMP_LT_OQ));
                c = _mm256_blendv_pd(c, one, _mm256_cmp_pd(one, c, _CMP_LT_OQ));
                alignas(32) double cs[4], on[4];
                _mm256_store_pd(cs, c);
                _mm256_store_pd(on, use);
                // Only used lanes get an arc cosine; the rest get 1 so the division stays finite,
                // and the mask then clears them.
                for (int l = 0; l < 4; ++l) cs[l] = std::bit_cast<std::uint64_t>(on[l]) ? std::acos(cs[l]) : 1;
                const __m256d ratio = _mm256_div_pd(dp, _mm256_mul_pd(_mm256_load_pd(cs), toDeg));
                sum = _mm256_add_pd(sum, _mm256_and_pd(ratio, use));
                sum2 = _mm256_add_pd(sum2, _mm256_and_pd(_mm256_mul_pd(ratio, ratio), use));
                usable = _mm256_add_pd(usable, _mm256_and_pd(one, use));
            }
        }
        alignas(32) double s1[4], s2[4], u[4];
        _mm256_store_pd(s1, sum);
        _mm256_store_pd(s2, sum2);
        _mm256_store_pd(u, usable);
        for (int l = 0; l < 4; ++l) {
            // Lanes are checked in cell order, so the first lane with fewer than 4 pairs ends the
            // line just where the plain scan would; lanes before it are already stored.
            if (u[l] < 4) return;  // the rest of this line is not scored
            const double N = u[l];
            const double sc = std::sqrt(std::max(0.0, (s2[l] - s1[l] * s1[l] / N) / N));
            score[k0 + l - 1] = sc;
            if (best > sc) best = sc;
        }
    }
}

#else
// Without x86-64, the four-lane scan has an empty body.
void ScanLineFour(const ScanFrame&, double, double, double*, double&, LineScratch&) {}
#endif

}  // namespace

CameraScan CameraFirstPhase(const std::vector<ControlPoint>& pts, const std::function<void(int, double)>& row,
                            int threads, bool fourCells) {
    CameraScan scan;
    const std::size_t n = pts.size();
    // −1 marks an unscored cell. Cell (i, j, k) sits at (i − 1)·10000 + (j − 1)·100 + (k − 1).
    scan.score.assign(static_cast<std::size_t>(kCells) * kCells * kCells, -1);
    // pts must not be empty; CameraFit calls this only with at least 5 points.
    double lo[3] = {pts[0].realX, pts[0].realY, pts[0].realZ}, hi[3] = {lo[0], lo[1], lo[2]};
    for (const auto& p : pts) {
        const double c[3] = {p.realX, p.realY, p.realZ};
        for (int a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], c[a]);
            hi[a] = std::max(hi[a], c[a]);
        }
        scan.mx += p.realX;
        scan.my += p.realY;
        scan.mz += p.realZ;
    }
    scan.mx /= static_cast<double>(n);
    scan.my /= static_cast<double>(n);
    scan.mz /= static_cast<double>(n);
    const double D = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                               (hi[2] - lo[2]) * (hi[2] - lo[2]));
    // H is the distance at which the diagonal D of the points' bounding box spans 45°: D = 10
    // gives H = 5 / tan 22.5° ≈ 12.07.
    scan.H = D / 2 / std::tan(22.5 / 180 * kPiNearest);

    ScanFrame f{&pts, {}, scan.mx, scan.my, scan.mz, scan.H};
    // Pixel distances of the pairs, fixed for the whole scan.
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b)
            f.dp.push_back(std::hypot(pts[b].pixelX - pts[a].pixelX, pts[b].pixelY - pts[a].pixelY));
    const bool four = fourCells && HasAvx();
    // Columns i are scanned on several threads; the row callback and the best
    // score follow in column order on the calling thread: row(i) gets the
    // best of the columns before i, as when the columns come one by one.
    std::vector<double> columnBest(kCells + 1, 1E+300);
    const unsigned t = WorkerThreads(threads, static_cast<double>(f.dp.size()) * kCells * kCells * kCells * 10);
    if (row) row(1, scan.best);
    // Each column keeps its own best and its own scratch. The second function runs in column order
    // on the calling thread and folds each column's best into scan.best.
    ParallelOrdered(
        1, kCells, t,
        [&](int i) {
            const double cx = f.centre(scan.mx, i);
            double best = 1E+300;
            LineScratch w(n);
            for (int j = 1; j <= kCells; ++j) {
                double* line = &scan.score[static_cast<std::size_t>((i - 1) * kCells * kCells + (j - 1) * kCells)];
                if (four) ScanLineFour(f, cx, f.centre(scan.my, j), line, best, w);
                else ScanLinePlain(f, cx, f.centre(scan.my, j), line, best, w);
            }
            columnBest[static_cast<std::size_t>(i)] = best;
        },
        [&](int i) {
            if (scan.best > columnBest[static_cast<std::size_t>(i)])
                scan.best = columnBest[static_cast<std::size_t>(i)];
            // Rows 1 .. 100 are each reported once; the best of column 100 joins scan.best with no
            // call after it.
            if (i < kCells && row) row(i + 1, scan.best);
            return true;
        });
    return scan;
}

CameraFitResult CameraFit(const std::vector<ControlPoint>& points, const FitState& previous,
                          const CameraFitSettings& settings, const Feedback& progress) {
    CameraFitResult res;
    const std::size_t n = points.size();
    FitState s = previous;
    // Fewer than 5 points stops with an empty message.
    if (n < 5) return StopAs<CameraFitResult>("");
    if (!FitFrameOf(points, s)) return StopAs<CameraFitResult>("ポイントが重なっています");
    // The lowest real z is taken before the points move into the fit frame.
    s.RealMinZ = points[0].realZ;
    for (const auto& p : points) s.RealMinZ = std::min(s.RealMinZ, p.realZ);
    std::vector<ControlPoint> pts = points;
    for (auto& p : pts) {
        p.realX = s.toFrameX(p.realX);
        p.realY = s.toFrameY(p.realY);
        p.realZ = s.toFrameZ(p.realZ);
    }
    const CameraScan scan = CameraFirstPhase(pts, [&](int i, double best) {
        progress("視点候補探索中" + NumberText(i) + "%　最小pixel偏差／度" + NumberText(best));
        progress.yield();
    });
    std::vector<int> candidates;
    for (std::size_t c = 0; c < scan.score.size(); ++c)
        if (scan.score[c] >= 0 && scan.score[c] < 1.5 * scan.best) candidates.push_back(static_cast<int>(c));
    res.candidates = static_cast<int>(candidates.size());

    const double centreX = settings.bmppixelx / 2.0, centreY = settings.bmppixely / 2.0;
    const double cell = 2 * scan.H / kCells;
    double best = 1E+300;
    std::vector<double> u(n), v(n);
    const double K = static_cast<double>(candidates.size());
    for (std::size_t m = 0; m < candidates.size(); ++m) {
        progress("探索中" + NumberText(Int((m + 1) / K * 100)) + "%    　最良候補　" + NumberText(Int(s.CameraX)) +
                 " " + NumberText(Int(s.CameraY)) + " " + NumberText(Int(s.CameraZ)) + "　誤差：" + NumberText(best));
        const int c = candidates[m];
        // Decodes the flat index laid out in CameraFirstPhase back into 1-based i, j, k.
        const int i = c / (kCells * kCells) + 1, j = c / kCells % kCells + 1, k = c % kCells + 1;
        const double baseX = scan.mx - scan.H + 2 * scan.H * (i - 0.5) / kCells;
        const double baseY = scan.my - scan.H + 2 * scan.H * (j - 0.5) / kCells;
        const double baseZ = scan.mz - scan.H + 2 * scan.H * (k - 0.5) / kCells;
        // The offset off is counted in cells from the candidate's centre; the search starts ±1
        // cell around it.
        double off[3] = {0, 0, 0}, hw[3] = {1, 1, 1};
        for (int pass = 0; pass < 3; ++pass) {
            double low[3], width[3];
            for (int a = 0; a < 3; ++a) {
                low[a] = off[a] - hw[a];
                width[a] = 2 * hw[a];
                // The half-width shrinks after each pass's span is taken, so the steps are 0.4,
                // 0.08 and 0.016 cells, each pass around the best offset so far.
                hw[a] /= 5;
            }
            for (int ix = 0; ix <= 5; ++ix)
                for (int iy = 0; iy <= 5; ++iy)
                    for (int iz = 0; iz <= 5; ++iz) {
                        const double o[3] = {low[0] + ix * (width[0] / 5), low[1] + iy * (width[1] / 5),
                                             low[2] + iz * (width[2] / 5)};
                        const double px = baseX + o[0] * cell, py = baseY + o[1] * cell, pz = baseZ + o[2] * cell;
                        progress.yield();
                        // Azimuth starts over ±π and tilt over ±π/4, and both shrink by 12 each
                        // pass: azimuth steps of 30°, then 5°, then about 0.83°.
                        double centre[2] = {0, 0}, half[2] = {kPiNearest, kPiNearest / 4};
                        for (int opass = 0; opass < 3; ++opass) {
                            const double aLow = centre[0] - half[0], aWidth = 2 * half[0];
                            const double tLow = centre[1] - half[1], tWidth = 2 * half[1];
                            half[0] /= 12;
                            half[1] /= 12;
                            for (int ia = 0; ia <= 12; ++ia)
                                for (int it = 0; it <= 12; ++it) {
                                    const double az = aLow + ia * (aWidth / 12), el = tLow + it * (tWidth / 12);
                                    const CameraTrial t = TryCamera(pts, px, py, pz, az, el, centreX, centreY, u, v);
                                    // Only a strict improvement on the best over all candidates is
                                    // kept; a NaN error never is.
                                    if (!t.ok || !(best > t.error)) continue;
                                    best = t.error;
                                    s.CameraX = px;
                                    s.CameraY = py;
                                    s.CameraZ = pz;
                                    // off and centre move only with the best over all candidates,
                                    // so later passes narrow around that best.
                                    std::copy(o, o + 3, off);
                                    centre[0] = az;
                                    centre[1] = el;
                                    s.CameraAzimuth = az;
                                    s.CameraTilt = el;
                                    s.MapScale = t.scale;
                                    s.MapRotation = t.rotation;
                                    s.ImageCentreX = centreX;
                                    s.ImageCentreY = centreY;
                                }
                        }
                        progress.yield();
                    }
        }
    }
    res.label = "完了　誤差" + NumberText(CutTwo(best)) + "pixel   撮影位置：(" + NumberText(CutThree(s.CameraX)) +
                "," + NumberText(CutThree(s.CameraY)) + "," + NumberText(CutThree(s.CameraZ)) + ")";
    progress(res.label);
    // The log is written only when some trial succeeded; a failed write leaves a message in the
    // result.
    if (best < 1E+300 && !WriteCameraLog(settings.logFile, s, best, pts))
        res.logMessage = StartFolderWriteMessage(settings.logFile);
    // The state is returned even when no trial succeeded; bestError then stays 1E+300.
    res.state = s;
    res.bestError = best;
    return res;
}

}  // namespace tv
