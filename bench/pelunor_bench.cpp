// Benchmark of one sky photograph of the Pelunor window, with the same steps
// in NumPy run side by side (the photograph's pixels given to it, its file
// reading not timed).
//   photographs: 1264 x 902, the default image circle (632, 451, 430),
//   10,000 sky points, equidistant lens:
//     two-tone   sky 200 and canopy 50
//     gradient   a noisy sky gradient under round leaf blobs
//   ours: BMP read, automatic threshold, light, black-and-white picture
//   built and written as BMP
//   peer: histogram of flat pixels, split of least within-class sum of
//   squares (ties to the larger), light share, black-and-white picture
// Both sides print the threshold and the light share, which must agree
// (the light within 1e-9).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_common.h"
#include "core/bmp_file_read.h"
#include "core/bmp_write.h"
#include "core/rgb_image.h"
#include "instruments/pelunor_analysis.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// Reads width and height from BMP header bytes 18 and 22 and pixels from offset 54 with rows
// padded to four bytes, keeping the blue byte of each pixel. The histogram counts pixels inside
// the circle whose left and right neighbours match. Split t puts values below t in the dark class;
// ratio <= best sends ties to the larger t and T is bt − 1: if only 50 and 200 are counted, every
// t from 51 to 200 scores zero, so T is 199. Light is the 100-scaled share of weight, 1 at the
// zenith, of in-frame points whose pixel exceeds T.
const char* const kPeer = R"(
import sys, time, numpy as np
path, pts = sys.argv[1], sys.argv[2]
raw = np.fromfile(path, dtype=np.uint8)
W = int.from_bytes(raw[18:22].tobytes(), 'little'); H = int.from_bytes(raw[22:26].tobytes(), 'little')
stride = (3 * W + 3) // 4 * 4
B = raw[54:54 + stride * H].reshape(H, stride)[:, 0:3 * W:3].astype(np.int64)   # B[y-1, x-1], y from the bottom
P = np.fromfile(pts, dtype='<f8').reshape(-1, 2)
cx, cy, r, pi = 632, 451, 430, 3.14159265
def run():
    ys = np.arange(cy - r, cy + r + 1)
    ws = np.rint(np.sqrt(r * r - (ys - cy) ** 2)).astype(np.int64)
    hist = np.zeros(256, dtype=np.int64)
    for y, w in zip(ys, ws):
        if y < 2 or y > H - 2: continue
        x0, x1 = max(cx - w, 2), min(cx + w, W - 2)
        if x0 > x1: continue
        row = B[y - 1]
        x = np.arange(x0, x1 + 1)
        flat = row[x] == row[x - 2]
        hist += np.bincount(row[x - 1][flat], minlength=256)
    n = hist.sum()
    i = np.arange(1, 257, dtype=np.float64)
    c = hist.astype(np.float64)
    m = (c * i).sum() / n
    S = ((i - m) ** 2 * c).sum()
    best, bt = 1e300, -1
    for t in range(2, 255):
        n1, n2 = c[:t].sum(), c[t:].sum()
        if not (n1 > 3 and n2 > 3): continue
        m1 = (c[:t] * i[:t]).sum() / n1; m2 = (c[t:] * i[t:]).sum() / n2
        ratio = (((i[:t] - m1) ** 2 * c[:t]).sum() + ((i[t:] - m2) ** 2 * c[t:]).sum()) / S
        if ratio <= best: best, bt = ratio, t
    T = bt - 1
    th = P[:, 0] / 180 * pi; ph = P[:, 1] / 180 * pi
    rho = P[:, 0] / 90 * r
    px = np.rint(cx + rho * np.sin(ph)).astype(np.int64); py = np.rint(cy + rho * np.cos(ph)).astype(np.int64)
    wt = (1 + 4 * np.exp(-0.7 / np.cos(th))) / (1 + 4 * np.exp(-0.7))
    inside = (px >= 1) & (px <= W - 1) & (py >= 1) & (py <= H - 1)
    sky = inside.copy(); sky[inside] = B[py[inside] - 1, px[inside] - 1] > T
    light = 100 * wt[sky].sum() / wt[inside].sum()
    h = int(np.rint(640 * H / W))
    xs = np.rint(W * np.arange(1, 641) / 640).astype(np.int64); ysb = np.rint(H * np.arange(1, h + 1) / h).astype(np.int64)
    bw = np.where(B[np.ix_(ysb - 1, xs - 1)] > T, 255, 0).astype(np.uint8)
    img = np.repeat(bw[:, :, None], 3, axis=2)
    mx = np.rint(px[inside] / W * 640).astype(np.int64); my = np.rint(py[inside] / H * h).astype(np.int64)
    ok = (mx >= 1) & (my >= 1)
    img[my[ok] - 1, mx[ok] - 1] = (0, 0, 255)
    return T, light
best = 1e30
for _ in range(5):
    t0 = time.perf_counter(); T, light = run(); best = min(best, time.perf_counter() - t0)
print(best, T, repr(light))
)";

