// Timings of the contour window on generated data, file to file (read and
// run): a 2000 x 2000 DEM of hills with noise in 10 m cells traced every 10 m
// as polylines and as segments and every 50 m as value-class areas, and a
// 1000 x 1000 class raster with 3 % isolated cells (one area with about
// 30,000 holes). Beside them, where installed, gdal_contour on the same grids
// written as ASCII grids.
//
// Usage: contour_bench [side] [--no-peer-areas] (default 2000; the class
// raster has half the side). Runs in a fresh folder under the system's
// temporary folder, removed at the end.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/registry.h"
#include "bench/bench_common.h"
#include "core/numform.h"
#include "platform/app.h"
#include "surfaces/contour_window.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::peakMB;
using bench::seconds;

// Writes the grid (row 0 = north) as a raster file and as an ASCII grid.
void WriteGrid(const std::string& name, int side, double cell, const std::vector<double>& v, bool whole) {
    // Both files get the same cell texts, rows north first. The raster file uses CRLF lines and
    // one variable named h, with extents from 0 to side × cell (20000 for 2000 cells of 10 m). The
    // ASCII grid has its lower-left corner at 0, 0.
    std::ofstream r(name + ".csv", std::ios::binary), a(name + ".asc", std::ios::binary);
    r << "raster\r\n"
      << name << "\r\nvariables,1\r\nx," << side << ",0," << PlainText(side * cell) << "\r\ny," << side << ",0,"
      << PlainText(side * cell) << "\r\nh\r\n";
    a << "ncols " << side << "\nnrows " << side << "\nxllcorner 0\nyllcorner 0\ncellsize " << PlainText(cell) << "\n";
    std::string rl, al;
    for (int y = 0; y < side; ++y) {
        rl.clear();
        al.clear();
        for (int x = 0; x < side; ++x) {
            double h = v[static_cast<std::size_t>(y) * side + x];
            // For whole, the cast drops the fraction. Otherwise heights keep two decimals, so
            // 123.456 becomes 123.46.
            std::string t = whole ? std::to_string(static_cast<long long>(h)) : PlainText(std::round(h * 100) / 100);
            if (x) {
                rl.push_back(',');
                al.push_back(' ');
            }
            rl += t;
            al += t;
        }
        r << rl << "\r\n";
        a << al << "\n";
    }
}

// The first dispatch names the input and presses Command1. The second sets variable h, the values,
// the output kind (0 Option3, 1 Option4, 2 Option12), Option6 and the output name, then presses
// Command4. The time covers both; a status label without the finished text goes to stderr, but the
// time is still returned.
double WindowRun(Contour* w, const std::string& in, const std::string& values, int kind, const std::string& out) {
    App& app = App::instance();
    auto start = Clock::now();
    app.dispatch(w, [&] {
        w->Text11.setText(in);
        w->Command1.press();
    });
    app.dispatch(w, [&] {
        w->Text1.setText("h");
        w->Text2.setText(values);
        (kind == 0 ? w->Option3 : kind == 1 ? w->Option4 : w->Option12).setValue(true);
        w->Option6.setValue(true);
        w->Text7.setText(out);
        w->Command4.press();
    });
    double s = seconds(start);
    if (w->Label11.caption() != "100% 終了")
        std::fprintf(stderr, "run ended with \"%s\"\n", w->Label11.caption().c_str());
    return s;
}

// Gives the wall time of a shell command, or -1 when its exit status is not 0.
double Peer(const std::string& command) {
    auto start = Clock::now();
    int rc = std::system(command.c_str());
    return rc == 0 ? seconds(start) : -1;
}

// Values run from from up to and including to. With classes, each value becomes a range to the
// next step, so 0, 160, 50 gives 0:50,50:100,100:150,150:200.
std::string Series(double from, double to, double step, bool classes) {
    std::string s;
    for (double v = from; v <= to; v += step) {
        if (!s.empty()) s += ",";
        s += classes ? PlainText(v) + ":" + PlainText(v + step) : PlainText(v);
    }
    return s;
}

