/*
 * Samples a map image between four registered corners, either into a raster of colour cells or
 * into a vector file of coloured points, and also handles the corner entries, their list file and
 * the grid set-up. WalkSamples is the shared core. FourCornerRaster and FourCornerPoints each pass
 * it a CornerSampling and two callbacks: one runs before each step across, the other runs per
 * sample with its image pixel and projected position. The set-up (ProjectCorners, then
 * ApplyCellSize) yields the CornerGrid whose extents and previous cell size a raster run takes
 * from its settings. The raster run resizes that grid with GridAt, sums colours into CornerCells,
 * then averages, fills gaps and writes them. The point run streams one record per sample that
 * falls inside the image.
 */
#include "mapimages/four_corners.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/degrees.h"
#include "core/file_common.h"
#include "core/numform.h"
#include "core/progress_ticker.h"
#include "core/projection_reach.h"
#include "core/raster_file.h"
#include "mapimages/bmp_resample.h"
#include "mapimages/map_messages.h"
#include "mapimages/point_list.h"
#include "platform/textfile.h"

namespace tv {

namespace {

const char* const kOriginZero = "前のフォームであらかじめ座標系の原点を指定しておいてください";
const char* const kOriginNotNumber = "座標系の原点の緯度と経度を半角の数値で入力してください";
const char* const kNoGrid = "出力の画素数が0になります．四隅の位置と画素サイズを確かめてください";
const char* const kBadCellSize = "画素サイズには正の半角の数を指定してください";
const char* const kNoDivisions = "解像度を指定してください";
const char* const kBadDivisions = "区切数には1以上の半角の数を指定してください";
const char* const kCornerNotRegistered = "地点は登録していません";

// Rejects NaN, infinities and magnitudes at or above the largest int, so the static_cast<int> done
// by callers after this test cannot overflow.
bool FitsInt(double v) { return std::isfinite(v) && std::fabs(v) < 2147483647.0; }

std::string TooLargeGrid(long long px, long long py) {
    return "出力グリッドが大きすぎます（" + std::to_string(px) + " × " + std::to_string(py) +
           "）．セルサイズを大きくしてください";
}

// The grid over the extents at `size`: false when it has no column or row
// or does not fit the counts.
bool GridAt(CornerGrid& g, double size) {
    // nearbyint in the default rounding mode rounds halves to even. For example, ExtentX 1000 at
    // size 3 gives 333.33, so 333 columns and xto = xfrom + 999; the grid may stop short of or
    // pass the extent by up to half a cell.
    const double px = std::nearbyint(g.ExtentX / size), py = std::nearbyint(g.ExtentY / size);
    // Checked before touching g, so a refused size leaves the caller's grid counts and ends as
    // they were.
    if (!FitsInt(px) || !FitsInt(py) || px < 1 || py < 1) return false;
    g.pixelx = static_cast<int>(px);
    g.pixely = static_cast<int>(py);
    g.xto = g.xfrom + g.pixelx * size;
    g.yto = g.yfrom + g.pixely * size;
    return true;
}

// The refusal of a sample beyond the projection's reach, kept out of the
// sampling loop.
[[gnu::cold, gnu::noinline]] RunStatus SampleBeyondReach(long long sampleNo, double col, double row, double lon,
                                                         double meridian) {
    // Built only on the refusal path; the gnu cold and noinline attributes keep this string
    // assembly out of the inner loop's code.
    return RunStatus::Stop(ProjectionReachMessage(
        "標本点 " + std::to_string(sampleNo) + "（画素 x=" + PlainText(col) + ", y=" + PlainText(row) + "）", lon,
        meridian));
}

// Walks the samples of an n1 × n2 division of the unit square in the
// sampling order (across outer, up inner): before each step across,
// `step(sampleNo)`; for each sample `take(col, row, inside, x, y)` with its
// nearest image pixel (inside when it lies in the image) and its projected
// position. A sample inside the image beyond the projection's reach stops
// the walk with its refusal.
template <class Step, class Take>
RunStatus WalkSamples(const CornerSampling& s, const RgbImage& image, int n1, int n2, Step&& step, Take&& take) {
    // The projection and reach test are built once per walk, not once per sample.
    const TransverseMercator tm = MakeProjection(s.origin, s.ellipsoid);
    const ProjectionReach reach(s.origin, s.ellipsoid);
    const Corner& c1 = s.corners[0];
    const Corner& c2 = s.corners[1];
    const Corner& c3 = s.corners[2];
    const Corner& c4 = s.corners[3];
    // Bottom edge 1 → 4, top edge 2 → 3.
    const double bx = c4.pixelX - c1.pixelX, by = c4.pixelY - c1.pixelY;
    const double tx = c3.pixelX - c2.pixelX, ty = c3.pixelY - c2.pixelY;
    const double blon = c4.lon - c1.lon, blat = c4.lat - c1.lat;
    const double tlon = c3.lon - c2.lon, tlat = c3.lat - c2.lat;
    const double W = image.width(), H = image.height();
    // Counts samples, including those outside the image, so numbers stay tied to position; the
    // first sample is 1, and step receives the count done so far (0 before the first column).
    long long sampleNo = 0;
    for (int i = 1; i <= n1; ++i) {
        step(sampleNo);
        // Samples sit at cell midpoints. With n1 = 4, u runs 0.125, 0.375, 0.625, 0.875, so no
        // sample lands exactly on an edge.
        const double u = (i - 0.5) / n1;
        const double Bx = c1.pixelX + u * bx, By = c1.pixelY + u * by;
        const double Tx = c2.pixelX + u * tx, Ty = c2.pixelY + u * ty;
        const double Blon = c1.lon + u * blon, Blat = c1.lat + u * blat;
        const double Tlon = c2.lon + u * tlon, Tlat = c2.lat + u * tlat;
        for (int j = 1; j <= n2; ++j) {
            ++sampleNo;
            const double v = (j - 0.5) / n2;
            const double col = std::nearbyint(Bx + v * (Tx - Bx));
            const double row = std::nearbyint(By + v * (Ty - By));
            const double lon = Blon + v * (Tlon - Blon);
            const double lat = Blat + v * (Tlat - Blat);
            // Image pixels are 1-based here: a rounded column of 0 or W + 1 is outside.
            const bool inside = col >= 1 && col <= W && row >= 1 && row <= H;
            // Only samples that will be used are checked against the reach; those outside the
            // image are still projected but both callers drop them.
            if (inside && !reach.holds(lat, lon)) return SampleBeyondReach(sampleNo, col, row, lon, reach.meridian());
            double x = 0, y = 0;
            tm.project(lat, lon, x, y);
            // Outside samples get col and row 0 so a callback that ignores `inside` cannot index a
            // real pixel by accident.
            take(sampleNo, inside ? static_cast<int>(col) : 0, inside ? static_cast<int>(row) : 0, inside, x, y);
        }
    }
    return RunStatus::Done();
}

}  // namespace

std::string CornerName(int n) {
    static const char* const names[] = {"左下", "左上", "右上", "右下"};
    // Out-of-range numbers are clamped, so 0 names the first corner and 5 or more names the
    // fourth.
    if (n < 1) n = 1;
    if (n > 4) n = 4;
    return names[n - 1];
}

RunStatus DegreesFromTexts(const std::string& what, const std::string& degrees, const std::string& minutes,
                           const std::string& seconds, double& v) {
    static const char* const units[3] = {"度", "分", "秒"};
    const std::string* texts[3] = {&degrees, &minutes, &seconds};
    double part[3] = {0, 0, 0};
    // The first box that is not a number stops the check, and the message names its unit (degrees,
    // minutes or seconds); `v` is written only after all three parts pass.
    for (int k = 0; k < 3; ++k)
        if (!StrictNumber(*texts[k], part[k]))
            return RunStatus::Stop(what + "の" + units[k] + "「" + *texts[k] +
                                   "」が数値ではありません．半角の数値を入力してください　" + kCornerNotRegistered);
    if (DegreesSignsContradict(part[0], part[1], part[2]))
        return RunStatus::Stop(DegreesSignsBoxMessage(what) + "　" + kCornerNotRegistered);
    v = DecimalDegrees(part[0], part[1], part[2]);
    return RunStatus::Done();
}

std::string CornerListLine(int n, const Corner& c) {
    return CornerName(n) + ": " + NumberText(c.lon) + ", " + NumberText(c.lat);
}

// ----------------------------------------------------------------- corner list

bool WriteCornerList(const std::string& path, const CornerList& list) {
    TextWriter w;
    if (!w.open(path)) return false;
    // The first record is the number of the corner being entered; ReadCornerList expects this
    // layout.
    w.writeLine(PlainText(list.CornerNo));
    for (const Corner& c : list.corners)
        w.writeLine(PlainText(c.pixelX) + "," + PlainText(c.pixelY) + "," + PlainText(c.lon) + "," + PlainText(c.lat));
    return w.commit();
}

RunStatus ReadCornerList(const std::string& path, CornerList& out) {
    PointFileFields in;
    if (RunStatus r = in.open(path); !r) return r;
    double next = 0;
    // The upper bound is kCornerTableSize + 1 because CornerNo counts the next corner to enter;
    // the registered corners number CornerNo - 1, at most kCornerTableSize.
    if (!in.number(next) || next != Int(next) || next < 1 || next > kCornerTableSize + 1) return in.bad();
    // Filled into a local list and moved into `out` only when every record has been read, so a
    // refusal leaves `out` unchanged.
    CornerList list;
    list.CornerNo = static_cast<int>(next);
    // CornerNo 5 reads four records and CornerNo 1 reads none.
    for (int i = 1; i < list.CornerNo; ++i) {
        Corner c;
        if (!in.number(c.pixelX) || !in.number(c.pixelY) || !in.number(c.lon) || !in.number(c.lat)) return in.bad();
        list.corners.push_back(c);
    }
    out = std::move(list);
    return RunStatus::Done();
}

// ----------------------------------------------------------------- set-up

std::array<double, 4> EdgeLengths(const std::array<double, 4>& x, const std::array<double, 4>& y) {
    // Corners are indexed 0..3 for corners 1..4, so dist(0, 3) is the bottom edge and dist(1, 2)
    // the top.
    auto dist = [&](int a, int b) { return std::hypot(x[a] - x[b], y[a] - y[b]); };
    std::array<double, 4> e{};
    e[EdgeBottom] = dist(0, 3);
    e[EdgeTop] = dist(1, 2);
    e[EdgeLeft] = dist(0, 1);
    e[EdgeRight] = std::fabs(y[2] - y[3]);
    return e;
}

std::array<double, 4> EdgePixelLengths(const CornerSet& c) {
    std::array<double, 4> x{}, y{};
    for (int k = 0; k < 4; ++k) {
        x[k] = c[k].pixelX;
        y[k] = c[k].pixelY;
    }
    return EdgeLengths(x, y);
}

void DivisionProposal(const std::array<double, 4>& e, std::string& across, std::string& up) {
    // Each count is the mean of two opposite edges, about one point per pixel along that
    // direction.
    across = PlainText(Int((e[EdgeBottom] + e[EdgeTop]) / 2));
    up = PlainText(Int((e[EdgeRight] + e[EdgeLeft]) / 2));
}

double MeanCornerLongitude(const CornerSet& c) { return MeanLongitude({c[0].lon, c[1].lon, c[2].lon, c[3].lon}); }

CornerProjection GridFromCorners(const std::array<double, 4>& x, const std::array<double, 4>& y,
                                 const std::array<double, 4>& edgePixels) {
    CornerProjection p;
    p.cornerX = x;
    p.cornerY = y;
    // The minima and maxima of the four projected corners give the extents and the grid's
    // lower-left origin.
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (int k = 0; k < 4; ++k) {
        if (x[k] < xmin) xmin = x[k];
        if (x[k] > xmax) xmax = x[k];
        if (y[k] < ymin) ymin = y[k];
        if (y[k] > ymax) ymax = y[k];
    }
    CornerGrid& g = p.grid;
    g.ExtentX = xmax - xmin;
    g.ExtentY = ymax - ymin;
    p.EdgeMetres = EdgeLengths(x, y);
    const std::array<double, 4>& e = edgePixels;
    // Any zero-length pixel edge would divide by zero in the mean scale below, so it is refused
    // first, with only the extents and edges set.
    if (e[0] * e[1] * e[2] * e[3] == 0) {
        p.ok = false;
        p.message = kCornerFault;
        return p;
    }
    const std::array<double, 4>& m = p.EdgeMetres;
    // s is the mean of the four edges' metres-per-pixel ratios. For example, edges of 2000 m over
    // 1000 px on every side give s = 2.
    const double s = (m[EdgeTop] / e[EdgeTop] + m[EdgeBottom] / e[EdgeBottom] + m[EdgeLeft] / e[EdgeLeft] +
                      m[EdgeRight] / e[EdgeRight]) /
                     4;
    CornerGrid next = g;
    next.xfrom = xmin;
    next.yfrom = ymin;
    // Works on a copy, so on refusal p.grid keeps only the extents.
    if (!GridAt(next, s)) {
        p.ok = false;
        p.message = kNoGrid;
        return p;
    }
    // The grid spans the projected corners exactly.
    next.xto = xmax;
    next.yto = ymax;
    // The proposed size divides both extents by pixelx only. With ExtentX 1000, ExtentY 800 and
    // pixelx 500, it is 1800 / 500 / 2 = 1.8; SampleRefSize starts equal to it.
    next.CellSize = (g.ExtentX + g.ExtentY) / next.pixelx / 2;
    next.SampleRefSize = next.CellSize;
    g = next;
    p.gridDone = true;
    return p;
}

std::string CornersBeyondReach(const CornerSet& c, const ProjectionOrigin& origin, Ellipsoid ellipsoid) {
    const ProjectionReach reach(origin, ellipsoid);
    for (int k = 0; k < 4; ++k) {
        // Only the first corner beyond reach decides the message; later corners are not tested.
        if (reach.holds(c[k].lat, c[k].lon)) continue;
        // Where the automatic zone takes the meridian used from the corners,
        // their span is told.
        if (!AutoZoneGivesSameOrigin(origin, MeanCornerLongitude(c)))
            return ProjectionReachMessage(CornerName(k + 1), c[k].lon, reach.meridian(), false);
        // Every corner's longitude goes in, numbered 1..4, so the span message can name the
        // westmost and eastmost corners.
        LongitudeEnds ends(reach.meridian());
        for (int n = 0; n < 4; ++n) ends.take(c[n].lon, n + 1);
        return ProjectionSpanMessage(
            ends, [](long long n) { return CornerName(static_cast<int>(n)); }, "画像", false);
    }
    return {};
}

CornerProjection ProjectCorners(const CornerSet& c, const std::array<double, 4>& edgePixels,
                                const ProjectionOrigin& origin, Ellipsoid ellipsoid) {
    const TransverseMercator tm = MakeProjection(origin, ellipsoid);
    std::array<double, 4> x{}, y{};
    // Each corner is projected about the same origin into metres, then handed to the pure grid
    // computation.
    for (int k = 0; k < 4; ++k) tm.project(c[k].lat, c[k].lon, x[k], y[k]);
    return GridFromCorners(x, y, edgePixels);
}

RunStatus ApplyCellSize(CornerGrid& grid, const std::string& sizeText) {
    double size = 0;
    // `!(size > 0)` also rejects NaN, which a plain `size <= 0` test would let through.
    if (!StrictNumber(sizeText, size) || !(size > 0)) return RunStatus::Stop(kBadCellSize);
    // Changes go to a copy and are committed only after GridAt succeeds; SampleRefSize and the
    // extents are not touched.
    CornerGrid next = grid;
    next.CellSize = size;
    if (!GridAt(next, size)) return RunStatus::Stop(kNoGrid);
    grid = next;
    return RunStatus::Done();
}

// ----------------------------------------------------------------- run

RunStatus RunOrigin(const std::string& latText, const std::string& lonText, ProjectionOrigin& origin) {
    // The checks run in order: empty boxes, then non-numbers, then both zero. Only text that
    // passes all three sets `origin`.
    if (latText.empty() || lonText.empty()) return RunStatus::Stop(kOriginMissing);
    double lat = 0, lon = 0;
    if (!StrictNumber(latText, lat) || !StrictNumber(lonText, lon)) return RunStatus::Stop(kOriginNotNumber);
    if (lat == 0 && lon == 0) return RunStatus::Stop(kOriginZero);
    origin = UtmZoneRule(lat, lon, 0);
    return RunStatus::Done();
}

bool DivisionCount(const std::string& text, int& n) {
    double v = 0;
    if (!StrictNumber(text, v)) return false;
    // Rounded before the range test, so 0.6 becomes 1 and is accepted, while 0.4 becomes 0 and is
    // refused.
    v = std::nearbyint(v);
    if (!(v >= 1) || !FitsInt(v)) return false;
    n = static_cast<int>(v);
    return true;
}

CornerRasterResult FourCornerRaster(const RgbImage& image, const CornerRasterSettings& settings,
                                    const std::string& path, const Feedback& progress) {
    CornerRasterResult result;
    CornerGrid g = settings.grid;
    double size = 0;
    if (!StrictNumber(settings.cellSize, size) || !(size > 0)) {
        result.ok = false;
        result.message = kBadCellSize;
        return result;
    }
    // The cell size in effect before the run becomes the reference, and the box's size becomes the
    // new one. Samples are then scaled by their ratio.
    g.SampleRefSize = g.CellSize;
    g.CellSize = size;
    if (!GridAt(g, size)) {
        result.ok = false;
        result.message = kNoGrid;
        return result;
    }
    // Cells keep one more column and row than the grid, so that samples rounding onto the far
    // corner points have a place to go.
    const long long gx = static_cast<long long>(g.pixelx) + 1, gy = static_cast<long long>(g.pixely) + 1;
    if (gx * gy > kMaxResampleCells) {
        result.ok = false;
        result.message = TooLargeGrid(g.pixelx, g.pixely);
        return result;
    }
    const std::array<double, 4>& e = settings.edgePixels;
    // For example, a previous cell size of 2 and a new one of 4 give scale 0.5, so 1000-pixel
    // edges give 500 samples across.
    const double scale = g.SampleRefSize / g.CellSize;
    const double n1 = std::nearbyint(scale * std::max(e[EdgeBottom], e[EdgeTop]));
    const double n2 = std::nearbyint(scale * std::max(e[EdgeLeft], e[EdgeRight]));
    // Bounds the sample count (about 4e9) and each factor to int before the int casts below.
    if (!FitsInt(n1) || !FitsInt(n2) || n1 * n2 > 4e9) {
        result.ok = false;
        result.message = kBadCellSize;
        return result;
    }
    result.SamplesAcross = static_cast<int>(n1);
    result.SamplesUp = static_cast<int>(n2);
    const int N1 = result.SamplesAcross, N2 = result.SamplesUp;

    CornerCells cells(g.pixelx, g.pixely);
    // The ticker's total is N1 × N2 samples; WalkSamples reports the count done before each
    // column.
    ProgressTicker ticker(progress, "", " %", static_cast<double>(N1) * N2, true);
    const RunStatus walked = WalkSamples(
        settings.sampling, image, N1, N2, [&](long long done) { ticker.at(static_cast<double>(done)); },
        [&](long long, int col, int row, bool inside, double x, double y) {
            if (!inside) return;
            // Rounding to the nearest corner point puts each sample in the cell whose lower-left
            // point lies within half a cell of it; samples outside 1..gx or 1..gy are dropped.
            const double c = std::nearbyint((x - g.xfrom) / g.CellSize) + 1;
            const double r = std::nearbyint((y - g.yfrom) / g.CellSize) + 1;
            if (!(c >= 1 && c <= static_cast<double>(gx) && r >= 1 && r <= static_cast<double>(gy))) return;
            // Each pixel is three bytes, so column col starts at offset (col - 1) × 3 in its row.
            cells.add(static_cast<int>(c), static_cast<int>(r), image.row(row) + static_cast<std::size_t>(col - 1) * 3);
        });
    if (!walked) {
        result.ok = false;
        result.message = walked.message;
        return result;
    }
    // Averaging must come before gap filling, which treats count 1 as a filled cell.
    cells.average();
    cells.fillGaps();
    TextWriter w;
    // Any failing step, whether opening, writing the cells or committing, gives the same
    // cannot-write message; result.grid is set only on success.
    if (!w.open(path) || !cells.write(w, settings.comment, g, progress) || !w.commit()) {
        result.ok = false;
        result.message = CannotWriteMessage(path);
        return result;
    }
    result.grid = g;
    return result;
}

CornerCells::CornerCells(int pixelx, int pixely)
    : px_(pixelx), py_(pixely), cells_(static_cast<std::size_t>(px_ + 1) * static_cast<std::size_t>(py_ + 1)) {}

void CornerCells::average() {
    // Only the grid's own cells are averaged; the extra column and row keep raw sums and are never
    // written.
    for (int c = 1; c <= px_; ++c)
        for (int r = 1; r <= py_; ++r) {
            Cell& k = cells_[at(c, r)];
            // After this pass every sampled grid cell has count 1 and holds its mean, which
            // fillGaps and write rely on.
            if (k.count >= 1) {
                for (double& s : k.sum) s /= static_cast<double>(k.count);
                k.count = 1;
            }
        }
}

void CornerCells::fillGaps() {
    // Edge columns and rows are skipped, so the 3 × 3 neighbourhood never leaves 1..px_ or 1..py_
    // and never reads the extra column or row.
    for (int c = 2; c <= px_ - 1; ++c)
        for (int r = 2; r <= py_ - 1; ++r) {
            Cell& k = cells_[at(c, r)];
            if (k.count != 0) continue;
            int n = 0;
            double s[3] = {0, 0, 0};
            for (int dc = -1; dc <= 1; ++dc)
                for (int dr = -1; dr <= 1; ++dr) {
                    const Cell& q = cells_[at(c + dc, r + dr)];
                    // The empty cell itself has count 0 and is skipped, so at most eight
                    // neighbours count; cells filled earlier in this pass already have count 1 and
                    // do count.
                    if (q.count != 1) continue;
                    ++n;
                    for (int ch = 0; ch < 3; ++ch) s[ch] += q.sum[ch];
                }
            if (n >= 5) {
                for (int ch = 0; ch < 3; ++ch) k.sum[ch] = s[ch] / n;
                k.count = 1;
            }
        }
}

bool CornerCells::write(TextWriter& w, const std::string& comment, const CornerGrid& g,
                        const Feedback& progress) const {
    RasterSize rs;
    rs.valn = 3;
    rs.pixelx = px_;
    rs.pixely = py_;
    rs.xfrom = g.xfrom;
    rs.xto = g.xto;
    rs.yfrom = g.yfrom;
    rs.yto = g.yto;
    std::string out;
    out.reserve(1 << 20);
    AppendRasterHeader(out, "raster", comment, 3, rs);
    return WriteRasterRows(
        w, out, rs, {"red", "green", "blue"},
        [&](int ch, int r, std::string& t) {
            for (int c = 1; c <= px_; ++c) {
                const Cell& k = cells_[at(c, r)];
                // Count 1 marks a cell filled by averaging or gap filling; a cell that is still
                // empty is written as null.
                if (k.count == 1) AppendNumberText(t, k.sum[ch - 1]);
                else t += "null";
                t += ',';
            }
        },
        progress);
}

// The three bytes at `rgb` are red, green and blue, in that order.
void AppendPointRecord(std::string& out, const std::uint8_t* rgb, long long number, double x, double y) {
    AppendNumberPrint(out, rgb[0]);
    out += ',';
    AppendNumberPrint(out, rgb[1]);
    out += ',';
    AppendNumberPrint(out, rgb[2]);
    out += ", point,";
    AppendNumberPrint(out, static_cast<double>(number));
    out += ", 1,";
    AppendNumberPrint(out, x);
    out += ',';
    AppendNumberPrint(out, y);
    out += "\r\n";
}

RunStatus FourCornerPoints(const RgbImage& image, const CornerPointSettings& settings, const std::string& path,
                           const Feedback& progress) {
    // Empty boxes get their own message before the number check.
    if (settings.across.empty() || settings.up.empty()) return RunStatus::Stop(kNoDivisions);
    int N1 = 0, N2 = 0;
    if (!DivisionCount(settings.across, N1) || !DivisionCount(settings.up, N2)) return RunStatus::Stop(kBadDivisions);
    TextWriter w;
    // Opened before sampling begins; a refusal during the walk abandons the file rather than
    // committing a partial one.
    if (!w.open(path)) return RunStatus::Stop(CannotWriteMessage(path));
    std::string out = "vector\r\n";
    AppendFieldText(out, settings.comment);
    out += "\r\nred, green, blue, type$, name$, NodeNum, x0, y0\r\n";
    ProgressTicker ticker(progress, "", " %", static_cast<double>(N1) * N2);
    const RunStatus walked = WalkSamples(
        settings.sampling, image, N1, N2,
        [&](long long done) {
            ticker.at(static_cast<double>(done));
            // Output is flushed in chunks of about 1 MiB between columns, so memory stays bounded
            // for large sample counts.
            if (out.size() >= (1 << 20)) {
                w.write(out);
                out.clear();
            }
        },
        [&](long long sampleNo, int col, int row, bool inside, double x, double y) {
            // Samples outside the image are skipped, but their numbers are used up, so point names
            // keep their sampling position.
            if (!inside) return;
            AppendPointRecord(out, image.row(row) + static_cast<std::size_t>(col - 1) * 3, sampleNo, x, y);
        });
    if (!walked) {
        w.abandon();
        return walked;
    }
    w.write(out);
    // Write failures in the chunked writes are only seen through w.failed() here, after the last
    // write and before commit.
    if (w.failed() || !w.commit()) return RunStatus::Stop(CannotWriteMessage(path));
    return RunStatus::Done();
}

}  // namespace tv
