// The canopy window's voxel grid and its beam counters: the reconstruction
// area cut into voxels (one extra layer below the typed bottom), the tracing
// of one laser beam through them, the raw-data file of measured beams and its
// re-reading (an optional ground pass, then the tracing of every usable
// record), and the measurement of one target point (Scan).
//
//   CanopyTrace trace(MakeCanopyGrid(area), maxDist, grCancel);
//   RawDataRead r = FileRead(trace, "RawData.csv", frame, checks, feedback);
//   ScanResult s = Scan(trace, {x, y, z}, frame, azmset, instrument, appender);
//
// Every direction is traced in the true frame: a measured direction (in the
// instrument's frame) is turned by the window's matrix `tmuv` first. Lengths
// are metres, angles degrees with pi as 3.1416.
#pragma once

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "instruments/instrument_frame.h"

namespace tv {

// The reconstruction area as typed: bounds (m) and voxels per axis.
struct CanopyArea {
    double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0, Zmin = 0, Zmax = 0;
    long long Xno = 0, Yno = 0, Zno = 0;
};

// The nine area boxes as numbers: every one a number, maxima above minima,
// resolutions whole numbers of at least 1, and a grid whose counters fit in
// memory; otherwise the message.
struct CanopyAreaRead : RunStatus {
    CanopyArea area;
};
CanopyAreaRead ReadCanopyArea(const std::array<std::string, 9>& texts);

// The grid of a run: the typed area with one layer of the same height added
// below it (Zno + 1 layers, Zmin one layer lower). Voxels count from 1;
// voxel (ix, iy, iz) has the serial number iz + (iy-1)*Zno + (ix-1)*Yno*Zno.
struct CanopyGrid {
    double Xmin = 0, Xmax = 0, Ymin = 0, Ymax = 0, Zmin = 0, Zmax = 0;
    int Xno = 0, Yno = 0, Zno = 0;
    double Xsize = 0, Ysize = 0, Zsize = 0;
    long long SubNo = 0;
    float SegUnit = 0;   // a tenth of the voxel diagonal
    double EdgeLen = 0;  // the cube root of the voxel volume

    long long voxel(int ix, int iy, int iz) const {
        return iz + static_cast<long long>(iy - 1) * Zno + static_cast<long long>(ix - 1) * Yno * Zno;
    }
    double xLow(int ix) const { return Xmin + (ix - 1) * Xsize; }
    double xHigh(int ix) const { return Xmin + ix * Xsize; }
    double yLow(int iy) const { return Ymin + (iy - 1) * Ysize; }
    double yHigh(int iy) const { return Ymin + iy * Ysize; }
    double zLow(int iz) const { return Zmin + (iz - 1) * Zsize; }
    double zHigh(int iz) const { return Zmin + iz * Zsize; }
};
CanopyGrid MakeCanopyGrid(const CanopyArea& area);

// The counters of a run, single precision, indexed by voxel number (row 0
// and column 0 unused): VoxelSum (v, 1) summed path length inside, (v, 2)
// beams entered, (v, 3) beams stopped inside; SegReach, SegPass, SegStop
// (v, 1..10) per tenth of the diagonal.
struct CanopyCounters {
    std::vector<float> VoxelSum;  // (SubNo + 1) x 5
    std::vector<float> SegReach;  // (SubNo + 1) x 11
    std::vector<float> SegPass;
    std::vector<float> SegStop;

