/*
 * FoliageDensities turns each voxel's counters into four densities, then takes the largest
 * weighted density and maps every voxel onto the logarithmic slicer scale. The maximum must be
 * known before any slicer value is set. FillCanopyResult and FillSlicer only format a finished
 * CanopyDensities into an open TextWriter; the three public functions differ in which writers they
 * open and commit. A writer that fails to open or commit becomes RunStatus::Stop with a message
 * naming that file.
 */
#include "instruments/canopy_density.h"

#include <cmath>

#include "core/numform.h"
#include "platform/textfile.h"

namespace tv {

// For h of 1 or more, N is 100h, so h/N is 0.01 and the result is -ln(0.99)*100*h/S, about
// 1.005*h/S: h 9 over S 10 gives about 0.905. Below 1, N stays 100, and h 0 gives 0.
double EvenDensity(double h, double S) {
    if (S == 0) return kNoDensity;
    const double N = 100 * h < 100 ? 100 : 100 * h;
    return -std::log(1 - h / N) * N / S;
}

// Since maxFolDen is the largest density, any positive v gives a ratio of at most 1, so values
// reach 200 at most. v equal to the maximum gives 200 and a tenth of it 150; ratios below 1/10000
// fall under zero and are clamped to 0.
int SlicerValue(double v, double maxFolDen) {
    if (v < 0) return 255;
    if (v == 0) return 0;
    // The densities are held in single precision, so a density that is a
    // tenth of the largest comes out up to a few millionths of a step below
    // its whole value (149.999999 for 150). A value that close to the next
    // whole number is that number; a real step is 1/50 of a decade.
    constexpr double kSinglePrecisionSlack = 1e-5;
    const double s = Int(std::log10(v / maxFolDen) * 50 + 200 + kSinglePrecisionSlack);
    return s < 0 ? 0 : static_cast<int>(s);
}

CanopyDensities FoliageDensities(const CanopyGrid& g, const CanopyCounters& c) {
    CanopyDensities f;
    const auto n = static_cast<std::size_t>(g.SubNo + 1);
    f.FolDen.assign(n, 0.0f);
    f.FolDenEven.assign(n, 0.0f);
    f.FolDenLow.assign(n, 0.0f);
    f.FolDenHigh.assign(n, 0.0f);
    f.slicer.assign(n, 0);
    const double seg = g.SegUnit;
    for (long long v = 1; v <= g.SubNo; ++v) {
        double w[11] = {}, W = 0;
        // A tenth k has weight only where c.pass is nonzero; its weight is then c.reach for that
        // tenth, and W is their sum.
        for (int k = 1; k <= 10; ++k) {
            w[k] = c.pass(v, k) == 0 ? 0 : c.reach(v, k);
            W += w[k];
        }
        // The density is the weighted mean of -ln(p)/SegUnit, with p = pass/(pass+stop). A single
        // tenth with 80 and 20 gives p 0.8 and -ln 0.8 ≈ 0.223; with SegUnit 0.5 that is about
        // 0.446.
        if (W > 0) {
            double fd = 0;
            for (int k = 1; k <= 10; ++k) {
                if (c.pass(v, k) <= 0) continue;
                const double p = c.pass(v, k) / (static_cast<double>(c.pass(v, k)) + c.stop(v, k));
                fd += w[k] / W * -std::log(p) / seg;
            }
            f.FolDen[v] = static_cast<float>(fd);
        } else {
            f.FolDen[v] = kNoDensity;
        }
        // Even densities need sum(v, 2) above 3 or sum(v, 1) above EdgeLen. The low and high
        // values shift H by its square root: H 9 gives 6 and 12.
        if (c.sum(v, 2) > 3 || c.sum(v, 1) > g.EdgeLen) {
            const double S = c.sum(v, 1), H = c.sum(v, 3);
            f.FolDenEven[v] = static_cast<float>(EvenDensity(H, S));
            f.FolDenLow[v] = static_cast<float>(EvenDensity(H - std::sqrt(H), S));
            f.FolDenHigh[v] = static_cast<float>(EvenDensity(H + std::sqrt(H), S));
        } else {
            f.FolDenEven[v] = f.FolDenLow[v] = f.FolDenHigh[v] = kNoDensity;
        }
    }
    // maxFolDen starts at 0, so missing voxels (-255) never become the maximum, and a run with no
    // positive density keeps 0.
    for (long long v = 1; v <= g.SubNo; ++v)
        if (f.FolDen[v] > f.maxFolDen) f.maxFolDen = f.FolDen[v];
    // A second pass is needed because each slicer value depends on the maximum over all voxels.
    for (long long v = 1; v <= g.SubNo; ++v) f.slicer[v] = SlicerValue(f.FolDen[v], f.maxFolDen);
    return f;
}

namespace {

std::string Quoted(const std::string& t) { return "\"" + t + "\""; }

// The comma goes before each item once the line is non-empty, so an empty first item adds no
// comma.
std::string WriteLine(std::initializer_list<std::string> items) {
    std::string s;
    for (const std::string& i : items) {
        if (!s.empty()) s += ",";
        s += i;
    }
    return s;
}

std::string AxisLine(const char* head, double lo, double hi, int no, const char* beforeResolution) {
    std::string s = head;
    AppendNumberPrint(s, lo);
    s += "m to ";
    AppendNumberPrint(s, hi);
    s += "m";
    s += beforeResolution;
    s += "resolution ";
    AppendNumberPrint(s, no);
    return s + " subareas";
}

}  // namespace

namespace {

std::string ResultFailed(const std::string& path) { return CannotWriteText("Result file \"" + path + "\"", path); }
std::string SlicerFailed(const std::string& path) { return StartFolderWriteText(path); }

// The lines of the result file into an open writer.
void FillCanopyResult(TextWriter& out, const CanopyGrid& g, const CanopyDensities& f, const CanopyResultInfo& info,
                      const std::vector<float>& GroundZ) {
    // The ground threshold line and the ground table appear only when ground cancellation uses
    // file data.
    const bool groundTable = info.checks.groundCancellation && info.checks.fileDataOnly;
    out.writeLine("Calculated in " + info.date + " ");
    out.writeLine("Source file: " + info.rawData);
    out.writeLine(AxisLine("X from ", g.Xmin, g.Xmax, g.Xno, "  "));
    out.writeLine(AxisLine("Y from ", g.Ymin, g.Ymax, g.Yno, "  "));
    out.writeLine(AxisLine("Z(vertical)  from ", g.Zmin, g.Zmax, g.Zno, " "));
    out.writeLine("Max value of laser data: " + info.maxDistText + "m");
    if (groundTable) out.writeLine("Ground cancell: " + info.grCancelText + "m");
    if (info.checks.ignoreSkyFoliage)
        out.writeLine("Sky data (1E+25) in source file was ignored in foliage calculation. ");
    if (groundTable && info.checks.ignoreSkyGround)
        out.writeLine("Sky data (1E+25) in source file was ignored in ground topography estimation. ");
    for (int i = 0; i < 3; ++i) out.writeLine();
    out.writeLine(WriteLine({Quoted("X"), Quoted("Y"), Quoted("Z"), Quoted("Xmin"), Quoted("Xmax"), Quoted("Ymin"),
                             Quoted("Ymax"), Quoted("Zmin"), Quoted("Zmax"), Quoted("Foliage density (FD) m^-1"),
                             Quoted("FD assuming even distribution m^-1"), Quoted("FD-SD"), Quoted("FD+SD")}));
    // One record per voxel, X outermost and Z innermost, each with the bounds of its subarea.
    for (int ix = 1; ix <= g.Xno; ++ix)
        for (int iy = 1; iy <= g.Yno; ++iy)
            for (int iz = 1; iz <= g.Zno; ++iz) {
                const long long v = g.voxel(ix, iy, iz);
                out.writeLine(WriteLine({RecordNumber(ix), RecordNumber(iy), RecordNumber(iz), RecordNumber(g.xLow(ix)),
                                         RecordNumber(g.xHigh(ix)), RecordNumber(g.yLow(iy)), RecordNumber(g.yHigh(iy)),
                                         RecordNumber(g.zLow(iz)), RecordNumber(g.zHigh(iz)),
                                         RecordNumberSingle(f.FolDen[v]), RecordNumberSingle(f.FolDenEven[v]),
                                         RecordNumberSingle(f.FolDenLow[v]), RecordNumberSingle(f.FolDenHigh[v])}));
            }
    for (int i = 0; i < 3; ++i) out.writeLine();
    out.writeLine("Matrix style");
    out.writeLine("Data are in logarithmic intervals.");
    out.writeLine("Value = Log10(FD / Maximum FD)*50+200");
    std::string line;
    // Layers run from the top down and, within each, rows from the largest Y down; under each
    // layer a dash row and the X numbers label the columns.
    for (int iz = g.Zno; iz >= 1; --iz) {
        out.writeLine();
        out.writeLine("Height=" + NumberPrint(iz));
        for (int iy = g.Yno; iy >= 1; --iy) {
            line = NumberPrint(iy) + ",:";
            for (int ix = 1; ix <= g.Xno; ++ix) {
                line += ",";
                AppendNumberPrint(line, f.slicer[g.voxel(ix, iy, iz)]);
            }
            out.writeLine(line);
        }
        line = "y,";
        for (int ix = 1; ix <= g.Xno; ++ix) line += ", - - ";
        out.writeLine(line);
        line = " ,  x ";
        for (int ix = 1; ix <= g.Xno; ++ix) {
            line += ",";
            AppendNumberPrint(line, ix);
        }
        out.writeLine(line);
    }
    if (groundTable) {
        for (int i = 0; i < 3; ++i) out.writeLine();
        out.writeLine("Ground Topography");
        out.writeLine(WriteLine({Quoted("X"), Quoted("Y"), Quoted("Xmin"), Quoted("Xmax"), Quoted("Ymin"),
                                 Quoted("Ymax"), Quoted("Ground level (m) ")}));
        // GroundZ is flat with Yno+1 entries per X, so cell (ix, iy) sits at ix*(Yno+1)+iy, and
        // index 0 of each dimension is unused.
        for (int ix = 1; ix <= g.Xno; ++ix)
            for (int iy = 1; iy <= g.Yno; ++iy)
                out.writeLine(
                    WriteLine({RecordNumber(ix), RecordNumber(iy), RecordNumber(g.xLow(ix)), RecordNumber(g.xHigh(ix)),
                               RecordNumber(g.yLow(iy)), RecordNumber(g.yHigh(iy)),
                               RecordNumberSingle(GroundZ[static_cast<std::size_t>(ix) * (g.Yno + 1) + iy])}));
    }
    out.writeLine();
    out.writeLine();
}

// The slicer values into an open writer.
void FillSlicer(TextWriter& out, const CanopyGrid& g, const CanopyDensities& f) {
    // Z is outermost and X innermost, the reverse of the nesting of the result records.
    for (int iz = 1; iz <= g.Zno; ++iz)
        for (int iy = 1; iy <= g.Yno; ++iy)
            for (int ix = 1; ix <= g.Xno; ++ix) out.writeLine(NumberPrint(f.slicer[g.voxel(ix, iy, iz)]));
}

}  // namespace

RunStatus WriteCanopyResult(const std::string& path, const CanopyGrid& g, const CanopyDensities& f,
                            const CanopyResultInfo& info, const std::vector<float>& GroundZ) {
    TextWriter out(path);
    if (!out.isOpen()) return RunStatus::Stop(ResultFailed(path));
    FillCanopyResult(out, g, f, info, GroundZ);
    if (!out.commit()) return RunStatus::Stop(ResultFailed(path));
    return RunStatus::Done();
}

RunStatus WriteSlicerFile(const std::string& path, const CanopyGrid& g, const CanopyDensities& f) {
    TextWriter out(path);
    if (!out.isOpen()) return RunStatus::Stop(SlicerFailed(path));
    FillSlicer(out, g, f);
    if (!out.commit()) return RunStatus::Stop(SlicerFailed(path));
    return RunStatus::Done();
}

RunStatus WriteCanopyFiles(const std::string& resultPath, const std::string& slicerPath, const CanopyGrid& g,
                           const CanopyDensities& f, const CanopyResultInfo& info, const std::vector<float>& GroundZ) {
    // Both files are opened before either is filled, so a path that cannot be opened stops the run
    // before anything is committed.
    TextWriter result(resultPath), slicer(slicerPath);
    if (!result.isOpen()) return RunStatus::Stop(ResultFailed(resultPath));
    if (!slicer.isOpen()) return RunStatus::Stop(SlicerFailed(slicerPath));
    FillCanopyResult(result, g, f, info, GroundZ);
    FillSlicer(slicer, g, f);
    TextWriter* const both[] = {&result, &slicer};
    // The message names the result file when its writer reports a failure, otherwise the slicer
    // file.
    if (!CommitAll(both)) return RunStatus::Stop(result.failed() ? ResultFailed(resultPath) : SlicerFailed(slicerPath));
    return RunStatus::Done();
}

}  // namespace tv
