// Timings of the terrain analyses on a generated DEM (hills with noise, 10 m
// cells), each with its peer in the same run:
//  - slope and Laplacian of a 2000 x 2000 raster: the two operators in memory
//    against `gdaldem slope` on the same grid as an ASCII grid, and the
//    window file to file (in a process of its own, time and peak memory)
//    against `gdaldem slope` followed by `gdal_translate -of AAIGrid`;
//  - flow routing, catchment and importance on a 1000 x 1000 crop with many
//    pits; peer a scipy solve of (I - M) a = precipitation for steepest-descent
//    routing on the same crop.
// Usage: terrain_bench [work folder]   (default: a folder under /tmp)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/registry.h"
#include "bench/bench_common.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "platform/app.h"
#include "terrain/dem.h"
#include "terrain/topog.h"
#include "terrain/flow.h"
#include "terrain/topog_run.h"

using namespace tv;

namespace {

// Wall time since the given point, in seconds, by the steady clock.
double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// On Linux ru_maxrss is in kilobytes. Integer division by 1024 truncates to whole MB, and the
// figure is the whole process's peak so far, earlier sections included.
long peakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Hills with noise, in metres; rounded to centimetres so that level patches
// and small pits occur.
double Hill(int r, int c) {
    // Cells are 10 m apart. Three sinusoid layers with amplitudes of 120, 40 and 15 m sit on a
    // base of 300 m.
    const double x = c * 10.0, y = r * 10.0;
    double h = 300 + 120 * std::sin(x / 2300) * std::cos(y / 1900) + 40 * std::sin(x / 610 + 1.3) * std::sin(y / 470) +
               15 * std::cos((x + y) / 170);
    // Integer mixing of the row and column gives repeatable noise with no generator state.
    // Unsigned multiplication wraps modulo 2^32, and s % 1000 adds 0 to 2.997 m.
    unsigned s = static_cast<unsigned>(r) * 2654435761u ^ static_cast<unsigned>(c) * 40503u;
    s ^= s >> 13;
    s *= 0x5bd1e995u;
    s ^= s >> 15;
    h += (s % 1000) / 1000.0 * 3.0;
    // Rounds to centimetres; for example, 312.3456 becomes round(31234.56) / 100 = 312.35.
    return std::round(h * 100) / 100;
}

// The extent is ten times the cell counts, so the cells are 10 m. Variable 1 holds the heights.
// Variable 2 is 0 except at five cells on the diagonal at k/6 of each side; for 1,000 x 1,000
// these are rows and columns 166, 333, 500, 666 and 833.
RasterData MakeDemRaster(int nx, int ny) {
    RasterSize s;
    s.pixelx = nx;
    s.pixely = ny;
    s.xfrom = 0;
    s.xto = nx * 10.0;
    s.yfrom = 0;
    s.yto = ny * 10.0;
    RasterData d;
    d.dimension(s);
    d.comment = "generated hills";
    const int v = d.addVariable("dem");
    const int t = d.addVariable("target", "0");
    for (int r = 1; r <= ny; ++r)
        for (int c = 1; c <= nx; ++c) d.setVal(v, r, c, PlainText(Hill(r, c)));
    for (int k = 1; k <= 5; ++k) d.setVal(t, ny * k / 6, nx * k / 6, "1");
    return d;
}

// Writes an ASCII grid whose header matches the generated extent. Rows are written from pixely
// down to 1, so row pixely is written first as the top row. Each value is variable 1's stored text
// followed by a space, and one string is built per row before writing.
void WriteAsciiGrid(const RasterData& d, const std::string& path) {
    std::ofstream f(path);
    f << "ncols " << d.pixelx() << "\nnrows " << d.pixely() << "\nxllcorner 0\nyllcorner 0\ncellsize 10\n";
    std::string line;
    for (int r = d.pixely(); r >= 1; --r) {
        line.clear();
        for (int c = 1; c <= d.pixelx(); ++c) {
            line += d.val(1, r, c);
            line += ' ';
        }
        line += '\n';
        f << line;
    }
}

// Linux's /proc/self/exe gives this program's own path, so it can start itself again in window
// mode.
std::string Self() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// v is taken by value, so sorting leaves the caller's vector alone. For an even count the upper
// middle is chosen, five values give index 2, and an empty vector gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A command's wall time and peak memory, measured by /usr/bin/time in a
// process of its own (a child would count this program's memory).
struct Spent {
    // ok is true only when the command's exit status was 0; peakMB stays 0 when no memory figure
    // could be read.
    double seconds = 0, peakMB = 0;
    bool ok = false;
};
// GNU time's %M writes the peak resident set in kilobytes to the memo file. Each argument is
// single-quoted, and all output is discarded. The wall time measured around system() includes the
// shell and time themselves. The last nonempty memo line wins, and the memo file is overwritten on
// every call.
Spent Timed(const std::vector<std::string>& command) {
    const std::string memo = (std::filesystem::temp_directory_path() / "terrain_bench_time.out").string();
    std::string cmd = "/usr/bin/time -f %M -o " + memo;
    for (const std::string& a : command) cmd += " '" + a + "'";
    cmd += " > /dev/null 2>&1";
    Spent r;
    const auto t = std::chrono::steady_clock::now();
    r.ok = std::system(cmd.c_str()) == 0;
    r.seconds = seconds(t);
    std::ifstream m(memo);
    std::string line;
    double kb = 0;
    while (std::getline(m, line))
        if (!line.empty()) std::sscanf(line.c_str(), "%lf", &kb);
    r.peakMB = kb / 1024;
    return r;
}

// The window run that Timed measures: read the file, slope and Laplacian,
// written over the same file.
int TopogWindowRun(const std::filesystem::path& path) {
    // The working folder becomes the file's folder, and only the file name is passed to the
    // window.
    std::filesystem::current_path(path.parent_path());
    const std::string file = path.filename().string();
    RecordingMessages messages;
    // Messages are recorded instead of shown and printed to stderr at the end. The forms must be
    // registered before show can create the Topog window, and a failed cast exits with 1.
    App& app = App::instance();
    app.setMessageService(&messages);
    RegisterAllForms(app);
    Topog* w = nullptr;
    app.dispatch(nullptr, [&] { w = dynamic_cast<Topog*>(app.show("Topog")); });
    if (!w) return 1;
    // The first dispatch loads the file through Text11 and Command1. The second names the
    // elevation variable, sets Check1 and Check2, and presses Command4. The order matters because
    // the variable can be chosen only after the file is read.
    app.dispatch(w, [&] {
        w->Text11.setText(file);
        w->Command1.press();
    });
    app.dispatch(w, [&] {
        w->Text1.setText("dem");
        w->Check1.setValue(1);
        w->Check2.setValue(1);
        w->Command4.press();
    });
    for (const std::string& m : messages.shown) std::fprintf(stderr, "message: %s\n", m.c_str());
    // The exit code is 0 only when Label11 shows the completion caption, which is what makes
    // Spent.ok meaningful.
    return w->Label11.caption() == "100% 終了" ? 0 : 1;
}

// The flow peer parses the grid, with height rows from the sixth line on; only the routing and the
// solve are timed. For each of the eight neighbours it computes the drop per metre, with diagonals
// 10 x sqrt(2) m apart and off-grid neighbours at infinity. Each cell keeps its steepest positive
// drop. M has a 1 at (receiver, giver), so solving (I - M) a = 100 gives each cell 100 plus the
// water of every cell that drains into it. Cells with no positive drop give to nobody.
const char* kScipyPeer = R"(
import sys, time
import numpy as np
from scipy.sparse import coo_matrix, identity
from scipy.sparse.linalg import spsolve
lines = open(sys.argv[1]).read().split('\n')
nx = int(lines[0].split()[1]); ny = int(lines[1].split()[1])
h = np.array([[float(v) for v in l.split()] for l in lines[5:5 + ny]])
t0 = time.time()
n = nx * ny
idx = np.arange(n).reshape(ny, nx)
best = np.zeros((ny, nx)); to = idx.copy()
for dr in (-1, 0, 1):
    for dc in (-1, 0, 1):
        if dr == 0 and dc == 0: continue
        sh = np.full((ny, nx), np.inf)
        r0, r1 = max(0, -dr), ny - max(0, dr); c0, c1 = max(0, -dc), nx - max(0, dc)
        sh[r0:r1, c0:c1] = h[r0 + dr:r1 + dr, c0 + dc:c1 + dc]
        drop = (h - sh) / (10.0 * np.hypot(dr, dc))
        better = drop > best
        best[better] = drop[better]
        to[better] = (idx + dr * nx + dc)[better]
frm = idx[best > 0]; dst = to[best > 0]
M = coo_matrix((np.ones(len(frm)), (dst, frm)), shape=(n, n)).tocsc()
a = spsolve(identity(n, format='csc') - M, np.full(n, 100.0))
print('%.2f' % (time.time() - t0))
)";

}  // namespace

