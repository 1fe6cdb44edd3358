// The elevation importers on generated data, each beside its peer in the same
// run:
//   - a full-size GTOPO30 tile (4800 x 6000 samples, 57.6 MB) cut to
//     10 x 10 degrees (1,440,000 points), beside gdal_translate -srcwin to
//     XYZ and cs2cs on the same cells (target: 0.6 of the peer's total);
//   - a 1000 x 1000 ".hgf" file (1,000,000 points), beside gdal_translate of
//     the same grid as an ASCII grid to XYZ and cs2cs (target: 0.6);
//   - one 50 m sheet (40,000 points), well under a second.
// Wall-clock times, best of three; the peers run only when gdal_translate
// and cs2cs are on the PATH.
//
//   elevation_bench

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "bench/bench_common.h"
#include "importers/gtopo30.h"
#include "importers/hgf10m.h"
#include "importers/mesh50m.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;

// Returns the shortest wall-clock time of `runs` calls in seconds, or -1 as soon as any call
// returns false. Report reads a negative time as a failed peer. With `runs` of 0 the result stays
// 1e300.
double Best(int runs, const std::function<bool()>& fn) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t = Clock::now();
        if (!fn()) return -1;
        best = std::min(best, bench::seconds(t));
    }
    return best;
}

// Both standard output and errors go to /dev/null, so the tools print nothing into the report. A
// command counts as passing only when the shell exits with 0.
bool Run(const std::string& cmd) { return std::system((cmd + " > /dev/null 2>&1").c_str()) == 0; }

// A smooth landscape with sea where it falls below 0.
int Elevation(int i, int j) {
    // The long-wave term reaches ±1500 and the ripple ±300. Any negative value becomes -9999, the
    // NODATA value in the header written below. Elevation(0, 0) is 0 and counts as land.
    const double v = 1500 * std::sin(i * 0.0021) * std::cos(j * 0.0017) + 300 * std::sin(i * 0.031 + j * 0.027);
    return v < 0 ? -9999 : static_cast<int>(v);
}

// Transverse Mercator on longitude 135 with GRS80, the same meridian and ellipsoid given to the
// GTOPO30 job.
const char* const kPeerProjection = "+proj=tmerc +lat_0=0 +lon_0=135 +k=0.9996 +ellps=GRS80 +x_0=0 +y_0=0 +units=m";

// The ratio is ours over the peer's two steps together. For example, ours 1.2 s against 1.5 s +
// 0.5 s gives 0.60, which is exactly the target.
void Report(const char* what, double ours, double translate, double project) {
    if (translate < 0 || project < 0) {
        std::printf("%s: %.3f s (the peer failed)\n", what, ours);
        return;
    }
    std::printf("%s: %.3f s; peer gdal_translate %.3f s + cs2cs %.3f s = %.3f s; ratio %.2f (target 0.6)\n", what, ours,
                translate, project, translate + project, ours / (translate + project));
}