    explicit CanopyCounters(long long SubNo = 0);
    float& sum(long long v, int col) { return VoxelSum[v * 5 + col]; }
    float sum(long long v, int col) const { return VoxelSum[v * 5 + col]; }
    float& reach(long long v, int i) { return SegReach[v * 11 + i]; }
    float reach(long long v, int i) const { return SegReach[v * 11 + i]; }
    float& pass(long long v, int i) { return SegPass[v * 11 + i]; }
    float pass(long long v, int i) const { return SegPass[v * 11 + i]; }
    float& stop(long long v, int i) { return SegStop[v * 11 + i]; }
    float stop(long long v, int i) const { return SegStop[v * 11 + i]; }
};

// Ground cancellation: per ground column (ix, iy) the lowest height a beam
// reached (-1E+25 where none did); voxel bounds below GroundZ + GrCancel are
// raised to it.
struct GroundCut {
    const std::vector<float>* GroundZ = nullptr;  // (Xno + 1) x (Yno + 1), index ix * (Yno + 1) + iy
    double GrCancel = 0;
};

// One beam: origin (true frame), unit direction (true frame), distance (m;
// 1E+25 for the sky, -1 for a failed measurement).
struct Beam {
    Vec3 o{0, 0, 0};
    Vec3 u{0, 0, 1};
    double d = 0;
};

// The span of a beam's line (t >= 0) in the box [lo, hi): t_enter, t_exit
// and whether it is crossed (t_exit - t_enter > 0). A direction component of
// 0 crosses the box's slab of that axis only when the origin lies in it, the
// lower face included and the upper excluded.
struct BeamSpan {
    double enter = 0, exit = 0;
    bool crossed = false;
};
BeamSpan SpanOf(const Beam& b, const Vec3& lo, const Vec3& hi);

// Adds one beam to the counters: every voxel its line crosses counts
// SegReach; the beam stopped before it ("less"), ran through it ("over") or
// stopped inside it ("in"). The voxels are found from the beam's bounding
// ranges, each tested by the rule above. With a cut, the voxel's z bounds
// are raised to the column's GroundZ + GrCancel where they lie below it.
void TraceBeam(const CanopyGrid& g, CanopyCounters& c, const Beam& b, const GroundCut& cut = {});
// The same, every voxel of the grid tested in turn (the reference the fast
// walk is checked against).
void TraceBeamEveryVoxel(const CanopyGrid& g, CanopyCounters& c, const Beam& b, const GroundCut& cut = {});

// The unit direction of a recorded elevation and azimuth in the instrument's
// frame: (cos E cos(q - A), cos E sin(q - A), sin E), q = 3.1416 / 2.
Vec3 RecordDirection(double E, double A);
// A machine-frame direction turned into the true frame by tmuv.
Vec3 TrueDirection(const Vec3& u, const Mat3f& tmuv);

// Whether a distance is used: d > 0 and (d <= MaxDist, or sky data allowed
// and d > 9.9E+24).
bool UsableDistance(double d, double MaxDist, bool skyAllowed);

// A run's grid, counters and ground table with the two values it took at
// its start.
struct CanopyTrace {
    CanopyGrid grid;
    CanopyCounters counters;
    std::vector<float> GroundZ;  // (Xno + 1) x (Yno + 1); made by FileRead
    double MaxDist = 1000;
    double GrCancel = 0;