// The generator is seeded with 3, so each call draws the same 60 leaf blobs (centres x 200..1064,
// y 40..860, radius 20..70) and the same noise, which is drawn only for pixels inside the circle.
void WritePhoto(const std::string& path, bool twoTone) {
    std::mt19937 gen(3);
    std::uniform_int_distribution<int> noise(-2, 2);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::array<double, 3>> blobs;
    for (int i = 0; i < 60; ++i) blobs.push_back({200 + 864 * u(gen), 40 + 820 * u(gen), 20 + 50 * u(gen)});
    RgbImage img(1264, 902);
    for (int y = 1; y <= 902; ++y) {
        for (int x = 1; x <= 1264; ++x) {
            const double dx = x - 632, dy = y - 451;
            int b = 0;
            // Only pixels within 430 of (632, 451) get a blue value; the rest stay 0.
            if (dx * dx + dy * dy <= 430.0 * 430) {
                if (twoTone) {
                    // Canopy 50 where dy > 150 or 100 < dx < 220, sky 200 everywhere else in the
                    // circle.
                    b = (dy > 150 || (dx > 100 && dx < 220)) ? 50 : 200;
                } else {
                    bool leaf = false;
                    for (const auto& bl : blobs)
                        leaf = leaf || (x - bl[0]) * (x - bl[0]) + (y - bl[1]) * (y - bl[1]) <= bl[2] * bl[2];
                    // With dy from -430 to 430, sky values stay within 95..205 and leaf values
                    // within 43..47.
                    b = leaf ? 45 + noise(gen) : std::clamp(150 + static_cast<int>(dy / 8) + noise(gen), 0, 255);
                }
            }
            // Red and green are fixed, so only the blue byte the peer reads varies.
            img.set(x, y, 30, 120, static_cast<std::uint8_t>(b));
        }
    }
    (void)BmpWrite(path, 1264, 902, 2835, 2835, img);
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("pelunor_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string peer = (dir / "peer.py").string();
    std::ofstream(peer) << kPeer;
    // The 10,000 points are written once as raw doubles, zenith then azimuth for each, which the
    // peer reshapes into pairs.
    const std::vector<SkyPoint> points = GlobeDivePoints(10000);
    {
        std::vector<double> flat;
        for (const SkyPoint& p : points) {
            flat.push_back(p.zenith);
            flat.push_back(p.azimuth);
        }
        std::ofstream((dir / "points.bin").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(flat.data()), static_cast<std::streamsize>(flat.size() * 8));
    }
    // The peer hard-codes centre 632, 451 and radius 430, so the two sides agree only while the
    // default circle has those values.
    const ImageCircle circle;
    for (const bool twoTone : {true, false}) {
        const std::string photo = (dir / (twoTone ? "two.bmp" : "gradient.bmp")).string();
        WritePhoto(photo, twoTone);
        double best = 1e30;
        PhotoResult r;
        // Five full runs, each with reading, projection, analysis and writing; the fastest time is
        // kept and r holds the last run's result.
        for (int t = 0; t < 5; ++t) {
            const auto t0 = bench::Clock::now();
            BmpFileImage in;
            bool reserved = false;
            if (ReadBmpFile(photo, in, reserved) != BmpCheck::Ok) return 1;
            const PhotoView view{in.bmppixelx, in.bmppixely, in.image.row(1)};
            const std::vector<SkyPixel> sky = ProjectSkyPoints(points, circle);
            r = AnalysePhoto(view, true, 0, circle, sky);
            const int h = static_cast<int>(BlackWhiteHeight(view.width, view.height));
            const std::vector<std::uint8_t> bw = BlackWhitePicture(view, sky, r.threshold, h);
            RgbImage out(kBlackWhiteWidth, h);
            for (int j = 1; j <= h; ++j)
                for (int i = 1; i <= kBlackWhiteWidth; ++i) {
                    const std::uint8_t v = bw[static_cast<std::size_t>(j - 1) * kBlackWhiteWidth + (i - 1)];
                    // Value 1 gives white, 0 black and any other value pure blue, the colour the
                    // peer paints sky points.
                    out.set(i, j, v == 1 ? 255 : 0, v == 1 ? 255 : 0, v == 0 ? 0 : 255);
                }
            (void)BmpWrite((dir / "bw.bmp").string(), kBlackWhiteWidth, h, in.dpmx, in.dpmy, out);
            best = std::min(best, bench::seconds(t0));
        }
        std::printf("%s photograph: ours %.4f s (read, threshold, light, picture written), threshold %g, light %.12f\n",
                    twoTone ? "two-tone" : "gradient", best, r.threshold, r.light);
        // The peer prints its best time, threshold and light; fewer than three numbers read back
        // means it failed, and its raw output is shown instead.
        const std::string outp = bench::runPython(peer + " " + photo + " " + (dir / "points.bin").string());
        double ps = 0, pt = 0, pl = 0;
        if (std::sscanf(outp.c_str(), "%lf %lf %lf", &ps, &pt, &pl) == 3) {
            // Thresholds must match exactly and the light within 1e-9; a threshold mismatch is
            // flagged in the line rather than stopping the run.
            std::printf(
                "  numpy: %.4f s without file reading, threshold %g, light %.12f; ratio ours / peer %.2f, "
                "light differs by %.2e%s\n",
                ps, pt, pl, best / ps, std::abs(pl - r.light), pt == r.threshold ? "" : "  THRESHOLDS DIFFER");
        } else {
            std::printf("  peer did not run: %s\n", outp.c_str());
        }
    }
    // Deletes the folder with the photographs, points, script and picture.
    fs::remove_all(dir);
    return 0;
}
