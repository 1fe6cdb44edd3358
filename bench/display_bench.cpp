// Layer renderer timings on a 4000 x 4000 picture:
//  - one polygon of 10,000 vertices, filled (line width 1 pixel);
//  - 100,000 points (discs of the line width);
//  - both in one run, and the BMP writing of the picture.
// When gdal_rasterize is on the PATH, the same polygon is burnt into a
// 4000 x 4000 three-band BMP by it and both times are shown side by side.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/vector_data.h"
#include "core/bmp_write.h"
#include "display/render.h"
#include "platform/app.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// 4000 pixels across 40,000 m give 10 m pixels on both axes.
constexpr int kPixels = 4000;
constexpr double kExtent = 40000;  // metres: 10 m pixels

// A star-shaped ring of n vertices about the centre with random radii: simple,
// with edges in every direction and many spikes.
std::vector<std::pair<double, double>> StarRing(int n, std::mt19937& rng) {
    // Radii from 10,000 to 19,200 m about the centre at 20,000 m keep every vertex inside the
    // square, between 800 and 39,200 m.
    std::uniform_real_distribution<double> r(0.25 * kExtent, 0.48 * kExtent);
    std::vector<std::pair<double, double>> ring;
    for (int k = 0; k < n; ++k) {
        // The angles are spaced evenly for k = 0 to n - 1, so the first vertex is not repeated at
        // the end; the GeoJSON writer below closes the ring.
        const double a = 2 * 3.14159265358979 * k / n;
        const double rr = r(rng);
        ring.push_back({kExtent / 2 + rr * std::cos(a), kExtent / 2 + rr * std::sin(a)});
    }
    return ring;
}

tv::VectorData Data(const std::vector<std::pair<double, double>>& ring, int points, std::mt19937& rng) {
    tv::VectorData d;
    d.setHeader(tv::VectorData::StandardHeader({"red", "green", "blue"}, 3), 3);
    if (!ring.empty()) {
        const int j = d.addFigure("polygon", "poly");
        // The polygon's values 200, 100, 50 in columns 1 to 3 are the same numbers the gdal peer
        // burns into its three bands.
        d.setVal(j, 1, "200");
        d.setVal(j, 2, "100");
        d.setVal(j, 3, "50");
        d.addPart("out");
        for (auto [x, y] : ring) d.addNode(x, y);
    }
    std::uniform_real_distribution<double> u(0, kExtent);
    // Each point becomes its own figure, named p0, p1, and so on, with one unnamed part holding a
    // single node.
    for (int i = 0; i < points; ++i) {
        std::string name = "p";
        name += std::to_string(i);
        const int j = d.addFigure("point", name);
        d.setVal(j, 1, "0");
        d.setVal(j, 2, "0");
        d.setVal(j, 3, "255");
        d.addPart("");
        d.addNode(u(rng), u(rng));
    }
    // fitHeader runs once, after every figure has been added.
    d.fitHeader();
    return d;
}

tv::RenderSettings Settings(const tv::VectorData& d) {
    tv::RenderSettings s;
    s.outxfrom = 0;
    s.outxto = kExtent;
    s.outyfrom = 0;
    s.outyto = kExtent;
    s.outpixelx = kPixels;
    s.outpixely = kPixels;
    // 10 m per pixel / 1.999 × √2 gives a half width of about 7.07 m.
    s.halfwidth = 1 * (kExtent / kPixels) / 1.999 * std::sqrt(2.0);
    // Only the address of d is stored, so d must outlive the RenderLayers call that reads these
    // settings.
    s.vector = &d;
    s.colour = {{"red", "green", "blue"}, true, false, false, 0, 0};
    return s;
}

double Render(const tv::VectorData& d, tv::RgbImage* keep = nullptr) {
    auto a = Clock::now();
    // Only RenderLayers is timed. On failure a message is printed, but the time is still returned.
    tv::RenderResult r = tv::RenderLayers(Settings(d), {});
    auto b = Clock::now();
    if (!r.ok) std::printf("render failed: %s\n", r.message.c_str());
    // The image is moved out only when the caller asks for it, as the polygon run does for the BMP
    // write.
    if (keep) *keep = std::move(r.image);
    return Seconds(a, b);
}

}  // namespace

