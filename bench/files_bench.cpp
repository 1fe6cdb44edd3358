// Throughput and peak memory of the vector and raster file routines.
//
// Generates three files in a temporary folder: 1,000,000 points, 100,000
// polygons of 50 nodes and a raster of 3 variables on 2000 x 2000 cells, and
// for each prints
//   write:        VectorFileWrite / RasterFileWrite of the data set
//   check + read: filecomma to the work file, the checker and the reader
//                 (what a read button does), figure checks skipped
//   + fig. checks: the same with Check100 cleared (repeated names, crossings)
// with MB/s of the file's size over the step's processor time (one core; the
// wall-clock figure beside it also counts waiting on a busy machine) and the
// peak resident memory of the step as a multiple of the file's size. Each step
// runs in a child process of its own so that its peak memory is its own.
//
//   files_bench [scale]     scale < 1 makes smaller files (0.1: a tenth)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/bench_common.h"
#include "core/numform.h"
#include "core/raster_data.h"
#include "core/raster_file.h"
#include "core/vector_data.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/textfile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Figures {
    double seconds = 0;      // the step's time (wall clock)
    double cpu = 0;          // the step's processor time (user + system)
    double peakMB = 0;       // peak resident memory of the child
    double baseMB = 0;       // resident memory before the step
    double fileMB = 0;       // size of the file written or read
    double detail[3] = {0};  // filecomma, check, read seconds
};

double PeakRssMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double CurrentRssMB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double FileMB(const std::string& path) {
    std::error_code ec;
    return static_cast<double>(fs::file_size(path, ec)) / (1024.0 * 1024.0);
}

