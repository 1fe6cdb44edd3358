// Timings of the four-corner map converter, each beside its peer:
//  - a 4000 × 3000 BMP map sheet (corners 139.5..139.625 E, 35.0..35.0833 N,
//    Bessel, origin of system IX) read, set up and resampled in raster mode
//    at 2.5 m (about 4560 × 3700 cells), the raster file written; peer
//    gdal_translate -gcp (the four corners in longitude/latitude on the
//    Bessel ellipsoid) + gdalwarp -order 1 -r average -tr 2.5 2.5 to the same
//    transverse Mercator + three gdal_translate -of AAIGrid band writes;
//  - point mode at one point per pixel (12,000,000 points written), in
//    points per second, beside cs2cs projecting the same positions (the
//    first 2,000,000 of them, read from a file, written to /dev/null).
// Usage: oldmap_bench [work folder]
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_common.h"
#include "core/coord_systems.h"
#include "core/numform.h"
#include "core/bmp_write.h"
#include "core/bmp_file_read.h"
#include "mapimages/four_corners.h"
#include "core/feedback.h"

using namespace tv;

namespace {

// CPU seconds (user + system) of this process or of its finished children:
// on a busy machine they tell more than the wall clock.
double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

const char* kBessel = "+proj=longlat +ellps=bessel +no_defs";
const char* kSystemIX =
    "+proj=tmerc +lat_0=36 +lon_0=139.833333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=bessel +units=m +no_defs";

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "oldmap_bench";
    fs::create_directories(work);
    fs::current_path(work);
    const bool gdal = std::system("command -v gdalwarp > /dev/null 2>&1") == 0;
    const bool proj = std::system("command -v cs2cs > /dev/null 2>&1") == 0;

    constexpr int W = 4000, H = 3000;
    {
        RgbImage img(W, H);
        for (int y = 1; y <= H; ++y)
            for (int x = 1; x <= W; ++x)
                img.set(x, y, static_cast<std::uint8_t>((x * 7 + y) & 255), static_cast<std::uint8_t>((x ^ y) & 255),
                        static_cast<std::uint8_t>((x / 16 + y / 16) * 9 & 255));
        std::ofstream("sheet.bmp", std::ios::binary) << BmpBytes(img, 3780, 3780);
    }
    const double west = 139.5, east = 139.625, south = 35.0, north = 35 + 5.0 / 60;
    const CornerSet corners = {Corner{0, 0, west, south}, Corner{0, H, west, north}, Corner{W, H, east, north},
                               Corner{W, 0, east, south}};
    const ProjectionOrigin origin = UtmZoneRule(36, 139 + 50.0 / 60, 0);

    // ---- raster mode at 2.5 m
    {
        const auto t = bench::Clock::now();
        const double cpu0 = CpuSeconds(RUSAGE_SELF);
        BmpFileImage bmp;
        bool reserved = false;
        if (ReadBmpFile("sheet.bmp", bmp, reserved) != BmpCheck::Ok) return 1;
        const std::array<double, 4> edges = EdgePixelLengths(corners);
        const CornerProjection p = ProjectCorners(corners, edges, origin, Ellipsoid::Bessel);
        if (!p.gridDone) return 1;
        CornerGrid grid = p.grid;
        if (!ApplyCellSize(grid, "2.5")) return 1;  // typed into the cell-size box and left
        CornerRasterSettings s{{corners, origin, Ellipsoid::Bessel}, edges, grid, "2.5", "BMP file sheet.bmp"};
        const double tRead = bench::seconds(t);
        const CornerRasterResult r = FourCornerRaster(bmp.image, s, "raster.csv", Feedback());
        if (!r) return 1;
        const double ours = bench::seconds(t);
        const double oursCpu = CpuSeconds(RUSAGE_SELF) - cpu0;
        std::printf("Raster mode, 4000 x 3000 sheet into %d x %d cells of 2.5 m (%d x %d samples)\n  ours %6.2f s",
                    r.grid.pixelx, r.grid.pixely, r.SamplesAcross, r.SamplesUp, ours);
        std::printf(" (read and set-up %.2f, sampling and writing %.2f; cpu %.2f s)", tRead, ours - tRead, oursCpu);
        if (gdal) {
            // GDAL's lines count from the top.
            std::string gcps;
            for (const Corner& c : corners)
                gcps += " -gcp " + PlainText(c.pixelX) + " " + PlainText(H - c.pixelY) + " " + PlainText(c.lon) + " " +
                        PlainText(c.lat);
            const auto q = bench::Clock::now();
            const double peerCpu0 = CpuSeconds(RUSAGE_CHILDREN);
            bool ok = bench::timeCommand("gdal_translate -q -of GTiff -a_srs '" + std::string(kBessel) + "'" + gcps +
                                         " sheet.bmp gcp.tif") >= 0 &&
                      bench::timeCommand("gdalwarp -q -overwrite -order 1 -r average -tr 2.5 2.5 -t_srs '" +
                                         std::string(kSystemIX) + "' gcp.tif warped.tif") >= 0;
            for (int b = 1; ok && b <= 3; ++b)
                ok = bench::timeCommand("gdal_translate -q -of AAIGrid -b " + std::to_string(b) + " warped.tif band" +
                                        std::to_string(b) + ".asc") >= 0;
            const double peer = bench::seconds(q);
            if (ok)
                std::printf("   peer gdal %6.2f s (cpu %.2f s)   target <= %.2f s", peer,
                            CpuSeconds(RUSAGE_CHILDREN) - peerCpu0, peer / 2);
        }
        std::printf("   peak %ld MB\n", bench::peakMB());
    }

    // ---- point mode, one point per pixel
    {
        BmpFileImage bmp;
        bool reserved = false;
        if (ReadBmpFile("sheet.bmp", bmp, reserved) != BmpCheck::Ok) return 1;
        CornerPointSettings s{
            {corners, origin, Ellipsoid::Bessel}, std::to_string(W), std::to_string(H), "BMP file sheet.bmp"};
        const auto t = bench::Clock::now();
        if (!FourCornerPoints(bmp.image, s, "points.csv", Feedback())) return 1;
        const double ours = bench::seconds(t);
        const double n = static_cast<double>(W) * H;
        std::printf("Point mode, one point per pixel (%.0f samples)\n  ours %6.2f s, %.2f M points/s", n, ours,
                    n / ours / 1e6);
        if (proj) {
            // The same positions, the first 2,000,000 in the sampling order.
            constexpr int kPeerPoints = 2'000'000;
            {
                std::ofstream f("lonlat.txt");
                char buf[64];
                int k = 0;
                for (int i = 1; i <= W && k < kPeerPoints; ++i) {
                    const double u = (i - 0.5) / W;
                    for (int j = 1; j <= H && k < kPeerPoints; ++j, ++k) {
                        const double v = (j - 0.5) / H;
                        std::snprintf(buf, sizeof buf, "%.15g %.15g\n", west + u * (east - west),
                                      south + v * (north - south));
                        f << buf;
                    }
                }
            }
            const double peer = bench::timeCommand("cs2cs -f %.6f " + std::string(kBessel) + " +to " + kSystemIX +
                                                   " < lonlat.txt > /dev/null");
            if (peer > 0) std::printf("   peer cs2cs %.2f M points/s", kPeerPoints / peer / 1e6);
        }
        std::printf("   peak %ld MB\n", bench::peakMB());
    }
    return 0;
}