    CanopyTrace(const CanopyGrid& g, double maxDist, double grCancel)
        : grid(g), counters(g.SubNo), MaxDist(maxDist), GrCancel(grCancel) {}
    float ground(int ix, int iy) const { return GroundZ[static_cast<std::size_t>(ix) * (grid.Yno + 1) + iy]; }
};

// ------------------------------------------------------------- raw data

// One raw-data record: date, time, origin (single precision), the text of
// the horizontal-rotation box, elevation, azimuth, distance.
struct RawRecord {
    std::string date;  // yyyy-mm-dd
    std::string time;  // hh:mm:ss
    Vec3f origin{0, 0, 0};
    std::string Azmset;
    double E = 0, A = 0, d = 0;
};
// The record's line (without its line end): #date#,#time#,x,y,z,"Azmset",E,A,d
// with numbers in the record form (".5", "1E+25").
std::string RawRecordLine(const RawRecord& r);
// The record's numbers as they read back from its line.
RawRecord RecordAsWritten(const RawRecord& r);
// The beam of a record: its origin, its direction turned into the true
// frame by tmuv, its distance.
Beam BeamOf(const RawRecord& r, const Mat3f& tmuv);
// The date and time of now (the day fixed by the driver's --date).
void RawRecordNow(RawRecord& r);

// The raw-data file opened for appending; each record is written whole and
// flushed. Appending never rewrites what the file held.
class RawDataAppender {
public:
    RawDataAppender() = default;
    ~RawDataAppender() { close(); }
    RawDataAppender(const RawDataAppender&) = delete;
    RawDataAppender& operator=(const RawDataAppender&) = delete;
    bool open(const std::string& path);
    bool isOpen() const { return f_ != nullptr; }
    // False when the record could not be written.
    bool append(const RawRecord& r);
    void close();

private:
    std::FILE* f_ = nullptr;
};
// Creates the file empty when it does not exist; false when it cannot be.
bool TouchRawData(const std::string& path);

// The check boxes FileRead looks at, asked again at every record.
struct CanopyChecks {
    bool fileDataOnly = false;        // Check1
    bool groundCancellation = false;  // Check2
    bool ignoreSkyFoliage = false;    // Check3
    bool ignoreSkyGround = true;      // Check4
};

// Rereads the raw-data file: GroundZ made anew (1E+25, and the ground pass
// when ground cancellation and file data only are both ticked), then every
// usable record traced with its direction turned by tmuv. `shown` tells the
// window the number of records read (Text20). A file that cannot be opened
// or a record that cannot be read stops the reading with a message.
struct RawDataRead : RunStatus {
    long long records = 0;  // usable records of the main pass
    RawRecord last;         // the last record read
};
RawDataRead FileRead(CanopyTrace& t, const std::string& RawData, const Mat3f& tmuv,
                     const std::function<CanopyChecks()>& checks, const std::function<void(long long)>& shown,
                     const Feedback& feedback);

// ------------------------------------------------------------- scanning

// The two instruments as Scan uses them: the slew (false when the mount
// refused the target; A comes back folded into -180..180) and one distance
// reading (m; 1E+25 for the sky, -1 for a failure).
class CanopyInstrument {
public:
    virtual ~CanopyInstrument() = default;
    virtual bool slew(double E, double& A) = 0;
    virtual double distance() = 0;
};

// Where the target lies seen from the mount: the unit direction in machine
// coordinates, elevation and azimuth (before folding); none when the target
// is closer than 1 m or more than 85 degrees above or below the horizon.
struct ScanAim {
    bool aimed = false;
    Vec3 u{0, 0, 0};
    double E = 0, A = 0;
};
ScanAim AimAt(const Vec3& P, const CanopyFrame& frame);
// The rangefinder's beam origin for a pointing (machine coordinates): the
// offset OffsetLen long at phi = 3.1416 (E + 180) / 180 - OffsetDir from the
// horizontal, its horizontal part along the pointing's azimuth, so it turns
// with the telescope about the altitude axis.
Vec3f RangefinderOffset(double E, double A);

enum class ScanEnd {
    NoTarget,    // too close or too steep: nothing measured
    Refused,     // the mount refused the target
    Recorded,    // measured and recorded, not traced
    Traced,      // measured, recorded and traced
    WriteFailed  // the record could not be written
};
struct ScanResult {
    ScanEnd end = ScanEnd::NoTarget;
    RawRecord record;
};
// Aims at P (true frame), measures, appends the record and traces the beam
// (direction turned into the true frame by tmuv) when it is usable; sky data
// are always allowed here.
ScanResult Scan(CanopyTrace& t, const Vec3& P, const CanopyFrame& frame, const std::string& Azmset,
                CanopyInstrument& instrument, RawDataAppender& out);

// The voxels of the scan in the order they are shot at: per octant 0..7 of
// the voxel centre seen from the mount (4 sx + 2 sy + sz, a sign bit 1 for a
// positive machine coordinate), the farthest first, ties in voxel order.
struct ScanVoxel {
    int ix = 0, iy = 0, iz = 0;
    int octant = 0;
    double dist = 0;
};
std::vector<ScanVoxel> ScanOrder(const CanopyGrid& g, const CanopyFrame& frame);

// The scanning part of a run: per voxel of ScanOrder, shots at uniform
// points inside it (three draws r1, r2, r3 each) until its summed beam
// length reaches MinSeg * EdgeLen or it had MaxTrial + 1 shots.
struct ScanSettings {
    double MinSeg = 2;
    long long MaxTrial = 10;
    std::string Azmset = "0";
};
struct ScanHooks {
    std::function<void(int, int, int)> voxel;  // Text16..Text18
    std::function<void(long long)> beams;      // Text19
};
struct ScanRun : RunStatus {
    long long beams = 0;
};
ScanRun ScanArea(CanopyTrace& t, const CanopyFrame& frame, const ScanSettings& s, CanopyInstrument& instrument,
                 RawDataAppender& out, const std::function<double()>& uniform, const ScanHooks& hooks,
                 const Feedback& feedback);

}  // namespace tv