void Gtopo(const fs::path& dir, bool peers) {
    // Each 16-bit row is 2 × 4800 = 9600 bytes, the value in BANDROWBYTES. The whole tile is 4800
    // × 6000 × 2 = 57.6 MB.
    constexpr int kCols = 4800, kRows = 6000;
    // One cell is 1/120 degree, the XDIM and YDIM of the header.
    const double dim = 1.0 / 120;
    const std::string dem = (dir / "tile.DEM").string();
    {
        // The block closes both streams so the header and the samples are complete on disk before
        // they are read back.
        std::ofstream hdr(dir / "tile.HDR");
        // ULXMAP and ULYMAP are the centre of the upper-left cell, half a cell in from 100 E and
        // 90 N. The 4800 columns and 6000 rows therefore cover 100–140 E and 40–90 N. The cut
        // below is the tile's lower-right corner.
        hdr << "BYTEORDER      M\nLAYOUT         BIL\nNROWS         " << kRows << "\nNCOLS         " << kCols
            << "\nNBANDS        1\nNBITS         16\nBANDROWBYTES  9600\nTOTALROWBYTES 9600\nBANDGAPBYTES  0\n"
               "NODATA        -9999\nULXMAP        100.00416666666667\nULYMAP        89.99583333333334\n"
               "XDIM          0.00833333333333\nYDIM          0.00833333333333\n";
        // One buffer is reused for every row, with one write per row.
        std::string row(2 * kCols, '\0');
        std::ofstream out(dem, std::ios::binary);
        for (int i = 0; i < kRows; ++i) {
            for (int j = 0; j < kCols; ++j) {
                // Masking to 16 bits stores -9999 as its two's-complement pattern. The high byte
                // goes first to match BYTEORDER M.
                const auto u = static_cast<unsigned>(Elevation(i, j)) & 0xFFFF;
                row[2 * j] = static_cast<char>(u >> 8);
                row[2 * j + 1] = static_cast<char>(u & 0xFF);
            }
            out.write(row.data(), static_cast<std::streamsize>(row.size()));
        }
    }
    // Longitudes 130 to 140 and latitudes 40 to 50 (cell centres inside).
    tv::GtopoJob job;
    // If the header cannot be read, this part prints nothing and is skipped.
    if (!tv::ReadGtopoHeader((dir / "tile.HDR").string(), job.header)) return;
    job.samplePath = dem;
    job.outPath = (dir / "tile.csv").string();
    job.baseName = "tile";
    job.range = {130, 140, 40, 50};
    job.origin = tv::UtmZoneRule(0, 135, 0);
    job.ellipsoid = tv::Ellipsoid::GRS80;
    const double ours = Best(3, [&] { return tv::GtopoConvert(job, tv::Feedback()).ok; });
    std::ifstream written(job.outPath, std::ios::binary);
    // Counts the newline characters of the converter's output.
    const auto lines = std::count(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>(), '\n');
    std::printf("GTOPO30 tile %d x %d (%.1f MB), 10 x 10 degrees: %lld points\n", kCols, kRows,
                2.0 * kCols * kRows / 1e6, static_cast<long long>(lines - 3));
    if (!peers) {
        std::printf("GTOPO30 cut: %.3f s (no peer on the PATH)\n", ours);
        return;
    }
    // The same cells: columns from 130.004, rows from 49.996 down, 1200 each.
    fs::create_symlink(dem, dir / "peer.bil");
    fs::copy_file(dir / "tile.HDR", dir / "peer.hdr");
    // (130.00417 − 100.00417) × 120 gives column 3600, and (89.99583 − 49.99583) × 120 gives row
    // 4800. A 1200-cell window from there ends at the tile's last column and last row. lround
    // absorbs floating error in the division.
    const int xoff = static_cast<int>(std::lround((130 + dim / 2 - 100.00416666666667) / dim));
    const int yoff = static_cast<int>(std::lround((89.99583333333334 - (50 - dim / 2)) / dim));
    const std::string xyz = (dir / "peer.xyz").string();
    const double translate = Best(3, [&] {
        // The old output is removed before each run, so every run writes its file from scratch.
        fs::remove(xyz);
        return Run("gdal_translate -q -srcwin " + std::to_string(xoff) + " " + std::to_string(yoff) +
                   " 1200 1200 -of XYZ " + (dir / "peer.bil").string() + " " + xyz);
    });
    // cs2cs projects the last XYZ file that gdal_translate wrote.
    const double project = Best(3, [&] {
        return Run(std::string("cs2cs -f %.6f +proj=longlat +ellps=GRS80 +to ") + kPeerProjection + " < " + xyz +
                   " > " + (dir / "peer.txt").string());
    });
    Report("GTOPO30 cut", ours, translate, project);
}

