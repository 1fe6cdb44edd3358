// Timings of the point-to-raster window on generated data: 100,000 points
// over 10 km x 10 km written into a 1000 x 1000 raster, file to file through
// the window with the nearest fill and with minimum curvature, and the fills
// alone on the data sets. Beside them, where installed, the peers on the same
// points and grid: gdal_grid -a nearest, scipy's cKDTree query of the cell
// centres and scipy's griddata (cubic).
//
// Usage: point_fill_bench [points] [cells per side] (defaults 100000, 1000).
// Runs in a fresh folder under the system's temporary folder, removed at the
// end.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/registry.h"
#include "bench/bench_common.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "surfaces/min_curvature.h"
#include "surfaces/point_fill.h"
#include "surfaces/point_to_raster.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::peakMB;
using bench::seconds;

// Side of the square area in metres; points, grid extent and both peers use 0..kSide.
const double kSide = 10000;

// A gently rolling surface with noise, sampled at random points.
double Surface(double x, double y) { return 100 + 30 * std::sin(x / 1500) * std::cos(y / 2100) + x / 400; }

// Writes each point twice from the same PlainText strings, once in the vector layout the window
// reads and once as x,y,h for the peers, so both sides see identical numbers; then an all-zero
// raster of cells × cells over the same square.
void WriteInputs(int n, int cells, std::mt19937& rng) {
    std::uniform_real_distribution<double> at(0, kSide), noise(-1, 1);
    std::ofstream v("pts.csv", std::ios::binary), t("pts_peer.csv", std::ios::binary);
    v << "vector\r\nbench points\r\nh,type$,name$,NodeNum,x1,y1\r\n";
    t << "x,y,h\n";
    for (int i = 1; i <= n; ++i) {
        double x = at(rng), y = at(rng), h = Surface(x, y) + noise(rng);
        std::string hx = PlainText(h), xs = PlainText(x), ys = PlainText(y);
        v << hx << ",point,p" << i << ",1," << xs << "," << ys << "\r\n";
        t << xs << "," << ys << "," << hx << "\n";
    }
    std::ofstream r("grid.csv", std::ios::binary);
    r << "raster\r\nbench grid\r\nvariables,1\r\nx," << cells << ",0," << PlainText(kSide) << "\r\ny," << cells << ",0,"
      << PlainText(kSide) << "\r\nbase\r\n";
    std::string row;
    // One row of zeros is built once and written cells times; 1000 cells give 1000 zeros and 999
    // commas, 1,999 characters before the CRLF.
    for (int c = 0; c < cells; ++c) row += c == 0 ? "0" : ",0";
    row += "\r\n";
    for (int y = 0; y < cells; ++y) r << row;
}

// One run of the window, file to file: read, pick "h", run.
double WindowRun(PointToRaster* w, FillKind kind, const std::string& out) {
    App& app = App::instance();
    // The output is reset to the zero grid before timing, so each run starts from the same empty
    // raster.
    fs::copy_file("grid.csv", out, fs::copy_options::overwrite_existing);
    auto start = Clock::now();
    // The clock spans both dispatches: the first names the files and presses Command1, the second
    // takes list entry 0, presses Command2, sets the fill option and presses Command4.
    app.dispatch(w, [&] {
        w->Text7.setText("pts.csv");
        w->Text11.setText(out);
        w->Command1.press();
    });
    app.dispatch(w, [&] {
        w->List1.setListIndex(0);
        w->Command2.press();
        (kind == FillKind::Nearest ? w->Option2 : w->Option3).setValue(true);
        w->Command4.press();
    });
    double s = seconds(start);
    // Any final caption other than the finished one is reported, but the time is still returned.
    if (w->Label11.caption() != "100 % 終了")
        std::fprintf(stderr, "run ended with \"%s\"\n", w->Label11.caption().c_str());
    return s;
}

// Wall seconds of a command, or -1 when it exits nonzero, which is then printed as -1.00 s.
double Peer(const std::string& command) {
    auto start = Clock::now();
    int rc = std::system(command.c_str());
    double s = seconds(start);
    return rc == 0 ? s : -1;
}

// Runs the probe with all output discarded; exit status 0 means the tool is present.
bool Have(const std::string& probe) { return std::system((probe + " > /dev/null 2>&1").c_str()) == 0; }

}  // namespace

