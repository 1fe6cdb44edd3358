// Timings of the control-point map converter, each beside its peer in the
// same run:
//  - a 4000 × 3000 BMP (turned 10°, 0.5 m pixels) read, fitted on five
//    control points and resampled with "平均" into a 1 m grid (about 2230 ×
//    1825 cells) and written; peer gdal_translate -gcp (the five points) +
//    gdalwarp -order 1 -r average -tr 1 1 + three gdal_translate -of AAIGrid
//    band writes;
//  - one jittered pass (10,201 trials) of the map fit of 100 points; peer a
//    numpy version of the same trial vectorised over the pairs;
//  - the camera fit's first phase for 8 points; peer a numpy version
//    vectorised over the cells of a column, same scores.
// Usage: mapconv_bench [work folder]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/bench_common.h"
#include "core/raster_file.h"
#include "core/bmp_write.h"
#include "core/bmp_file_read.h"
#include "mapimages/bmp_resample.h"
#include "mapimages/map_fit.h"
#include "core/feedback.h"
#include "core/pi.h"
#include "platform/random.h"

using namespace tv;

namespace {

// FNV-1a of bytes: the results of two builds compared at a glance.
std::uint64_t Digest(const void* data, std::size_t size, std::uint64_t h = 1469598103934665603ull) {
    // Each byte is folded in by XOR and then multiplied by the prime, so byte order matters. The
    // default start value lets a caller chain several buffers by passing the last result back in
    // as h.
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t k = 0; k < size; ++k) h = (h ^ p[k]) * 1099511628211ull;
    return h;
}

// Reads the whole file as raw bytes into one string and digests it. A file that cannot be opened
// reads as zero bytes.
std::uint64_t FileDigest(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return Digest(bytes.data(), bytes.size());
}

// Writes the script to path, runs it with python3 and reads only the first line it prints. Both
// peer scripts print the elapsed time first, and atof stops at the following space, so only the
// time is returned. The result is -1 if the pipe fails or prints nothing, and callers test peer >
// 0 before using it.
double RunPeer(const std::string& script, const std::string& path, const std::string& args) {
    std::ofstream(path) << script;
    FILE* p = popen(("/usr/bin/python3 " + path + " " + args).c_str(), "r");
    char buf[128] = {};
    double s = -1;
    if (p && std::fgets(buf, sizeof buf, p)) s = std::atof(buf);
    if (p) pclose(p);
    return s;
}

// Real position of image position (px, py): 0.5 m pixels turned 10°.
void PixelToReal(double px, double py, double& x, double& y) {
    // The angle is 10° in radians, applied as a rotation, scaled by 0.5 and shifted. For example,
    // (100, 0) maps to x ≈ 100000 + 50·0.9848 = 100049.24 and y ≈ 50000 + 50·0.1736 = 50008.68.
    const double a = 10 * kPiNearest / 180;
    x = 100000 + 0.5 * (px * std::cos(a) - py * std::sin(a));
    y = 50000 + 0.5 * (px * std::sin(a) + py * std::cos(a));
}