int main(int argc, char** argv) {
    // This is the child mode that Timed starts through Self().
    if (argc == 3 && std::string(argv[1]) == "--topog-window") return TopogWindowRun(argv[2]);

    // The work folder is the first argument when given; otherwise it is terrain_bench under the
    // system temporary folder.
    const std::filesystem::path dir = argc > 1 ? argv[1] : std::filesystem::temp_directory_path() / "terrain_bench";
    std::filesystem::create_directories(dir);
    const std::string dem = (dir / "dem.csv").string(), asc = (dir / "dem.asc").string();

    std::printf("Slope and Laplacian, 2000 x 2000\n");
    {
        RasterData d = MakeDemRaster(2000, 2000);
        // Removing the target variable leaves only the heights in the file the window reads and in
        // the ASCII grid.
        d.removeVariable(2);
        FileContext ctx;
        bench::must(RasterFileWrite(dem, d, ctx), "RasterFileWrite");
        WriteAsciiGrid(d, asc);

        Dem g;
        DemFromVariable(d, 1, g);
        // Alternating rounds, medians: the machine may be shared.
        std::vector<double> ours, peer;
        std::size_t cells = 0;
        // Five rounds, each timing ours and then the peer.
        for (int i = 0; i < 5; ++i) {
            auto t = std::chrono::steady_clock::now();
            {
                // The time is taken inside the block, before both grids are destroyed, so freeing
                // them is not counted; cells totals the two outputs.
                const OperatorGrid a = Inclination(g);
                const OperatorGrid b = Laplacian(g);
                ours.push_back(seconds(t));
                cells = a.size() + b.size();
            }
            // The peer starts a process and parses the ASCII file, while ours works from the DEM
            // already in memory.
            peer.push_back(Timed({"gdaldem", "slope", asc, (dir / "slope.tif").string()}).seconds);
        }
        const double o = Median(ours), p = Median(peer);
        std::printf(
            "  operators in memory   %6.2f s   (%zu cells, median of %zu); peer gdaldem slope %6.2f s; ratio %.2f"
            " (goal <= 0.2)\n",
            o, cells, ours.size(), p, o / p);
    }
    {
        // The window in a process of its own, file to file, so that its peak
        // memory is the run's; the peer pair likewise, alternating, medians.
        std::vector<double> ours, oursMB, peer, peerMB;
        for (int i = 0; i < 3; ++i) {
            // The window writes over run.csv, so each round starts from a fresh copy of the DEM
            // file.
            std::filesystem::copy_file(dem, (dir / "run.csv"), std::filesystem::copy_options::overwrite_existing);
            const Spent w = Timed({Self(), "--topog-window", (dir / "run.csv").string()});
            const Spent s1 = Timed({"gdaldem", "slope", asc, (dir / "slope.tif").string()});
            const Spent s2 =
                Timed({"gdal_translate", "-of", "AAIGrid", (dir / "slope.tif").string(), (dir / "slope.asc").string()});
            if (!w.ok) std::printf("  the window run failed\n");
            ours.push_back(w.seconds);
            oursMB.push_back(w.peakMB);
            peer.push_back(s1.seconds + s2.seconds);
            // The two peer steps run one after the other, so their peak is the larger of the two,
            // while their times add.
            peerMB.push_back(std::max(s1.peakMB, s2.peakMB));
        }
        const double o = Median(ours), om = Median(oursMB), p = Median(peer), pm = Median(peerMB);
        std::printf(
            "  window, file to file  %6.2f s %6.0f MB; peer gdaldem slope + gdal_translate %6.2f s %6.0f MB;"
            " ratio %.2f (goal <= 0.7), memory %.2f (goal <= 2)\n",
            o, om, p, pm, o / p, om / pm);
    }

    std::printf("Flow routing, catchment and importance, 1000 x 1000\n");
    {
        RasterData d = MakeDemRaster(1000, 1000);
        WriteAsciiGrid(d, asc);
        Dem g;
        DemFromVariable(d, 1, g);
        auto t = std::chrono::steady_clock::now();
        FlowRouting fr;
        FlowStatus st = RouteFlow(g, StillAreaLimit(1000, 1000, 10), fr);
        const double route = seconds(t);
        // The status message is printed only when routing failed.
        std::printf("  routing               %6.2f s   %s areas %d, moves %zu\n", route,
                    st.ok ? "" : st.message.c_str(), fr.areas, fr.moves.size());
        t = std::chrono::steady_clock::now();
        Catchment w;
        // Catchment needs the routing, and importance needs both, so the three must run in this
        // order on the same fr.
        st = AccumulateWater(g, fr, CatchmentSettings{}, w);
        const double acc = seconds(t);
        std::printf("  catchment             %6.2f s   %s\n", acc, st.message.c_str());
        std::vector<double> targets;
        // The targets come from variable 2, with 0 as the default.
        GridFromVariable(d, 2, 0.0, targets);
        t = std::chrono::steady_clock::now();
        Importance imp;
        st = ImportanceOfCells(g, fr, w, targets, imp);
        const double im = seconds(t);
        std::printf("  importance            %6.2f s   %s\n", im, st.message.c_str());

        t = std::chrono::steady_clock::now();
        TopogSettings s;
        s.elevation = "dem";
        s.catchment = s.stillWater = s.importance = true;
        s.target = "target";
        RasterData out;
        // TopogRun does all three on the same raster in one call, including its own steps beyond
        // the three timed above, for comparison with their sum.
        TopogResult r = TopogRun(d, s, out);
        const double whole = seconds(t);
        std::printf("  the three in one run  %6.2f s   %s\n", whole, r.message.c_str());

        const std::string py = (dir / "peer.py").string();
        std::ofstream(py) << kScipyPeer;
        std::string cmd = "/usr/bin/python3 " + py + " " + asc;
        FILE* p = popen(cmd.c_str(), "r");
        char buf[64] = {};
        double peer = -1;
        // The peer prints one line, its time; it stays at -1 when Python or scipy cannot run, and
        // then the ratio prints as 0.
        if (p && std::fgets(buf, sizeof buf, p)) peer = std::atof(buf);
        if (p) pclose(p);
        const double ours = route + acc + im;
        std::printf("  peer scipy spsolve    %6.2f s\n", peer);
        std::printf("  routing + catchment + importance %6.2f s; peer %6.2f s; ratio %.2f (goal <= 1)\n", ours, peer,
                    peer > 0 ? ours / peer : 0.0);
    }
    // Level ground and sea: one wide still-water area with many outlets.
    std::printf("Flow routing and catchment on level ground, 1000 x 1000\n");
    // With coast 0 every cell is at height 0. With coast 1, columns 1 to 300 stay at 0 as sea, and
    // beyond them hills rise 0.05 m per column. These are quantised to quarter metres and floored
    // at 0.5, so land never reaches sea level. The mixing term adds 0 to 1.2 m.
    for (int coast = 0; coast <= 1; ++coast) {
        Dem g;
        g.nx = g.ny = 1000;
        g.dx = g.dy = 10;
        g.h.resize(1000000);
        for (int c = 1; c <= 1000; ++c)
            for (int r = 1; r <= 1000; ++r) {
                double h = 0;
                if (coast && c > 300) {
                    const double hills = (c - 300) * 0.05 + 8 * std::sin(r / 37.0) * std::cos(c / 53.0) +
                                         static_cast<double>((r * 7919 + c * 104729) % 13) * 0.1;
                    h = std::max(0.5, std::round(hills * 4) / 4);
                }
                g.h[g.idx(r, c)] = h;
            }
        auto t = std::chrono::steady_clock::now();
        FlowRouting fr;
        FlowStatus st = RouteFlow(g, StillAreaLimit(1000, 1000, 10), fr);
        const double route = seconds(t);
        t = std::chrono::steady_clock::now();
        // The order is built once from the routing and counted in the catchment time. Both
        // following steps take it in place of fr, and each runs only if the step before it
        // succeeded.
        const FlowOrder order(fr);
        Catchment w;
        if (st.ok) st = AccumulateWater(g, order, CatchmentSettings{}, w);
        const double acc = seconds(t);
        // Importance for a target every 100 cells each way.
        std::vector<double> targets(g.size(), 0.0);
        // Targets are at rows and columns 100, 200, ..., 900: 9 x 9 = 81 cells.
        for (int c = 100; c < 1000; c += 100)
            for (int r = 100; r < 1000; r += 100) targets[g.idx(r, c)] = 1;
        t = std::chrono::steady_clock::now();
        Importance imp;
        if (st.ok) st = ImportanceOfCells(g, order, w, targets, imp);
        const double im = seconds(t);
        std::printf(
            "  %-22s routing %6.2f s, catchment %6.2f s, importance %6.2f s, moves %zu + %zu %s (target: each <= 5 s)\n",
            coast ? "30 % sea at 0, hills" : "all level", route, acc, im, fr.moves.size(), fr.areaMoves.size(),
            st.message.c_str());
    }
    // The whole process's peak, after every section.
    std::printf("peak memory %ld MB\n", peakMB());
    return 0;
}
