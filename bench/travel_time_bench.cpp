// Timings of the travel-time window on generated data: a 1000 x 1000 speed
// raster with 10 % impassable cells; the arrival times of one receiver alone,
// and 100 point receivers against 1,000 polygon counterparts of 50 nodes,
// file to file through the window. Beside them, where installed, scipy's
// sparse.csgraph.dijkstra from one source on the same 8-neighbour graph.
//
// Usage: travel_time_bench [side] [receivers] [counterparts] (defaults 1000,
// 100, 1000). Runs in a fresh folder under the system's temporary folder,
// removed at the end.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/registry.h"
#include "bench/bench_common.h"
#include "core/numform.h"
#include "platform/app.h"
#include "surfaces/medium_distance.h"
#include "surfaces/travel_time.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::peakMB;
using bench::seconds;

}  // namespace

int main(int argc, char** argv) {
    // Line buffering makes each result line appear at once and keeps these lines in order with the
    // python peer's output, which goes to the same stream.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Each argument is clamped: the side to at least 8 cells, the counts to at least 1. A
    // non-numeric argument reads as 0 and so takes the clamp, not the default.
    const int side = argc > 1 ? std::max(8, std::atoi(argv[1])) : 1000;
    const int nr = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const int nc = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1000;
    const double cell = 10, extent = side * cell;
    // The process id in the folder name keeps simultaneous runs apart; the folder becomes the
    // current one, so every file below is named relatively.
    const fs::path dir = fs::temp_directory_path() / ("tovelari_travel_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    // A fixed seed gives the same raster, receivers and polygons on every run, so timings can be
    // compared.
    std::mt19937 rng(20261214);
    std::uniform_real_distribution<double> speed(0.5, 5), at(0, extent), unit(0, 1);
    std::bernoulli_distribution wall(0.1);

    SpeedGrid g;
    g.pixelx = g.pixely = side;
    g.dx = g.dy = cell;
    g.speed.resize(static_cast<std::size_t>(side) * side);
    // About one cell in ten gets speed 0; the rest draw a speed from 0.5 to 5. A speed is drawn
    // only for passable cells, so the walls shape the sequence of draws.
    for (double& s : g.speed) s = wall(rng) ? 0 : speed(rng);
    {
        std::ofstream r("speed.csv", std::ios::binary), peer("speed.txt", std::ios::binary);
        r << "raster\r\nspeed\r\nvariables,1\r\nx," << side << ",0," << PlainText(extent) << "\r\ny," << side << ",0,"
          << PlainText(extent) << "\r\nv\r\n";
        std::string line;
        // Rows run from the highest index down, so the file's first data line holds the last row
        // of the storage order; within a row, columns increase.
        for (int row = side; row >= 1; --row) {
            line.clear();
            for (int c = 1; c <= side; ++c) {
                if (c > 1) line.push_back(',');
                line += PlainText(g.speed[static_cast<std::size_t>(row - 1) * side + c - 1]);
            }
            r << line << "\r\n";
        }
        // The peer file holds the same speeds, one per line in storage order, which np.loadtxt
        // reads back as a flat array.
        for (double s : g.speed) peer << PlainText(s) << "\n";
    }
    // The centre cell, 500,500 at side 1000. It is made passable only after the files are written;
    // the python peer sets the same cell to 1 in its own copy.
    const int source = (side / 2) * side + side / 2;
    g.speed[static_cast<std::size_t>(source)] = 1;
    std::vector<double> t;
    long long reached = 0;
    auto start = Clock::now();
    ArrivalTimes(g, {source}, t, reached);
    std::printf("%d x %d speed cells, 10 %% impassable: arrival times of one receiver %.2f s (%lld cells reached)\n",
                side, side, seconds(start), reached);

    {
        std::ofstream v("receivers.csv", std::ios::binary);
        v << "vector\r\nreceivers\r\nid,type$,name$,NodeNum,x1,y1\r\n";
        for (int j = 1; j <= nr; ++j)
            v << j << ",point,R" << j << ",1," << PlainText(at(rng)) << "," << PlainText(at(rng)) << "\r\n";
        std::ofstream c("counterparts.csv", std::ios::binary);
        c << "vector\r\ncounterparts\r\nid,type$,name$,NodeNum";
        for (int k = 1; k <= 50; ++k) c << ",x" << k << ",y" << k;
        c << "\r\n";
        for (int i = 1; i <= nc; ++i) {
            // Each polygon's centre lies anywhere in the extent, with a base radius from 50 to
            // 500. Each node's radius is 70 % to 100 % of the base, e.g. base 100 with a draw of
            // 0.5 gives 85.
            double cx = at(rng), cy = at(rng), radius = 50 + 450 * unit(rng);
            c << i << ",polygon,C" << i << ",50";
            for (int k = 0; k < 50; ++k) {
                double a = 6.283185307179586 * k / 50, rr = radius * (0.7 + 0.3 * unit(rng));
                c << "," << PlainText(cx + rr * std::cos(a)) << "," << PlainText(cy + rr * std::sin(a));
            }
            c << "\r\n";
        }
    }
    RecordingMessages messages;
    App& app = App::instance();
    app.setMessageService(&messages);
    RegisterAllForms(app);
    MediumDistance* w = nullptr;
    // The window is created inside dispatch. A failed show, or a window of another type, leaves w
    // null, and the run ends with status 1 before anything is timed.
    app.dispatch(nullptr, [&] { w = dynamic_cast<MediumDistance*>(app.show("MediumDistance")); });
    if (!w) return 1;
    start = Clock::now();
    app.dispatch(w, [&] {
        w->Text7.setText("counterparts.csv");
        w->Text11.setText("receivers.csv");
        w->Text3.setText("speed.csv");
        w->Command1.press();
    });
    // The read time covers only the first press; the total printed below runs from the same start,
    // so it includes the read.
    double read = seconds(start);
    app.dispatch(w, [&] {
        w->Text1.setText("v");
        w->Text2.setText("list.csv");
        w->Command4.press();
    });
    std::printf("%d point receivers against %d polygons of 50 nodes, file to file: %.2f s (read %.2f s)\n", nr, nc,
                seconds(start), read);
    // A caption other than the finished one is reported on stderr but does not change the exit
    // status.
    if (w->Label11.caption() != "100% 終了")
        std::fprintf(stderr, "run ended with \"%s\"\n", w->Label11.caption().c_str());
    for (const std::string& m : messages.shown) std::printf("message: %s\n", m.c_str());
    std::printf("peak memory %ld MB\n", peakMB());

    const char* python = "/usr/bin/python3";
    // The import check runs with all its output discarded; only a zero exit status leads to
    // writing and running the peer.
    if (std::system((std::string(python) + " -c 'import scipy.sparse.csgraph' > /dev/null 2>&1").c_str()) == 0) {
        std::ofstream py("peer.py");
        // The peer builds the same 8-neighbour graph and drops any edge touching a speed-0 cell.
        // An edge costs its length over the mean of its two speeds, e.g. a diagonal of 10 m cells
        // (14.14 m) between speeds 1 and 3 costs 7.07.
        py << "import sys, time, numpy as np\n"
              "from scipy.sparse import coo_matrix\n"
              "from scipy.sparse.csgraph import dijkstra\n"
              "n = int(sys.argv[1]); d = float(sys.argv[2]); src = int(sys.argv[3])\n"
              "s = np.loadtxt('speed.txt'); s[src] = 1\n"
              "t = time.perf_counter()\n"
              "r, c = np.divmod(np.arange(n * n), n)\n"
              "rows, cols, w = [], [], []\n"
              "for dr in (-1, 0, 1):\n"
              "  for dc in (-1, 0, 1):\n"
              "    if dr == 0 and dc == 0: continue\n"
              "    nr_, nc_ = r + dr, c + dc\n"
              "    ok = (nr_ >= 0) & (nr_ < n) & (nc_ >= 0) & (nc_ < n)\n"
              "    a = np.nonzero(ok)[0]; b = nr_[ok] * n + nc_[ok]\n"
              "    ok2 = (s[a] > 0) & (s[b] > 0); a, b = a[ok2], b[ok2]\n"
              "    rows.append(a); cols.append(b); w.append(np.hypot(dc * d, dr * d) / ((s[a] + s[b]) / 2))\n"
              "m = coo_matrix((np.concatenate(w), (np.concatenate(rows), np.concatenate(cols))), shape=(n * n, n * n)).tocsr()\n"
              "print('peer scipy graph build: %.2f s' % (time.perf_counter() - t))\n"
              "t = time.perf_counter(); dijkstra(m, indices=src)\n"
              "print('peer scipy dijkstra one source: %.2f s' % (time.perf_counter() - t))\n";
        py.close();
        // Flushing before system keeps the lines printed so far ahead of the child's output.
        std::fflush(stdout);
        std::system((std::string(python) + " peer.py " + std::to_string(side) + " " + PlainText(cell) + " " +
                     std::to_string(source))
                        .c_str());
    } else {
        std::printf("scipy not found: no comparison\n");
    }
    // The current folder moves out of the run folder before that folder is removed.
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
