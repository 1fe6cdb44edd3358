/*
 * Turns a typed reconstruction area into a voxel grid with one extra bottom layer, sizes its
 * counters, and traces laser beams through the voxels, adding path length and per-tenth reach,
 * pass and stop counts. Beams come from rereading the raw-data file (FileRead, optionally after a
 * ground pass that fills GroundZ with the lowest height per column) or from live measurement
 * (Scan, ScanArea), which appends each record before tracing it. ReadCanopyArea feeds
 * MakeCanopyGrid, whose SubNo sizes the CanopyTrace counters. Scan traces the record as it reads
 * back, so a later FileRead counts the same beams the same way.
 */
#include "instruments/canopy_trace.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <numeric>

#include "core/field_reader.h"
#include "core/memory_fit.h"
#include "core/numform.h"
#include "platform/textfile.h"
#include "platform/today.h"

namespace tv {

namespace {

// A parameter beyond any real beam: Slab gives it as the exit of an axis with a zero direction
// component, so Span3's minimum over the axes ignores that axis.
constexpr double kNoHit = 1E+25;
// Marks a ground column no beam reached; after the ground pass FileRead turns these into
// -kNoGround, which puts the cut level far below every voxel.
const float kNoGround = static_cast<float>(1E+25);

}  // namespace

// ------------------------------------------------------------- the grid

CanopyAreaRead ReadCanopyArea(const std::array<std::string, 9>& texts) {
    // Used only to name the first box that fails the number check.
    static const char* const names[9] = {"X minimum",    "X maximum", "X resolution", "Y minimum",   "Y maximum",
                                         "Y resolution", "Z minimum", "Z maximum",    "Z resolution"};
    CanopyAreaRead r;
    double v[9];
    // Every box is checked as a number before any axis rule, so a non-numeric resolution reports
    // "needs a number".
    for (int i = 0; i < 9; ++i) {
        if (!StrictNumber(texts[i], v[i])) {
            r.ok = false;
            r.message = "Reconstruction area: " + std::string(names[i]) + " needs a number.";
            return r;
        }
    }
    long long no[3];
    for (int a = 0; a < 3; ++a) {
        // Written as a negation so that equal bounds fail, as does any value for which the
        // comparison is false.
        if (!(v[3 * a + 1] > v[3 * a])) {
            r.ok = false;
            r.message = "Reconstruction area: the " + std::string(1, "XYZ"[a]) + " maximum must be above the minimum.";
            return r;
        }
        // The resolution is read again from its text as a rounded whole number; anything below 1
        // fails.
        if (!RoundedWholeNumber(texts[3 * a + 2], no[a], 1e9) || no[a] < 1) {
            r.ok = false;
            r.message = "Reconstruction area: the " + std::string(1, "XYZ"[a]) + " resolution must be 1 or more.";
            return r;
        }
    }
    // Four counter tables of single-precision numbers and the scan's two
    // tables per voxel (the extra layer included).
    const double voxels = static_cast<double>(no[0]) * no[1] * (no[2] + 1);
    // 5 VoxelSum columns plus 3 x 11 segment columns of 4-byte floats per row, and 24 bytes per
    // voxel for the scan. Example: 100 x 100 x (20 + 1) = 210000 voxels give 210001 * 152 + 210000
    // * 24 bytes, about 37 MB.
    if (voxels > 2e9 || !FitsInMemory((voxels + 1) * (5 + 33) * 4 + voxels * 24)) {
        r.ok = false;
        r.message = "Reconstruction area: " + PlainText(voxels) + " voxels do not fit in memory.";
        return r;
    }
    // The area keeps the typed Z count; MakeCanopyGrid adds the extra layer.
    r.area = {v[0], v[1], v[3], v[4], v[6], v[7], no[0], no[1], no[2]};
    return r;
}

CanopyGrid MakeCanopyGrid(const CanopyArea& a) {
    CanopyGrid g;
    g.Xmin = a.Xmin;
    g.Xmax = a.Xmax;
    g.Ymin = a.Ymin;
    g.Ymax = a.Ymax;
    g.Zmin = a.Zmin;
    g.Zmax = a.Zmax;
    g.Xno = static_cast<int>(a.Xno);
    g.Yno = static_cast<int>(a.Yno);
    g.Zno = static_cast<int>(a.Zno);
    // Sizes come from the typed area before the extra layer is added, so that layer has the same
    // height. Example: Z 0..10 with 5 layers gives Zsize 2, then Zno 6 and Zmin -2, while Zmax
    // stays 10 = zHigh(6).
    g.Xsize = (g.Xmax - g.Xmin) / g.Xno;
    g.Ysize = (g.Ymax - g.Ymin) / g.Yno;
    g.Zsize = (g.Zmax - g.Zmin) / g.Zno;
    g.Zno += 1;
    g.Zmin -= g.Zsize;
    g.SubNo = static_cast<long long>(g.Xno) * g.Yno * g.Zno;
    // CountVoxel measures each chord in units of this length, so a crossing falls into tenths
    // 1..10.
    g.SegUnit = static_cast<float>(std::sqrt(g.Xsize * g.Xsize + g.Ysize * g.Ysize + g.Zsize * g.Zsize) / 10);
    // ScanArea multiplies this by MinSeg to get the summed length each voxel must reach.
    g.EdgeLen = std::cbrt(g.Xsize * g.Ysize * g.Zsize);
    return g;
}

// Each table has SubNo + 1 rows because voxel numbers start at 1; row 0 stays unused.
CanopyCounters::CanopyCounters(long long SubNo)
    : VoxelSum(static_cast<std::size_t>(SubNo + 1) * 5, 0.0f),
      SegReach(static_cast<std::size_t>(SubNo + 1) * 11, 0.0f),
      SegPass(static_cast<std::size_t>(SubNo + 1) * 11, 0.0f),
      SegStop(static_cast<std::size_t>(SubNo + 1) * 11, 0.0f) {}

// ------------------------------------------------------------- tracing

namespace {

// The slab of one axis: the parameters where the line is inside it, clamped
// at 0 and ordered; false when a direction component of 0 leaves the origin
// outside the slab.
inline bool Slab(double o, double u, double lo, double hi, double& t1, double& t2) {
    // Along a zero component the coordinate never changes, so the slab holds the whole line or
    // none of it, lower face included.
    if (u == 0) {
        t1 = 0;
        t2 = kNoHit;
        return lo <= o && o < hi;
    }
    t1 = (lo - o) / u;
    t2 = (hi - o) / u;
    // Clamping drops the part of the line behind the origin; a slab wholly behind gives t1 = t2 =
    // 0, a span Span3 marks uncrossed.
    if (t1 < 0) t1 = 0;
    if (t2 < 0) t2 = 0;
    // A negative component reverses which face is met first.
    if (t1 > t2) std::swap(t1, t2);
    return true;
}

// The span is the intersection of the three slabs: enter is the largest slab entry, exit the
// smallest slab exit.
inline BeamSpan Span3(const Beam& b, const double lo[3], const double hi[3]) {
    BeamSpan s;
    double t1, t2;
    s.enter = 0;
    s.exit = kNoHit;
    for (int a = 0; a < 3; ++a) {
        // Returning here leaves crossed false.
        if (!Slab(b.o[a], b.u[a], lo[a], hi[a], t1, t2)) return s;
        if (a == 0 || t1 > s.enter) s.enter = t1;
        if (a == 0 || t2 < s.exit) s.exit = t2;
    }
    // A positive length is required, so a line that only touches a face, edge or corner counts
    // nothing.
    s.crossed = s.exit - s.enter > 0;
    return s;
}

// The counts of one crossed voxel.
inline void CountVoxel(CanopyCounters& c, long long v, const BeamSpan& sp, double d, double seg) {
    // n counts whole tenths of the chord, capped at 10. Example: chord 0.37 with seg 0.1 gives ns
    // 3.7, n 3, and reach[1..3] each rise by 1.
    const double s = sp.exit - sp.enter;
    const double ns = s / seg;
    const int n = ns >= 10 ? 10 : static_cast<int>(ns);
    float* reach = &c.SegReach[v * 11];
    // Reach is counted wherever the beam stopped, since the line itself crosses the voxel.
    for (int i = 1; i <= n; ++i) reach[i] += 1;
    // The beam stopped before entering: only reach is counted.
    if (d < sp.enter) return;  // "less"
    float* sum = &c.VoxelSum[v * 5];
    float* pass = &c.SegPass[v * 11];
    if (d >= sp.exit) {  // "over"
        // Summed in double, then stored back as float.
        sum[1] = static_cast<float>(static_cast<double>(sum[1]) + s);
        sum[2] += 1;
        for (int i = 1; i <= n; ++i) pass[i] += 1;
        return;
    }
    // "in"
    const double in = d - sp.enter;
    sum[1] = static_cast<float>(static_cast<double>(sum[1]) + in);
    sum[2] += 1;
    sum[3] += 1;
    const double ks = in / seg;
    // k is the tenth holding the stop point, 10 from 9 tenths on. Example: in 0.25, seg 0.1 gives
    // ks 2.5, k 3: pass[1..2] and stop[3] rise. A chord shorter than a tenth (n 0) adds no pass or
    // stop.
    const int k = ks >= 9 ? 10 : 1 + static_cast<int>(ks);
    if (n > 0) {
        for (int i = 1; i < k; ++i) pass[i] += 1;
        c.SegStop[v * 11 + k] += 1;
    }
}

// The voxel's box, its z bounds raised to the column's cut level.
inline void VoxelBox(const CanopyGrid& g, const GroundCut& cut, int ix, int iy, int iz, double lo[3], double hi[3]) {
    lo[0] = g.xLow(ix);
    hi[0] = g.xHigh(ix);
    lo[1] = g.yLow(iy);
    hi[1] = g.yHigh(iy);
    lo[2] = g.zLow(iz);
    hi[2] = g.zHigh(iz);
    // Without a ground table the box stays as the grid gives it.
    if (cut.GroundZ) {
        const double level =
            static_cast<double>((*cut.GroundZ)[static_cast<std::size_t>(ix) * (g.Yno + 1) + iy]) + cut.GrCancel;
        // Raising both bounds collapses a voxel wholly below the level to zero height, which Span3
        // never finds crossed.
        if (lo[2] < level) lo[2] = level;
        if (hi[2] < level) hi[2] = level;
    }
}

// The cells (1..n) the coordinate o + u t covers for t in [ta, tb], one
// more on each side, so that rounding never loses a cell that the exact
// test would take.
inline void CellRange(double o, double u, double min, double size, int n, double ta, double tb, int& lo, int& hi) {
    double c1 = o + u * ta, c2 = o + u * tb;
    // A zero component keeps the coordinate at the origin's value for the whole range.
    if (u == 0) c1 = c2 = o;
    if (c1 > c2) std::swap(c1, c2);
    const double f1 = std::floor((c1 - min) / size), f2 = std::floor((c2 - min) / size);
    // The comparisons against -2 and n + 2 run before the casts so huge values never reach int.
    // The 0-based floor used as a 1-based index gives one cell below; floor + 2 gives one above.
    // Example: min 0, size 1, coordinates 3.4..5.2 give lo 3, hi 7 (clamped to n) around cells
    // 4..6.
    lo = f1 < -2 ? 1 : std::max(1, static_cast<int>(f1));
    hi = f2 > n + 2.0 ? n : std::min(n, static_cast<int>(f2) + 2);
}

// The parameters where the line lies in [lo, hi) along one axis (all of
// [ta, tb] for a zero component), within [ta, tb].
inline void SlabWithin(double o, double u, double lo, double hi, double& ta, double& tb) {
    // A zero component is left to the exact test in Span3; the range stays as given.
    if (u == 0) return;
    double a = (lo - o) / u, b = (hi - o) / u;
    if (a > b) std::swap(a, b);
    ta = std::max(ta, a);
    tb = std::min(tb, b);
    // An empty overlap collapses to the single parameter ta, so later ranges still get ordered
    // bounds.
    if (ta > tb) tb = ta;
}

}  // namespace

BeamSpan SpanOf(const Beam& b, const Vec3& lo, const Vec3& hi) {
    const double l[3] = {lo[0], lo[1], lo[2]}, h[3] = {hi[0], hi[1], hi[2]};
    return Span3(b, l, h);
}

// Tests all Xno * Yno * Zno voxels for every beam.
void TraceBeamEveryVoxel(const CanopyGrid& g, CanopyCounters& c, const Beam& b, const GroundCut& cut) {
    const double seg = g.SegUnit;
    double lo[3], hi[3];
    for (int ix = 1; ix <= g.Xno; ++ix)
        for (int iy = 1; iy <= g.Yno; ++iy)
            for (int iz = 1; iz <= g.Zno; ++iz) {
                VoxelBox(g, cut, ix, iy, iz, lo, hi);
                const BeamSpan sp = Span3(b, lo, hi);
                if (sp.crossed) CountVoxel(c, g.voxel(ix, iy, iz), sp, b.d, seg);
            }
}

void TraceBeam(const CanopyGrid& g, CanopyCounters& c, const Beam& b, const GroundCut& cut) {
    const double seg = g.SegUnit;
    // The line's span in the whole grid: every voxel it crosses lies within.
    const double glo[3] = {g.Xmin, g.Ymin, g.Zmin};
    // The top face uses the larger of the typed maximum and the last cell's high bound, so
    // rounding in Xmin + Xno * Xsize never cuts off a cell; Zmin already includes the extra layer.
    const double ghi[3] = {std::max(g.Xmax, g.xHigh(g.Xno)), std::max(g.Ymax, g.yHigh(g.Yno)), g.zHigh(g.Zno)};
    const BeamSpan all = Span3(b, glo, ghi);
    // A line that misses the grid adds nothing.
    if (!all.crossed) return;
    double lo[3], hi[3];
    int x1, x2;
    // The x range comes from the whole span; each x column then narrows the span to its slab
    // before the y range is found, and each y cell narrows it again for z. Every candidate is
    // still tested exactly by Span3, so the counts match TraceBeamEveryVoxel whenever the ranges
    // cover every crossed voxel.
    CellRange(b.o[0], b.u[0], g.Xmin, g.Xsize, g.Xno, all.enter, all.exit, x1, x2);
    for (int ix = x1; ix <= x2; ++ix) {
        double ta = all.enter, tb = all.exit;
        SlabWithin(b.o[0], b.u[0], g.xLow(ix), g.xHigh(ix), ta, tb);
        int y1, y2;
        CellRange(b.o[1], b.u[1], g.Ymin, g.Ysize, g.Yno, ta, tb, y1, y2);
        for (int iy = y1; iy <= y2; ++iy) {
            double sa = ta, sb = tb;
            SlabWithin(b.o[1], b.u[1], g.yLow(iy), g.yHigh(iy), sa, sb);
            int z1, z2;
            CellRange(b.o[2], b.u[2], g.Zmin, g.Zsize, g.Zno, sa, sb, z1, z2);
            for (int iz = z1; iz <= z2; ++iz) {
                VoxelBox(g, cut, ix, iy, iz, lo, hi);
                const BeamSpan sp = Span3(b, lo, hi);
                if (sp.crossed) CountVoxel(c, g.voxel(ix, iy, iz), sp, b.d, seg);
            }
        }
    }
}

Vec3 RecordDirection(double E, double A) {
    const double e = kInstrumentPi * E / 180, a = kInstrumentPi * A / 180, q = kInstrumentPi / 2;
    // Azimuth 0 points along +y and 90 along +x.
    Vec3 u{std::cos(e) * std::cos(q - a), std::cos(e) * std::sin(q - a), std::sin(e)};
    // Normalising removes the rounding of the trigonometric terms.
    const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (double& x : u) x /= len;
    return u;
}

Vec3 TrueDirection(const Vec3& u, const Mat3f& tmuv) {
    Vec3 r;
    // Row i of tmuv times u, in double.
    for (int i = 0; i < 3; ++i)
        r[i] = static_cast<double>(tmuv[i][0]) * u[0] + static_cast<double>(tmuv[i][1]) * u[1] +
               static_cast<double>(tmuv[i][2]) * u[2];
    return r;
}

bool UsableDistance(double d, double MaxDist, bool skyAllowed) {
    // d > 0 drops failed readings (-1) and zero; the sky value 1E+25 exceeds any MaxDist, so it
    // passes only through the sky test.
    return d > 0 && (d <= MaxDist || (skyAllowed && d > 9.9E+24));
}

// ------------------------------------------------------------- raw data

std::string RawRecordLine(const RawRecord& r) {
    std::string s = "#" + r.date + "#,#" + r.time + "#,";
    // The origin is written in single-precision record form, the angles and the distance in the
    // double form.
    for (float v : r.origin) s += RecordNumberSingle(v) + ",";
    s += "\"" + r.Azmset + "\",";
    s += RecordNumber(r.E) + "," + RecordNumber(r.A) + "," + RecordNumber(r.d);
    return s;
}

void RawRecordNow(RawRecord& r) {
    // The day as the tools write it (mm-dd-yyyy), turned round.
    const std::string day = TodayText();
    // Only a 10-character day is reordered from mm-dd-yyyy to yyyy-mm-dd; any other text is kept
    // as it is.
    r.date = day.size() == 10 ? day.substr(6, 4) + "-" + day.substr(0, 2) + "-" + day.substr(3, 2) : day;
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    // localtime_r fills the caller's struct rather than shared static storage.
    localtime_r(&now, &t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    r.time = buf;
}

bool RawDataAppender::open(const std::string& path) {
    // Reopening closes the file held before.
    close();
    // "ab" appends in binary, so the CRLF written below is not translated and the file is created
    // when missing.
    f_ = std::fopen(path.c_str(), "ab");
    return f_ != nullptr;
}

bool RawDataAppender::append(const RawRecord& r) {
    if (!f_) return false;
    // The line goes through Utf8ToSjis and ends with CRLF.
    const std::string bytes = Utf8ToSjis(RawRecordLine(r)) + "\r\n";
    // Success needs every byte written and the flush done, so each record reaches the file before
    // the next measurement.
    return std::fwrite(bytes.data(), 1, bytes.size(), f_) == bytes.size() && std::fflush(f_) == 0;
}

void RawDataAppender::close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
}

bool TouchRawData(const std::string& path) {
    // Opening in append mode creates the file without emptying it; the destructor closes it.
    RawDataAppender a;
    return a.open(path);
}

namespace {

// Reads the records of the raw-data file one at a time.
class RawDataReader {
public:
    bool open(const std::string& path) { return in_.open(path); }
    // True with a record; false at the end or on a bad record (message set).
    bool next(RawRecord& r, std::string& message) {
        // Counted before reading, so messages number records from 1.
        ++record_;
        std::string f[9];
        for (int i = 0; i < 9; ++i) {
            if (!in_.next(f[i])) {
                // A blank last line is no record.
                if (i == 0 || (i == 1 && f[0].empty())) return false;
                message =
                    "Raw data: record " + std::to_string(record_) + " has " + std::to_string(i) + " fields, not 9.";
                return false;
            }
            // Field 6 is the horizontal-rotation text and stays text.
            if (i == 5) r.Azmset = f[5];
        }
        auto trimmed = [](std::string t) {
            if (t.size() >= 2 && t.front() == '#' && t.back() == '#') t = t.substr(1, t.size() - 2);
            return t;
        };
        r.date = trimmed(f[0]);
        r.time = trimmed(f[1]);
        // Fields 3-5 are the origin, 7-9 are E, A and d (0-based indices here, 1-based in
        // messages).
        const int numeric[6] = {2, 3, 4, 6, 7, 8};
        double v[9] = {};
        for (int i : numeric) {
            // An empty field is 0.
            if (!f[i].empty() && !StrictNumber(f[i], v[i])) {
                message = "Raw data: record " + std::to_string(record_) + " holds \"" + f[i] + "\" in field " +
                          std::to_string(i + 1) + ", which is not a number.";
                return false;
            }
        }
        // The origin is held in single precision, as it is written.
        r.origin = {static_cast<float>(v[2]), static_cast<float>(v[3]), static_cast<float>(v[4])};
        r.E = v[6];
        r.A = v[7];
        r.d = v[8];
        return true;
    }

private:
    FieldReader in_;
    long long record_ = 0;
};

}  // namespace

// Each number makes the round trip through its written text, so a live beam matches what a reread
// gives; a number that fails to parse back keeps its value.
RawRecord RecordAsWritten(const RawRecord& r) {
    RawRecord w = r;
    double v = 0;
    for (int i = 0; i < 3; ++i)
        if (StrictNumber(RecordNumberSingle(r.origin[i]), v)) w.origin[i] = static_cast<float>(v);
    if (StrictNumber(RecordNumber(r.E), v)) w.E = v;
    if (StrictNumber(RecordNumber(r.A), v)) w.A = v;
    if (StrictNumber(RecordNumber(r.d), v)) w.d = v;
    return w;
}

Beam BeamOf(const RawRecord& r, const Mat3f& tmuv) {
    Beam b;
    b.o = {r.origin[0], r.origin[1], r.origin[2]};
    b.u = TrueDirection(RecordDirection(r.E, r.A), tmuv);
    b.d = r.d;
    return b;
}

namespace {

// The ground pass of one beam: the lowest height of its path in every
// ground column it reaches.
void GroundBeam(CanopyTrace& t, const Beam& b) {
    const CanopyGrid& g = t.grid;
    double tx1, tx2, ty1, ty2;
    for (int ix = 1; ix <= g.Xno; ++ix) {
        // Only the x and y slabs are tested: a ground column has no height bounds.
        if (!Slab(b.o[0], b.u[0], g.xLow(ix), g.xHigh(ix), tx1, tx2)) continue;
        for (int iy = 1; iy <= g.Yno; ++iy) {
            if (!Slab(b.o[1], b.u[1], g.yLow(iy), g.yHigh(iy), ty1, ty2)) continue;
            const double enter = std::max(tx1, ty1), exit = std::min(tx2, ty2);
            // Needs a positive overlap and a beam that did not stop before the column.
            if (!(exit - enter > 0) || b.d < enter) continue;
            const double z1 = b.o[2] + enter * b.u[2];
            // The path is straight, so its lowest point in the column is at entry or at the stop
            // or exit.
            const double z2 = b.o[2] + std::min(b.d, exit) * b.u[2];
            float& gz = t.GroundZ[static_cast<std::size_t>(ix) * (g.Yno + 1) + iy];
            // Taken with the stored value, so GroundZ only falls.
            gz = static_cast<float>(std::min({static_cast<double>(gz), z2, z1}));
        }
    }
}

}  // namespace

RawDataRead FileRead(CanopyTrace& t, const std::string& RawData, const Mat3f& tmuv,
                     const std::function<CanopyChecks()>& checks, const std::function<void(long long)>& shown,
                     const Feedback& feedback) {
    RawDataRead r;
    const CanopyGrid& g = t.grid;
    // Row 0 and column 0 stay 0 and unused; every used column starts at kNoGround.
    t.GroundZ.assign(static_cast<std::size_t>(g.Xno + 1) * (g.Yno + 1), 0.0f);
    for (int ix = 1; ix <= g.Xno; ++ix)
        for (int iy = 1; iy <= g.Yno; ++iy) t.GroundZ[static_cast<std::size_t>(ix) * (g.Yno + 1) + iy] = kNoGround;
    auto show = [&](long long n) {
        if (shown) shown(n);
    };
    auto cannotOpen = [&] { return StopAs<RawDataRead>("Raw data file \"" + RawData + "\" cannot be opened."); };
    // The check boxes are asked again at every record, so changing them during the read takes
    // effect.
    CanopyChecks ck = checks();
    if (ck.groundCancellation && ck.fileDataOnly) {
        RawDataReader in;
        if (!in.open(RawData)) return cannotOpen();
        long long count = 0;
        RawRecord rec;
        std::string message;
        while (in.next(rec, message)) {
            ++count;
            show(count);
            ck = checks();
            // count shows every record read, usable or not; sky data are allowed unless
            // ignoreSkyGround is ticked.
            if (!UsableDistance(rec.d, t.MaxDist, !ck.ignoreSkyGround)) continue;
            GroundBeam(t, BeamOf(rec, tmuv));
            feedback.yield();
        }
        // A bad record stops the run before the main pass.
        if (!message.empty()) return StopAs<RawDataRead>(message);
        for (int ix = 1; ix <= g.Xno; ++ix)
            for (int iy = 1; iy <= g.Yno; ++iy) {
                float& gz = t.GroundZ[static_cast<std::size_t>(ix) * (g.Yno + 1) + iy];
                // Columns no beam reached get -1E+25, so no voxel bound is raised there.
                if (gz == kNoGround) gz = -kNoGround;
            }
    }
    // A second open reads the file again from its start.
    RawDataReader in;
    if (!in.open(RawData)) return cannotOpen();
    RawRecord rec;
    std::string message;
    while (in.next(rec, message)) {
        // Kept for every record read, usable or not.
        r.last = rec;
        ck = checks();
        if (!UsableDistance(rec.d, t.MaxDist, !ck.ignoreSkyFoliage)) continue;
        ++r.records;
        show(r.records);
        GroundCut cut;
        if (ck.groundCancellation && ck.fileDataOnly) cut = {&t.GroundZ, t.GrCancel};
        TraceBeam(g, t.counters, BeamOf(rec, tmuv), cut);
        feedback.yield();
    }
    // Beams traced before the bad record stay in the counters and in records.
    if (!message.empty()) {
        static_cast<RunStatus&>(r) = RunStatus::Stop(message);
    }
    return r;
}

// ------------------------------------------------------------- scanning

ScanAim AimAt(const Vec3& P, const CanopyFrame& frame) {
    ScanAim a;
    Vec3f xyz{static_cast<float>(P[0]), static_cast<float>(P[1]), static_cast<float>(P[2])};
    TrueMachine(xyz, frame.rtmuv, frame.translation);
    const double m[3] = {xyz[0], xyz[1], xyz[2]};
    const double r = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    // A target closer than 1 m from the mount is not aimed.
    if (r < 1) return a;
    a.u = {m[0] / r, m[1] / r, m[2] / r};
    const Vec3& u = a.u;
    double theta = 0;
    // Quadrant-aware angle from +x; u on the z axis gives theta 0.
    if (u[0] > 0) theta = std::atan(u[1] / u[0]) * 180 / kInstrumentPi;
    else if (u[0] < 0) theta = std::atan(u[1] / u[0]) * 180 / kInstrumentPi + 180;
    else theta = u[1] > 0 ? 90 : u[1] < 0 ? -90 : 0;
    const double h = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    if (h == 0) a.E = u[2] > 0 ? 90 : -90;
    else a.E = std::atan(u[2] / h) * 180 / kInstrumentPi;
    // Example: +y gives theta 90 and A 360; +x gives theta 0 and A 450, the same direction as
    // azimuth 90 in RecordDirection.
    a.A = 360 + 90 - theta;
    // Written as a negation so any elevation failing both limits, exactly 85 included, is aimed.
    a.aimed = !(a.E > 85 || a.E < -85);
    return a;
}

Vec3f RangefinderOffset(double E, double A) {
    const double phi = kInstrumentPi * (E + 180) / 180 - kOffsetDir;
    const double a = kInstrumentPi * A / 180;
    // The horizontal part is split by sin A and cos A, the same azimuth convention as
    // RecordDirection.
    const double horizontal = kOffsetLen * std::cos(phi);
    return {static_cast<float>(horizontal * std::sin(a)), static_cast<float>(horizontal * std::cos(a)),
            static_cast<float>(kOffsetLen * std::sin(phi))};
}

ScanResult Scan(CanopyTrace& t, const Vec3& P, const CanopyFrame& frame, const std::string& Azmset,
                CanopyInstrument& instrument, RawDataAppender& out) {
    ScanResult s;
    const ScanAim aim = AimAt(P, frame);
    // An unaimed target ends as NoTarget with an empty record.
    if (!aim.aimed) return s;
    double E = aim.E, A = aim.A;
    // The mount may fold A, and the record keeps the folded value.
    if (!instrument.slew(E, A)) {
        s.end = ScanEnd::Refused;
        return s;
    }
    const double d = instrument.distance();
    Vec3f origin = RangefinderOffset(E, A);
    // The offset is made in the machine frame and turned into the true frame.
    MachineTrue(origin, frame.tmuv, frame.translation);
    RawRecord& rec = s.record;
    RawRecordNow(rec);
    rec.origin = origin;
    rec.Azmset = Azmset;
    rec.E = E;
    rec.A = A;
    rec.d = d;
    // The record is written before tracing; a write failure traces nothing.
    if (!out.append(rec)) {
        s.end = ScanEnd::WriteFailed;
        return s;
    }
    s.end = ScanEnd::Recorded;
    // Failed readings and distances beyond MaxDist stay recorded but untraced.
    if (!UsableDistance(d, t.MaxDist, true)) return s;
    // The beam as its record gives it back, so that rereading the raw data
    // counts exactly what the scan counted.
    TraceBeam(t.grid, t.counters, BeamOf(RecordAsWritten(rec), frame.tmuv));
    s.end = ScanEnd::Traced;
    return s;
}

std::vector<ScanVoxel> ScanOrder(const CanopyGrid& g, const CanopyFrame& frame) {
    std::vector<ScanVoxel> v;
    v.reserve(static_cast<std::size_t>(g.SubNo));
    for (int ix = 1; ix <= g.Xno; ++ix)
        for (int iy = 1; iy <= g.Yno; ++iy)
            for (int iz = 1; iz <= g.Zno; ++iz) {
                // Centres run over every layer, the extra bottom layer included.
                Vec3f c{static_cast<float>(g.Xmin + (ix - 1) * g.Xsize + g.Xsize / 2),
                        static_cast<float>(g.Ymin + (iy - 1) * g.Ysize + g.Ysize / 2),
                        static_cast<float>(g.Zmin + (iz - 1) * g.Zsize + g.Zsize / 2)};
                TrueMachine(c, frame.rtmuv, frame.translation);
                ScanVoxel s{ix, iy, iz, 0, 0};
                s.dist =
                    static_cast<float>(std::sqrt(static_cast<double>(c[0]) * c[0] + static_cast<double>(c[1]) * c[1] +
                                                 static_cast<double>(c[2]) * c[2]));
                // A coordinate of exactly 0 counts as negative.
                s.octant = 4 * (c[0] > 0) + 2 * (c[1] > 0) + (c[2] > 0);
                v.push_back(s);
            }
    // Octants in turn, the farthest first; the stable sort keeps the voxel
    // order among equal distances.
    std::stable_sort(v.begin(), v.end(), [](const ScanVoxel& a, const ScanVoxel& b) {
        if (a.octant != b.octant) return a.octant < b.octant;
        return a.dist > b.dist;
    });
    return v;
}

ScanRun ScanArea(CanopyTrace& t, const CanopyFrame& frame, const ScanSettings& s, CanopyInstrument& instrument,
                 RawDataAppender& out, const std::function<double()>& uniform, const ScanHooks& hooks,
                 const Feedback& feedback) {
    ScanRun r;
    const CanopyGrid& g = t.grid;
    if (hooks.beams) hooks.beams(0);
    const double enough = s.MinSeg * g.EdgeLen;
    for (const ScanVoxel& v : ScanOrder(g, frame)) {
        if (hooks.voxel) hooks.voxel(v.ix, v.iy, v.iz);
        const long long c = g.voxel(v.ix, v.iy, v.iz);
        // The condition rereads the voxel's summed length, which each traced shot raises. shots
        // counts refused and unaimed shots too: with MaxTrial 10 the eleventh shot makes shots 11
        // and ends the voxel.
        for (long long shots = 0; t.counters.sum(c, 1) < enough;) {
            const double r1 = uniform(), r2 = uniform(), r3 = uniform();
            const Vec3 P{g.Xmin + (v.ix - 1) * g.Xsize + r1 * g.Xsize, g.Ymin + (v.iy - 1) * g.Ysize + r2 * g.Ysize,
                         g.Zmin + (v.iz - 1) * g.Zsize + r3 * g.Zsize};
            ++r.beams;
            if (hooks.beams) hooks.beams(r.beams);
            // Only a write failure ends the scan; refused or unaimed shots go on.
            if (Scan(t, P, frame, s.Azmset, instrument, out).end == ScanEnd::WriteFailed)
                return StopAs<ScanRun>(
                    "The raw data file cannot be written; the beams measured before stay in it. Make the file and "
                    "its folder writable, or choose another raw data file.");
            feedback.yield();
            // A stop request ends with an empty message; beams already measured stay in the file
            // and the counters.
            if (feedback.stopRequested()) return StopAs<ScanRun>({});
            if (++shots > s.MaxTrial) break;
        }
    }
    return r;
}

}  // namespace tv