int main(int argc, char** argv) {
    // Line buffering keeps these lines in order with the output of child processes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A nonnumeric argument makes atoi return 0, which is raised to the floor of 1 point or 4
    // cells.
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int cells = argc > 2 ? std::max(4, std::atoi(argv[2])) : 1000;
    const fs::path dir = fs::temp_directory_path() / ("tovelari_point_fill_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    // Fixed seed, so every run writes the same points.
    std::mt19937 rng(20261214);
    WriteInputs(n, cells, rng);
    std::printf("%d points over %.0f m x %.0f m into %d x %d cells\n", n, kSide, kSide, cells, cells);

    RecordingMessages messages;
    App& app = App::instance();
    app.setMessageService(&messages);
    RegisterAllForms(app);
    PointToRaster* w = nullptr;
    app.dispatch(nullptr, [&] { w = dynamic_cast<PointToRaster*>(app.show("PointToRaster")); });
    if (!w) return 1;

    std::printf("window, nearest fill, file to file:      %.2f s\n",
                WindowRun(w, FillKind::Nearest, "out_nearest.csv"));

    // The fills alone, on data sets read once.
    VectorSize vs;
    bench::must(VectorFileSize("pts.csv", vs, Feedback()), "VectorFileSize");
    VectorData points;
    FileContext ctx;
    bench::must(VectorFileRead("pts.csv", points, vs, ctx), "VectorFileRead");
    RasterSize rs;
    bench::must(RasterFileSize("grid.csv", rs, ctx), "RasterFileSize");
    RasterData grid;
    bench::must(RasterFileRead("grid.csv", grid, ctx), "RasterFileRead");
    // The grid from grid.csv holds only base, so the h added to each copy below is variable 2.
    PointFillSettings s;
    s.names = {"h"};
    s.firstNew = 2;
    {
        // Each fill gets its own copy of the zero grid with h added, so the second fill does not
        // start from the first one's values.
        RasterData r = grid;
        r.addVariable("h");
        auto start = Clock::now();
        std::string m = NearestPoint(points, r, s, {});
        std::printf("nearest fill alone (k-d tree):          %.2f s %s\n", seconds(start), m.c_str());
    }
    std::vector<CurvatureTrace> traces;
    {
        RasterData r = grid;
        r.addVariable("h");
        auto start = Clock::now();
        std::string m = InterPol(points, r, s, CurvatureSettings{}, {}, &traces);
        std::printf("minimum curvature alone:                %.2f s %s\n", seconds(start), m.c_str());
        // One line per level of each trace InterPol filled, with grid size, pass count and whether
        // the passes were capped.
        for (const auto& t : traces)
            for (const auto& l : t.levels)
                std::printf("  level %4d x %-4d %6d passes%s\n", l.nx, l.ny, l.passes, l.capped ? " (capped)" : "");
    }
    std::printf("window, minimum curvature, file to file: %.2f s\n", WindowRun(w, FillKind::Curvature, "out_curv.csv"));
    for (const std::string& m : messages.shown) std::printf("message: %s\n", m.c_str());
    std::printf("peak memory %ld MB\n", peakMB());

    const std::string side = PlainText(kSide), size = std::to_string(cells);
    if (Have("gdal_grid --version")) {
        std::ofstream vrt("pts_peer.vrt");
        // The virtual layer lets gdal_grid read pts_peer.csv as points, with x and y from their
        // columns and z from h.
        vrt << "<OGRVRTDataSource><OGRVRTLayer name=\"pts_peer\"><SrcDataSource>pts_peer.csv</SrcDataSource>"
               "<GeometryType>wkbPoint</GeometryType>"
               "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"h\"/>"
               "</OGRVRTLayer></OGRVRTDataSource>\n";
        vrt.close();
        // Extent 0..kSide both ways and cells × cells output, matching the grid given to the
        // window.
        double t = Peer("gdal_grid -q -a nearest -txe 0 " + side + " -tye 0 " + side + " -outsize " + size + " " +
                        size + " -l pts_peer pts_peer.vrt peer.tif");
        std::printf("peer gdal_grid -a nearest:              %.2f s\n", t);
    } else {
        std::printf("gdal_grid not found: no comparison\n");
    }
    const char* python = "/usr/bin/python3";
    if (Have(std::string(python) + " -c 'import scipy.spatial, scipy.interpolate'")) {
        std::ofstream py("peer.py");
        // Cell centres are (k + 0.5) × side / n, the centres of the same grid; tree build with
        // query and cubic griddata are each timed inside python, leaving out loading.
        py << "import sys, time, numpy as np\n"
              "from scipy.spatial import cKDTree\n"
              "from scipy.interpolate import griddata\n"
              "d = np.loadtxt('pts_peer.csv', delimiter=',', skiprows=1)\n"
              "n = int(sys.argv[1]); side = float(sys.argv[2])\n"
              "c = (np.arange(n) + 0.5) * side / n\n"
              "gx, gy = np.meshgrid(c, c)\n"
              "q = np.column_stack([gx.ravel(), gy.ravel()])\n"
              "t = time.perf_counter(); tree = cKDTree(d[:, :2]); tree.query(q)\n"
              "print('peer scipy cKDTree build and query:     %.2f s' % (time.perf_counter() - t))\n"
              "t = time.perf_counter(); griddata(d[:, :2], d[:, 2], q, method='cubic')\n"
              "print('peer scipy griddata cubic:              %.2f s' % (time.perf_counter() - t))\n";
        py.close();
        // Flushed so the lines already printed come before the child's.
        std::fflush(stdout);
        std::system((std::string(python) + " peer.py " + size + " " + side).c_str());
    } else {
        std::printf("scipy not found: no comparison\n");
    }
    // The folder is left before remove_all deletes it with all inputs and outputs.
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