void Hgf(const fs::path& dir, bool peers) {
    constexpr int kN = 1000;
    const std::string path = (dir / "533945.hgf").string();
    {
        std::ofstream out(path, std::ios::binary);
        out << "%HGF\r\n%COLS " << kN << "\r\n%ROWS " << kN << "\r\n";
        std::ofstream asc(dir / "peer.asc");
        // The sheet 533945: 35 40' to 35 45', 139.625 to 139.75.
        asc << "ncols " << kN << "\nnrows " << kN << "\nxllcorner 139.625\nyllcorner 35.666666666666667\n"
            << "cellsize 0.000125\nNODATA_value -99999\n";
        for (int i = 0; i < kN; ++i) {
            std::string a, b;
            for (int j = 0; j < kN; ++j) {
                // Sea is clamped to 0, and the column's last digit is added. For example,
                // elevation 123 in column 7 gives 1237. No value is negative, so none matches the
                // grid's NODATA of -99999.
                const int v = std::max(0, Elevation(i, j)) * 10 + j % 10;
                a += std::to_string(v);
                a += j + 1 < kN ? ' ' : '\r';
                // The peer grid gets the same numbers, separated by spaces and ending in LF.
                b += std::to_string(v);
                b += j + 1 < kN ? ' ' : '\n';
            }
            out << a << '\n';
            asc << b;
        }
    }
    tv::HgfWriteJob job;
    job.name = tv::SplitHgfName("533945.hgf");
    // CheckHgfName fills the outline from the name. If the check fails, the part is skipped.
    if (!tv::CheckHgfName(job.name, job.outline)) return;
    job.inputPath = path;
    job.outPath = (dir / "hgf.csv").string();
    job.origin = tv::UtmZoneRule(0, 141, 0);
    job.ellipsoid = tv::Ellipsoid::GRS80;
    // Each run reads into a fresh grid, so nothing carries over between runs. Writing happens only
    // after a successful read.
    const double ours = Best(3, [&] {
        tv::HgfGrid grid;
        return tv::ReadHgfGrid(path, grid, tv::Feedback()).ok && tv::WriteHgfPoints(grid, job, tv::Feedback()).ok;
    });
    // The point count comes from kN × kN, not from the written file.
    std::printf(".hgf %d x %d: %d points\n", kN, kN, kN * kN);
    if (!peers) {
        std::printf(".hgf read and write: %.3f s (no peer on the PATH)\n", ours);
        return;
    }
    const std::string xyz = (dir / "peer_hgf.xyz").string();
    const double translate = Best(3, [&] {
        fs::remove(xyz);
        return Run("gdal_translate -q -of XYZ " + (dir / "peer.asc").string() + " " + xyz);
    });
    const double project = Best(3, [&] {
        return Run(std::string("cs2cs -f %.6f +proj=longlat +ellps=GRS80 +to ") +
                   "+proj=tmerc +lat_0=0 +lon_0=141 +k=0.9996 +ellps=GRS80 +x_0=0 +y_0=0 +units=m < " + xyz + " > " +
                   (dir / "peer_hgf.txt").string());
    });
    Report(".hgf read and write", ours, translate, project);
}

void Sheet50m(const fs::path& dir) {
    // The header line is 29 + 4 × 7 + 168 + 200 = 425 characters.
    std::string h = std::string(29, 'H') + "0354000" + "1393730" + "0354500" + "1394500" + std::string(168, ' ') +
                    std::string(200, '1');
    std::string text = h + "\r\n";
    char b[16];
    // Each of the 200 rows is 9 characters of prefix and then 200 fields five wide.
    for (int r = 0; r < 200; ++r) {
        text += "DDDDDDDDD";
        for (int c = 0; c < 200; ++c) {
            // Samples every seventh cell of the landscape, writing sea as -1. Values stay under
            // 1800, so they fit the five-character field.
            std::snprintf(b, sizeof b, "%5d", Elevation(r * 7, c * 7) < 0 ? -1 : Elevation(r * 7, c * 7));
            text += b;
        }
        text += "\r\n";
    }
    const std::string path = (dir / "533945.MEM").string();
    // The temporary stream is closed at the end of the statement, before the sheet is read.
    std::ofstream(path, std::ios::binary) << text;
    tv::MemWriteJob job;
    job.inputPath = job.readPath = path;
    job.outPath = (dir / "mem.csv").string();
    // The origin's longitude is 139 + 50/60 = 139.8333.
    job.origin = tv::UtmZoneRule(36, 139 + 50 / 60.0, 0);
    const double ours = Best(3, [&] {
        tv::MemSheet sheet;
        return tv::ReadMemSheet(path, false, sheet, tv::Feedback()).ok &&
               tv::WriteMemPoints(sheet, job, tv::Feedback()).ok;
    });
    std::printf("50 m sheet (40,000 points) read and write: %.3f s\n", ours);
}

}  // namespace

int main() {
    // The fixed folder is cleared first, so create_symlink does not fail on a link left over from
    // an earlier run.
    const fs::path dir = fs::temp_directory_path() / "tovelari_elevation_bench";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The peers run only if the shell finds both tools.
    const bool peers = Run("command -v gdal_translate") && Run("command -v cs2cs");
    Gtopo(dir, peers);
    Hgf(dir, peers);
    Sheet50m(dir);
    // The peak covers the whole process across all three parts.
    std::printf("peak memory %ld MB\n", bench::peakMB());
    fs::remove_all(dir);
    return 0;
}