// The numpy fit rescales real positions so the larger span is 1000 and drops pairs whose pixel
// distance is within 1% of the pixel diagonal. Each trial jitters the real positions by up to
// ±0.5% of each span and skips pairs under 1% of the real diagonal. Scale is the ratio of summed
// distances, and rotation is the atan2 of distance-weighted sine and cosine sums of the angle
// differences. Shift is the mean residual, and the smallest RMS error is kept.
const char* kFitPeer = R"(
import sys, time
import numpy as np
d = np.loadtxt(sys.argv[1], delimiter=',')
px, py, rx, ry = d[:, 0], d[:, 1], d[:, 2], d[:, 3]
n = len(px)
mnx, mny = rx.min(), ry.min(); rng = max(rx.max() - mnx, ry.max() - mny)
fx = (rx - mnx) / rng * 1000; fy = (ry - mny) / rng * 1000
Lx = fx.max() - fx.min(); Ly = fy.max() - fy.min()
rmin = np.hypot(Lx, Ly) / 100; pmin = np.hypot(px.max() - px.min(), py.max() - py.min()) / 100
I, J = np.triu_indices(n, 1)
vx = px[J] - px[I]; vy = py[J] - py[I]; dp = np.hypot(vx, vy)
keep = dp > pmin; I, J, vx, vy, dp = I[keep], J[keep], vx[keep], vy[keep], dp[keep]
rs = np.random.default_rng(1)
t0 = time.time()
best = 1e300
for trial in range(10201):
    u = rs.random((n, 2))
    wx = fx + (u[:, 0] - 0.5) * Lx / 100; wy = fy + (u[:, 1] - 0.5) * Ly / 100
    ax = wx[J] - wx[I]; ay = wy[J] - wy[I]; dr = np.hypot(ax, ay)
    ok = dr >= rmin
    tr = np.arctan2(ay[ok], ax[ok]); tp = np.arctan2(vy[ok], vx[ok])
    s = dp[ok].sum() / dr[ok].sum()
    A = (np.cos(tp - tr) * dp[ok]).sum(); B = (np.sin(tp - tr) * dp[ok]).sum()
    rho = np.arctan2(B, A) % (2 * np.pi)
    ex = s * (wx * np.cos(rho) - wy * np.sin(rho)); ey = s * (wx * np.sin(rho) + wy * np.cos(rho))
    tx = (px - ex).mean(); ty = (py - ey).mean()
    err = np.sqrt((((ex + tx - px) ** 2) + ((ey + ty - py) ** 2)).sum() / n)
    if best > err: best = err
print(time.time() - t0, best)
)";

// The grid is centred on the mean point with half-width H = D/2/tan 22.5° ≈ 1.207·D. Cell centres
// run from mean − 0.99H to mean + 0.99H in 100 steps per axis. For each cell, every pair's pixel
// distance is divided by the angle in degrees between the two rays. The score is the population
// standard deviation of those ratios, computed one x column of 100 × 100 cells at a time.
const char* kCameraPeer = R"(
import sys, time
import numpy as np
d = np.loadtxt(sys.argv[1], delimiter=',')
px, py, X, Y, Z = d[:, 0], d[:, 1], d[:, 2], d[:, 3], d[:, 4]
n = len(px)
t0 = time.time()
mx, my, mz = X.mean(), Y.mean(), Z.mean()
D = np.sqrt((X.max() - X.min()) ** 2 + (Y.max() - Y.min()) ** 2 + (Z.max() - Z.min()) ** 2)
H = D / 2 / np.tan(22.5 / 180 * np.pi)
I, J = np.triu_indices(n, 1)
dp = np.hypot(px[J] - px[I], py[J] - py[I])
c = mx - H + 2 * H * (np.arange(1, 101) - 0.5) / 100
cy = my - H + 2 * H * (np.arange(1, 101) - 0.5) / 100
cz = mz - H + 2 * H * (np.arange(1, 101) - 0.5) / 100
GY, GZ = np.meshgrid(cy, cz, indexing='ij')
best = 1e300
for i in range(100):
    vx = X[None, None, :] - c[i]; vy = Y[None, None, :] - GY[:, :, None]; vz = Z[None, None, :] - GZ[:, :, None]
    vx = np.broadcast_to(vx, vy.shape)
    L = np.sqrt(vx ** 2 + vy ** 2 + vz ** 2)
    dot = vx[:, :, I] * vx[:, :, J] + vy[:, :, I] * vy[:, :, J] + vz[:, :, I] * vz[:, :, J]
    ll = L[:, :, I] * L[:, :, J]
    phi = np.degrees(np.arccos(np.clip(dot / ll, -1, 1)))
    r = dp / phi
    N = r.shape[2]
    sc = np.sqrt(np.maximum(0, ((r ** 2).sum(2) - r.sum(2) ** 2 / N) / N))
    best = min(best, sc.min())