// Counts each place word starts, searching again from one past the last hit.
long long Count(const std::string& file, const char* word) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    long long n = 0;
    while (std::getline(in, line))
        for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    // Line buffering shows each result as soon as it is printed, even through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int side = 2000;
    bool peerAreas = true;
    // Any argument other than --no-peer-areas is the side, at least 16; a non-number gives 16.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-peer-areas") == 0) peerAreas = false;
        else side = std::max(16, std::atoi(argv[i]));
    }
    const fs::path dir = fs::temp_directory_path() / ("tovelari_contour_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The file names below are relative, so every file lands in this folder.
    fs::current_path(dir);
    std::mt19937 rng(20261214);

    // Hills with noise, 10 m cells.
    std::vector<double> dem(static_cast<std::size_t>(side) * side);
    std::uniform_real_distribution<double> at(0, side * 10.0), height(50, 300), width(1000, 4000), noise(-2, 2);
    struct Hill {
        double x, y, h, w;
    };
    std::vector<Hill> hills;
    for (int i = 0; i < 12; ++i) hills.push_back({at(rng), at(rng), height(rng), width(rng)});
    double lo = 1e300, hi = -1e300;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Cell centres are in metres, with py measured from the south edge, so row 0 is the
            // northern row, as WriteGrid expects.
            double px = (x + 0.5) * 10, py = (side - y - 0.5) * 10, h = 0;
            // Each hill adds h × exp(−d²/w²), which is its full height at its centre and h/e at
            // distance w.
            for (const Hill& k : hills)
                h += k.h * std::exp(-((px - k.x) * (px - k.x) + (py - k.y) * (py - k.y)) / (k.w * k.w));
            h += noise(rng);
            dem[static_cast<std::size_t>(y) * side + x] = h;
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    WriteGrid("dem", side, 10, dem, false);
    const int cside = side / 2;
    std::vector<double> classes(static_cast<std::size_t>(cside) * cside, 1);
    std::bernoulli_distribution spot(0.03);
    long long spots = 0;
    // Border cells are skipped, so the 3 × 3 look-up stays inside the grid.
    for (int y = 1; y + 1 < cside; ++y)
        for (int x = 1; x + 1 < cside; ++x) {
            // Isolated: no other spot among the neighbours already set.
            if (!spot(rng)) continue;
            // Cells below and to the right are still 1 when checked, so no two 0 cells touch, even
            // at corners, and each becomes a separate hole.
            bool alone = true;
            for (int dy = -1; dy <= 1 && alone; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (classes[static_cast<std::size_t>(y + dy) * cside + x + dx] == 0) alone = false;
            if (!alone) continue;
            classes[static_cast<std::size_t>(y) * cside + x] = 0;
            ++spots;
        }
    WriteGrid("codes", cside, 10, classes, true);
    std::printf("DEM %d x %d of 10 m, heights %.0f to %.0f m; class raster %d x %d with %lld isolated cells\n", side,
                side, lo, hi, cside, cside, spots);

    RecordingMessages messages;
    App& app = App::instance();
    app.setMessageService(&messages);
    RegisterAllForms(app);
    Contour* w = nullptr;
    app.dispatch(nullptr, [&] { w = dynamic_cast<Contour*>(app.show("Contour")); });
    if (!w) return 1;

    // Lines start at the first multiple of 10 at or above lo. Classes start at the multiple of 50
    // at or below it, so the lowest cell falls in a class: lo = 47.3 gives 50 and 0.
    const double first10 = std::ceil(lo / 10) * 10, first50 = std::floor(lo / 50) * 50;
    const std::string every10 = Series(first10, hi, 10, false), every50 = Series(first50, hi, 50, true);
    double t = WindowRun(w, "dem.csv", every10, 1, "poly.csv");
    // Kept for the ratio against gdal_contour.
    const double polylines = t;
    std::printf("isolines every 10 m as polylines, file to file: %.2f s (%lld lines)\n", t,
                Count("poly.csv", ",line,"));
    t = WindowRun(w, "dem.csv", every10, 0, "seg.csv");
    std::printf("isolines every 10 m as segments, file to file:  %.2f s (%lld lines)\n", t, Count("seg.csv", ",line,"));
    t = WindowRun(w, "dem.csv", every50, 2, "areas.csv");
    std::printf("classes every 50 m as areas, file to file:      %.2f s (%lld areas, %lld holes)\n", t,
                Count("areas.csv", ",area,"), Count("areas.csv", ",in,"));
    // Asks for the single value 1 as areas: one area whose holes are the 0 cells.
    t = WindowRun(w, "codes.csv", "1", 2, "holes.csv");
    // Rings are counted as the outer (,out,) items plus the inner (,in,) items.
    std::printf("class raster, one class as areas:               %.2f s (%lld rings, %lld holes)\n", t,
                Count("holes.csv", ",out,") + Count("holes.csv", ",in,"), Count("holes.csv", ",in,"));
    for (const std::string& m : messages.shown) std::printf("message: %s\n", m.c_str());
    std::printf("peak memory %ld MB\n", peakMB());

    if (std::system("command -v gdal_contour > /dev/null 2>&1") == 0) {
        const double peer = Peer("gdal_contour -q -i 10 dem.asc peer_lines.shp");
        std::printf("peer gdal_contour -i 10:                        %.2f s; polylines ratio %.2f (goal <= 0.7)\n",
                    peer, polylines / peer);
        if (peerAreas)
            std::printf("peer gdal_contour -p -i 50:                     %.2f s\n",
                        Peer("gdal_contour -q -p -i 50 dem.asc peer_areas.shp"));
        // The level 0.5 lies between the codes 0 and 1.
        std::printf("peer gdal_contour -p -fl 0.5:                   %.2f s\n",
                    Peer("gdal_contour -q -p -fl 0.5 codes.asc peer_holes.shp"));
    } else {
        std::printf("gdal_contour not found: no comparison\n");
    }
    // Leaves the folder before removing it.
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