// Runs fn in a child process and brings back its figures.
Figures InChild(const std::function<Figures()>& fn) {
    int p[2];
    if (pipe(p) != 0) std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        Figures f = fn();
        f.peakMB = PeakRssMB();
        if (write(p[1], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) _exit(2);
        _exit(0);
    }
    close(p[1]);
    Figures f;
    if (read(p[0], &f, sizeof f) != static_cast<ssize_t>(sizeof f)) {
        std::fprintf(stderr, "child failed\n");
        std::exit(1);
    }
    close(p[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    return f;
}

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A small deterministic generator (the bench needs no statistics).
struct Gen {
    unsigned long long s = 88172645463325252ull;
    double next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    }
};

double Mm(double v) { return std::round(v * 1000) / 1000; }

tv::VectorData MakePoints(int n) {
    tv::VectorData d;
    d.comment = "bench points";
    d.setHeader(tv::VectorData::StandardHeader({"id", "kind$", "h"}, 5), 3);
    static const char* kinds[] = {"forest", "grass", "water", "urban"};
    Gen g;
    for (int i = 1; i <= n; ++i) {
        const std::string name = "P" + std::to_string(i);
        const int j = d.addFigure("point", name);
        d.setVal(j, 1, tv::NumberText(i));
        d.setVal(j, 2, kinds[i % 4]);
        d.setVal(j, 3, i % 10 == 0 ? "null" : tv::NumberText(Mm(g.next() * 100)));
        d.addPart("");
        d.addNode(Mm(-50000 + g.next() * 100000), Mm(-50000 + g.next() * 100000));
    }
    return d;
}

tv::VectorData MakePolygons(int n, int nodes) {
    tv::VectorData d;
    d.comment = "bench polygons";
    d.setHeader(tv::VectorData::StandardHeader({"id", "area"}, 3 + 2 * nodes), 2);
    Gen g;
    for (int i = 1; i <= n; ++i) {
        const int j = d.addFigure("polygon", "Q" + std::to_string(i));
        d.setVal(j, 1, tv::NumberText(i));
        d.setVal(j, 2, tv::NumberText(Mm(g.next() * 1e4)));
        d.addPart("out");
        const double cx = -50000 + g.next() * 100000, cy = -50000 + g.next() * 100000;
        for (int k = 0; k < nodes; ++k) {
            const double a = 6.28318530717958 * k / nodes, r = 50 + 10 * g.next();
            d.addNode(Mm(cx + r * std::cos(a)), Mm(cy + r * std::sin(a)));
        }
    }
    return d;
}

tv::RasterData MakeRaster(int px, int py) {
    tv::RasterData d;
    d.dimension({3, px, 0, px * 10.0, py, 0, py * 10.0});
    d.comment = "bench raster";
    d.setValname(1, "red");
    d.setValname(2, "green");
    d.setValname(3, "blue");
    Gen g;
    for (int v = 1; v <= 3; ++v)
        for (int r = 1; r <= py; ++r)
            for (int c = 1; c <= px; ++c)
                d.setVal(v, r, c, (r + c) % 97 == 0 ? "null" : std::to_string(static_cast<int>(g.next() * 256)));
    return d;
}

Figures WriteVector(const std::function<tv::VectorData()>& make, const std::string& path) {
    tv::VectorData d = make();
    Figures f;
    f.baseMB = CurrentRssMB();
    tv::FileContext ctx;
    const double c0 = CpuSeconds();
    auto t = Clock::now();
    bench::must(tv::VectorFileWrite(path, d, ctx), "VectorFileWrite");
    f.seconds = Since(t);
    f.cpu = CpuSeconds() - c0;
    f.fileMB = FileMB(path);
    return f;
}

Figures ReadVector(const std::string& path, bool checks) {
    Figures f;
    f.baseMB = CurrentRssMB();
    f.fileMB = FileMB(path);
    const double c0 = CpuSeconds();
    auto t0 = Clock::now();
    bench::must(tv::filecomma(path, "temp1.tmp"), "filecomma");
    auto t1 = Clock::now();
    tv::VectorSize s;
    bench::must(tv::VectorFileSize("temp1.tmp", s, tv::Feedback()), "VectorFileSize");
    auto t2 = Clock::now();
    tv::VectorData d;
    tv::FileContext ctx;
    ctx.skipChecks = [checks] { return !checks; };
    bench::must(tv::VectorFileRead("temp1.tmp", d, s, ctx), "VectorFileRead");
    auto t3 = Clock::now();
    f.seconds = std::chrono::duration<double>(t3 - t0).count();
    f.cpu = CpuSeconds() - c0;
    f.detail[0] = std::chrono::duration<double>(t1 - t0).count();
    f.detail[1] = std::chrono::duration<double>(t2 - t1).count();
    f.detail[2] = std::chrono::duration<double>(t3 - t2).count();
    if (d.objn() != s.objn) std::fprintf(stderr, "read failed\n");
    tv::RemoveFile("temp1.tmp");
    return f;
}

Figures WriteRaster(int px, int py, const std::string& path) {
    tv::RasterData d = MakeRaster(px, py);
    Figures f;
    f.baseMB = CurrentRssMB();
    tv::FileContext ctx;
    const double c0 = CpuSeconds();
    auto t = Clock::now();
    bench::must(tv::RasterFileWrite(path, d, ctx), "RasterFileWrite");
    f.seconds = Since(t);
    f.cpu = CpuSeconds() - c0;
    f.fileMB = FileMB(path);
    return f;
}

Figures ReadRaster(const std::string& path) {
    Figures f;
    f.baseMB = CurrentRssMB();
    f.fileMB = FileMB(path);
    const double c0 = CpuSeconds();
    auto t0 = Clock::now();
    bench::must(tv::filecomma(path, "temp1.tmp"), "filecomma");
    auto t1 = Clock::now();
    tv::RasterSize s;
    tv::FileContext ctx;
    bench::must(tv::RasterFileSize("temp1.tmp", s, ctx), "RasterFileSize");
    auto t2 = Clock::now();
    tv::RasterData d;
    bench::must(tv::RasterFileRead("temp1.tmp", d, ctx), "RasterFileRead");
    auto t3 = Clock::now();
    f.seconds = std::chrono::duration<double>(t3 - t0).count();
    f.cpu = CpuSeconds() - c0;
    f.detail[0] = std::chrono::duration<double>(t1 - t0).count();
    f.detail[1] = std::chrono::duration<double>(t2 - t1).count();
    f.detail[2] = std::chrono::duration<double>(t3 - t2).count();
    tv::RemoveFile("temp1.tmp");
    return f;
}

void Report(const char* what, const char* step, const Figures& f) {
    std::printf("%-24s %-13s %6.1f MB  cpu %5.2f s %6.1f MB/s  wall %5.2f s %6.1f MB/s  peak %6.1f MB = %4.2f x file",
                what, step, f.fileMB, f.cpu, f.fileMB / f.cpu, f.seconds, f.fileMB / f.seconds, f.peakMB,
                f.peakMB / f.fileMB);
    if (f.detail[2] > 0)
        std::printf("  (wall: filecomma %.2f s, check %.2f s, read %.2f s)", f.detail[0], f.detail[1], f.detail[2]);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const fs::path dir = fs::temp_directory_path() / ("tovelari_files_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    std::printf("Tovelari file routines, one core; folder %s; peak = peak resident memory of the step\n", dir.c_str());
    std::printf("(the process itself takes %.1f MB before any step)\n", CurrentRssMB());

    const int points = static_cast<int>(1000000 * scale);
    const int polygons = static_cast<int>(100000 * scale);
    const int side = static_cast<int>(2000 * std::sqrt(scale));

    Report("1,000,000 points", "write",
           InChild([&] { return WriteVector([&] { return MakePoints(points); }, "points.csv"); }));
    Report("1,000,000 points", "check + read", InChild([] { return ReadVector("points.csv", false); }));
    Report("100,000 polygons x 50", "write",
           InChild([&] { return WriteVector([&] { return MakePolygons(polygons, 50); }, "polygons.csv"); }));
    Report("100,000 polygons x 50", "check + read", InChild([] { return ReadVector("polygons.csv", false); }));
    // With Check100 cleared: repeated names and crossing edges as well.
    Report("1,000,000 points", "+ fig. checks", InChild([] { return ReadVector("points.csv", true); }));
    Report("100,000 polygons x 50", "+ fig. checks", InChild([] { return ReadVector("polygons.csv", true); }));
    Report("raster 3 x 2000 x 2000", "write", InChild([&] { return WriteRaster(side, side, "raster.csv"); }));
    Report("raster 3 x 2000 x 2000", "check + read", InChild([] { return ReadRaster("raster.csv"); }));

    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