print(time.time() - t0, best)
)";

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    // The default folder is reused between runs and is not removed afterwards.
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "mapconv_bench";
    fs::create_directories(work);
    // All later relative file names, including the peer scripts and the GDAL outputs, land in the
    // work folder.
    fs::current_path(work);
    // The GDAL comparison runs only when gdalwarp is found on the shell's path.
    const bool gdal = std::system("command -v gdalwarp > /dev/null 2>&1") == 0;

    // ---- resampling
    {
        RgbImage img(4000, 3000);
        for (int y = 1; y <= 3000; ++y)
            for (int x = 1; x <= 4000; ++x)
                img.set(x, y, static_cast<std::uint8_t>((x * 7 + y) & 255), static_cast<std::uint8_t>((x ^ y) & 255),
                        static_cast<std::uint8_t>((x / 16 + y / 16) * 9 & 255));
        { std::ofstream("map.bmp", std::ios::binary) << BmpBytes(img, 3780, 3780); }
        // Four points near the corners and one at the centre.
        const double gp[5][2] = {{100, 100}, {3900, 200}, {200, 2900}, {3800, 2800}, {2000, 1500}};
        std::vector<ControlPoint> pts;
        std::string gcps;
        for (const auto& p : gp) {
            ControlPoint c;
            c.pixelX = p[0];
            c.pixelY = p[1];
            PixelToReal(p[0], p[1], c.realX, c.realY);
            pts.push_back(c);
            // GDAL's pixel rows count from the top.
            gcps += " -gcp " + std::to_string(p[0]) + " " + std::to_string(3000 - p[1]) + " " +
                    std::to_string(c.realX) + " " + std::to_string(c.realY);
        }
        // The clock starts before the read, so tRead covers both reading the BMP and fitting.
        // tSample and ours are cumulative, and the printout takes their differences.
        const auto t = bench::Clock::now();
        BmpFileImage bmp;
        bool reserved = false;
        if (ReadBmpFile("map.bmp", bmp, reserved) != BmpCheck::Ok) return 1;
        // Inside this block, fs is the fit settings and shadows the filesystem alias.
        MapFitSettings fs;
        fs.bmppixelx = bmp.bmppixelx;
        fs.bmppixely = bmp.bmppixely;
        const MapFitResult fit = MapFit(pts, FitState{}, fs, Feedback());
        if (!fit.ok) return 1;
        // The fit's four boxes are passed with a fifth of "1". readSizecalc derives the grid,
        // whose pixelx and pixely are printed below, from these boxes and the fitted state.
        std::string boxes[5] = {fit.boxes[0], fit.boxes[1], fit.boxes[2], fit.boxes[3], "1"};
        BmpResampleSettings rs;
        if (!readSizecalc(boxes, fit.state, rs.grid)) return 1;
        rs.comment = "BMP file map.bmp";
        ResampledImage d;
        const double tRead = bench::seconds(t);
        if (!ResampleGrids(bmp.image, fit.state, rs, d)) return 1;
        const double tSample = bench::seconds(t);
        FileContext ctx;
        bench::must(ResampledFileWrite("raster.csv", d, ctx), "ResampledFileWrite");
        const double ours = bench::seconds(t);
        std::printf("Resampling 4000 x 3000 with 平均 into %d x %d cells of 1 m\n  ours %6.2f s", rs.grid.pixelx,
                    rs.grid.pixely, ours);
        std::printf(" (read and fit %.2f, sampling %.2f, writing %.2f)", tRead, tSample - tRead, ours - tSample);
        if (gdal) {
            const auto p = bench::Clock::now();
            // A negative time marks a failed command. The && and the loop guard stop at the first
            // failure, and the peer line is then left out.
            bool ok = bench::timeCommand("gdal_translate -q -of GTiff" + gcps + " map.bmp gcp.tif") >= 0 &&
                      bench::timeCommand("gdalwarp -q -overwrite -order 1 -r average -tr 1 1 gcp.tif warped.tif") >= 0;
            for (int b = 1; ok && b <= 3; ++b)
                ok = bench::timeCommand("gdal_translate -q -of AAIGrid -b " + std::to_string(b) + " warped.tif band" +
                                        std::to_string(b) + ".asc") >= 0;
            const double peer = bench::seconds(p);
            if (ok) std::printf("   peer gdal %6.2f s   target <= %.2f s", peer, peer / 2);
        }
        std::printf("   peak %ld MB\n", bench::peakMB());
        // Digest of the written file, so two builds' outputs can be compared without diffing them.
        std::printf("  file digest %016llx\n", static_cast<unsigned long long>(FileDigest("raster.csv")));
    }

    // ---- map fit, one jittered pass of 100 points
    {
        std::vector<ControlPoint> pts;
        std::ofstream f("points.csv");
        for (int k = 0; k < 100; ++k) {
            ControlPoint c;
            // A 10 × 10 grid with small offsets. For k = 12 this gives pixel (40 + 780 + 4, 30 +
            // 290 + 6) = (824, 326). The real position is taken from (824.3, 326), so the fit
            // never matches exactly.
            c.pixelX = 40 + (k % 10) * 390 + (k * 37 % 11);
            c.pixelY = 30 + (k / 10) * 290 + (k * 53 % 7);
            PixelToReal(c.pixelX + (k * 13 % 5) * 0.3, c.pixelY - (k * 7 % 3) * 0.4, c.realX, c.realY);
            pts.push_back(c);
            f << c.pixelX << "," << c.pixelY << "," << c.realX << "," << c.realY << "\n";
        }
        f.close();
        // A fixed seed makes the jitter and the draw printed at the end repeatable.
        SeedRandom(5);
        bool tick = true;
        MapFitSettings fs;
        fs.bmppixelx = 4000;
        fs.bmppixely = 3000;
        // The lambda reads tick by reference, so the feedback callback below can switch jitter off
        // partway through the fit.
        fs.jitter = [&] { return tick; };
        const auto t = bench::Clock::now();
        // The box is unticked once the first pass ends: the second pass is
        // the unjittered trial, which counts once.
        const MapFitResult r = MapFit(pts, FitState{}, fs, Feedback([&](const std::string& s) {
                                          // rfind with position 0 tests whether the message starts
                                          // with the given text.
                                          if (s.rfind(" 2回", 0) == 0) tick = false;
                                      }));
        const double ours = bench::seconds(t);
        std::printf("Map fit of 100 points, one jittered pass (10,201 trials)\n  ours %6.2f s (error %.4f)", ours,
                    r.bestError);
        const double peer = RunPeer(kFitPeer, "fit_peer.py", "points.csv");
        if (peer > 0) std::printf("   peer numpy %6.2f s   target <= %.2f s", peer, peer / 10);
        // %.17g prints enough digits to round-trip a double, so results from two builds can be
        // compared exactly. The next Rnd() value shows where the random sequence stands after the
        // fit.
        std::printf("\n  scale %.17g rotation %.17g shift %.17g %.17g next draw %.9g\n", r.state.MapScale,
                    r.state.MapRotation, r.state.ShiftX, r.state.ShiftY, static_cast<double>(Rnd()));
    }

    // ---- camera fit, first phase, 8 points
    {
        std::vector<ControlPoint> pts;
        std::ofstream f("camera.csv");
        const double xyz[8][3] = {{100, 400, 5},  {300, 420, 12}, {520, 380, 30}, {180, 700, 8},
                                  {450, 650, 25}, {700, 600, 40}, {260, 900, 15}, {640, 880, 60}};
        for (int k = 0; k < 8; ++k) {
            ControlPoint c;
            c.realX = xyz[k][0];
            c.realY = xyz[k][1];
            c.realZ = xyz[k][2];
            // A rough view from the south: x across, y up the picture.
            c.pixelX = 100 + c.realX * 3 - c.realY * 0.2;
            // The CSV written below gives the numpy peer the same five columns that it loads as
            // px, py, X, Y, Z.
            c.pixelY = 100 + (c.realY - 300) * 2 + c.realZ * 3;
            pts.push_back(c);
            f << c.pixelX << "," << c.pixelY << "," << c.realX << "," << c.realY << "," << c.realZ << "\n";
        }
        f.close();
        const auto t = bench::Clock::now();
        // The scan is run with default settings. Its best score and every cell score are reported
        // below.
        const CameraScan scan = CameraFirstPhase(pts, {});
        const double ours = bench::seconds(t);
        std::printf("Camera fit, first phase, 8 points (1,000,000 cells)\n  ours %6.2f s (best %.6f)", ours, scan.best);
        const double peer = RunPeer(kCameraPeer, "camera_peer.py", "camera.csv");
        if (peer > 0) std::printf("   peer numpy %6.2f s   target <= %.2f s", peer, peer / 10);
        // The digest covers the raw bytes of every cell score, so any difference in the last bit
        // between builds changes it.
        std::printf("\n  best %.17g scores digest %016llx\n", scan.best,
                    static_cast<unsigned long long>(Digest(scan.score.data(), scan.score.size() * sizeof(double))));
    }
    // Files are left in the work folder for inspection.
    return 0;
}
