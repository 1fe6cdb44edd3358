// Numeric raster rows: one variable of a 2000 x 2000 raster read as doubles
// and written back as number texts, beside the time of reading the file.
//
// Generates an elevation raster (values with three decimals, one cell in 97
// missing) in a temporary folder and prints the least processor time of seven
// runs of each step:
//   file read:    RasterFileRead of the file (the reader alone)
//   read button:  filecomma, RasterFileSize and RasterFileRead
//   grid read:    ReadRasterGrid of the variable
//   row read:     ReadRasterRow row after row into one buffer
//   grid write:   WriteRasterGrid of the grid into a new variable
//   file write:   RasterFileWrite of the variable
// The grid read is meant to take no longer than the file read.
//
//   raster_grid_bench [pixels]   side of the grid (default 2000)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/numform.h"
#include "core/raster_data.h"
#include "core/raster_file.h"
#include "core/raster_grid.h"
#include "core/vector_file.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRuns = 7;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The least processor time of `runs` runs: on a machine shared with other
// work the wall clock says more about the others than about the code.
double Best(int runs, const std::function<void()>& fn) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double t = CpuSeconds();
        fn();
        best = std::min(best, CpuSeconds() - t);
    }
    return best;
}

tv::RasterData MakeElevation(int n) {
    tv::RasterData d;
    d.dimension({1, n, 0, n * 10.0, n, 0, n * 10.0});
    d.comment = "bench elevation";
    d.setValname(1, "標高");
    unsigned long long s = 88172645463325252ull;
    std::string t;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            if ((r + c) % 97 == 0) {
                d.setVal(1, r, c, "null");
                continue;
            }
            const double h = 500 + 300 * std::sin(r * 0.003) * std::cos(c * 0.002) +
                             static_cast<double>(s >> 11) / 9007199254740992.0;
            t.clear();
            tv::AppendNumberText(t, std::round(h * 1000) / 1000);
            d.setVal(1, r, c, t);
        }
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    const fs::path old = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("tovelari_grid_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);

    tv::FileContext ctx;
    int erf = 0;
    {
        tv::RasterData d = MakeElevation(n);
        erf = tv::RasterFileWrite("elevation.csv", d, ctx) ? 0 : 1;
        erf = tv::filecomma("elevation.csv", "trimmed.csv") ? 0 : 1;
    }
    if (erf) return 1;
    const double mb = static_cast<double>(fs::file_size("elevation.csv")) / (1024.0 * 1024.0);

    tv::RasterData d;
    const double fileRead = Best(kRuns, [&] {
        tv::RasterData r;
        erf = tv::RasterFileRead("trimmed.csv", r, ctx) ? 0 : 1;
    });
    const double readButton = Best(kRuns, [&] {
        tv::RasterSize s;
        erf = tv::filecomma("elevation.csv", "temp1.tmp") ? 0 : 1;
        erf = tv::RasterFileSize("temp1.tmp", s, ctx) ? 0 : 1;
        d = tv::RasterData();
        erf = tv::RasterFileRead("temp1.tmp", d, ctx) ? 0 : 1;
    });
    if (erf) return 1;

    tv::RasterGrid g;
    tv::CellFault fault;
    const double gridRead = Best(kRuns, [&] { g = tv::ReadRasterGrid(d, 1, &fault); });
    std::vector<double> row(static_cast<std::size_t>(d.pixelx()));
    double sum = 0;
    const double rowRead = Best(kRuns, [&] {
        for (int r = 1; r <= d.pixely(); ++r) {
            tv::ReadRasterRow(d, 1, r, row);
            sum += row[0];
        }
    });
    const int out = d.addVariable("copy");
    const double gridWrite = Best(kRuns, [&] { tv::WriteRasterGrid(d, out, g); });
    d.removeVariable(out);
    const double fileWrite = Best(kRuns, [&] { erf = tv::RasterFileWrite("written.csv", d, ctx) ? 0 : 1; });

    const double cells = static_cast<double>(n) * n;
    std::printf("raster %d x %d, one variable, %.1f MB%s\n", n, n, mb, fault ? " (fault!)" : "");
    auto line = [&](const char* what, double s) {
        std::printf("  %-13s %8.3f s  %6.1f ns/cell  %7.1f MB/s\n", what, s, s / cells * 1e9, mb / s);
    };
    line("file read", fileRead);
    line("read button", readButton);
    line("grid read", gridRead);
    line("row read", rowRead);
    line("grid write", gridWrite);
    line("file write", fileWrite);
    std::printf("  grid read / file read: %.2f\n", gridRead / fileRead);

    fs::current_path(old);
    fs::remove_all(dir);
    return sum == 12345.678 ? 2 : 0;
}