int main() {
    tv::RecordingMessages messages([](const std::string& l) { std::printf("%s\n", l.c_str()); });
    tv::App::instance().setMessageService(&messages);
    std::mt19937 rng(2024);
    // The ring is drawn first. Each later Data call takes fresh draws, so the points in points and
    // in both are different sets.
    const auto ring = StarRing(10000, rng);
    const tv::VectorData poly = Data(ring, 0, rng);
    const tv::VectorData points = Data({}, 100000, rng);
    const tv::VectorData both = Data(ring, 100000, rng);

    const auto dir = std::filesystem::temp_directory_path() / "tovelari_display_bench";
    std::filesystem::create_directories(dir);
    const std::string bmpPath = (dir / "polygon.bmp").string();

    std::printf("picture %d x %d, line width 1 pixel\n", kPixels, kPixels);
    tv::RgbImage img;
    const double tPoly = Render(poly, &img);
    auto a = Clock::now();
    if (!tv::BmpWrite(bmpPath, kPixels, kPixels, 250, 250, img)) std::fprintf(stderr, "BMP not written\n");
    const double tWrite = Seconds(a, Clock::now());
    std::printf("polygon of 10,000 vertices (fill):  %.3f s render, %.3f s BMP write, %.3f s in all\n", tPoly, tWrite,
                tPoly + tWrite);
    std::printf("100,000 points:                      %.3f s render\n", Render(points));
    std::printf("polygon and 100,000 points:          %.3f s render\n", Render(both));

    // The same polygon through gdal_rasterize, when it is installed.
    if (std::system("command -v gdal_rasterize > /dev/null 2>&1") == 0) {
        const std::string geojson = (dir / "polygon.geojson").string();
        {
            std::ofstream f(geojson);
            // Seventeen significant digits let each double coordinate read back unchanged.
            f.precision(17);
            f << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{},"
                 "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
            // The loop runs one step past the last vertex, and i % size wraps that step to vertex
            // 0, so the GeoJSON ring ends on its first point.
            for (std::size_t i = 0; i <= ring.size(); ++i) {
                auto [x, y] = ring[i % ring.size()];
                f << (i ? "," : "") << "[" << x << "," << y << "]";
            }
            f << "]]}}]}\n";
        }
        const std::string out = (dir / "gdal.bmp").string();
        // The -te extent and -ts size match the renderer's 40,000 m square and 4000 pixels, so
        // both produce the same 10 m grid.
        const std::string cmd = "gdal_rasterize -q -burn 200 -burn 100 -burn 50 -ot Byte -of BMP -ts " +
                                std::to_string(kPixels) + " " + std::to_string(kPixels) + " -te 0 0 " +
                                std::to_string(kExtent) + " " + std::to_string(kExtent) + " " + geojson + " " + out +
                                " > /dev/null 2>&1";
        std::filesystem::remove(out);
        double best = 1e300;
        for (int i = 0; i < 3; ++i) {
            // The output is deleted before each run, so every run writes the file afresh.
            std::filesystem::remove(out);
            auto g0 = Clock::now();
            const int rc = std::system(cmd.c_str());
            const double t = Seconds(g0, Clock::now());
            if (rc != 0) {
                std::printf("gdal_rasterize failed (%d)\n", rc);
                // A failure sets best to -1, which skips the whole comparison below.
                best = -1;
                break;
            }
            best = std::min(best, t);
        }
        if (best > 0) {
            // The program's own start and the reading of the polygon: the
            // same command for a picture of one pixel.
            std::string tiny = cmd;
            // find(" -ts ") + 5 lands on the first digit of the size. The length is 4 × 2 + 1 = 9,
            // which covers "4000 4000" and is replaced by "1 1".
            tiny.replace(tiny.find(" -ts ") + 5, std::to_string(kPixels).size() * 2 + 1, "1 1");
            double start = 1e300;
            for (int i = 0; i < 3; ++i) {
                std::filesystem::remove(out);
                auto g0 = Clock::now();
                // The loop stops at the first failure. If the first run fails, start stays at
                // 1e300 and its line is not printed.
                if (std::system(tiny.c_str()) != 0) break;
                start = std::min(start, Seconds(g0, Clock::now()));
            }
            std::printf("gdal_rasterize, same polygon (best of 3): %.3f s (process, fill and BMP write)\n", best);
            if (start < 1e300)
                std::printf("gdal_rasterize, same command for 1 x 1 pixel: %.3f s (its start and reading)\n", start);
            // A ratio above 1 means the renderer plus the BMP write took longer than gdal's best
            // run.
            std::printf("ratio Tovelari (render + write) / gdal_rasterize: %.2f\n", (tPoly + tWrite) / best);
        }
    } else {
        std::printf("gdal_rasterize not found: no comparison\n");
    }
    std::filesystem::remove_all(dir);
    return 0;
}
