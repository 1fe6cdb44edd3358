// Whole-process figures of the shared readers and the renderer, each beside
// a peer program run on the same data in the same run:
//   vector check + read of points         beside  cat of the file, ogr2ogr -f Memory of the same points
//   raster check + read (1 and 3 variables of 257 distinct values, and an
//   elevation grid of many distinct values)
//                                          beside cat of the file
//   read + render + BMP write of one star polygon, 4000 x 4000
//                                          beside gdal_rasterize -at of the same polygon
//   raster calculator window, 2000 x 2000 (read all with u, w and s one
//   file, v + w where s < 80, write, read again)
//                                          beside mawk doing the same on the text
// Each case runs as a process of its own (this program with a child mode),
// alternating with its peer; the figures are the medians of the runs (wall
// clock, and the peak resident memory that /usr/bin/time reports). The files are read once
// before the runs, so they are in the page cache.
//
//   core_speed_bench [runs] [case...]        the table at the sizes above (runs: 5)
//   core_speed_bench scale [runs] [case...]  vector 1, 4, 16 million points; raster
//                                            2000², 4000², 8000²; polygons of 10k,
//                                            40k, 160k vertices
// Cases: vector, raster, render, calc (none named: all). With
// CORE_SPEED_BENCH_BEFORE=<another build of this program>, each case also
// runs that program's child in the same alternation, for before/after
// figures taken in one run.
// The render cases print wall clock and CPU time (user + system) and, with
// an earlier build, whether the two builds' pictures are byte for byte the
// same. The load average is printed at the start and the end.
// Child modes (used by the table, handy for a profiler):
//   core_speed_bench --vector FILE | --raster FILE | --render FILE OUT.bmp
//   core_speed_bench --raster-calc FOLDER  (grid.csv and coarse.csv there)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/raster_calc_case.h"
#include "core/numform.h"
#include "core/raster_data.h"
#include "core/raster_file.h"
#include "core/read_file.h"
#include "core/vector_data.h"
#include "core/vector_file.h"
#include "core/bmp_write.h"
#include "display/render.h"
#include "platform/app.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPixels = 4000;
constexpr double kExtent = 40000;

// ------------------------------------------------------------ child modes

int ChildVector(const std::string& path) {
    tv::WorkFileReadLock lock;
    tv::VectorData d;
    tv::FileReadOptions o;
    o.path = path;
    o.skipFigureChecks = [] { return true; };
    const bool ok = tv::ReadVectorFile(lock, d, o).result == tv::FileReadResult::Read;
    return ok && d.objn() > 0 ? 0 : 1;
}

int ChildRaster(const std::string& path) {
    tv::WorkFileReadLock lock;
    tv::RasterData d;
    tv::FileReadOptions o;
    o.path = path;
    const bool ok = tv::ReadRasterFile(lock, d, o).result == tv::FileReadResult::Read;
    return ok && d.pixelx() > 0 ? 0 : 1;
}

int ChildRender(const std::string& path, const std::string& bmp) {
    tv::VectorData d;
    {
        tv::WorkFileReadLock lock;
        tv::FileReadOptions o;
        o.path = path;
        o.skipFigureChecks = [] { return true; };
        if (tv::ReadVectorFile(lock, d, o).result != tv::FileReadResult::Read) return 1;
    }
    tv::RenderSettings s;
    s.outxfrom = 0;
    s.outxto = kExtent;
    s.outyfrom = 0;
    s.outyto = kExtent;
    s.outpixelx = kPixels;
    s.outpixely = kPixels;
    s.halfwidth = 1 * (kExtent / kPixels) / 1.999 * std::sqrt(2.0);
    s.vector = &d;
    s.colour = {{"red", "green", "blue"}, true, false, false, 0, 0};
    tv::RenderResult r = tv::RenderLayers(s, {});
    if (!r.ok) return 1;
    return tv::BmpWrite(bmp, kPixels, kPixels, 250, 250, r.image) ? 0 : 1;
}

// The raster calculator window as a user drives it: u, w and s the fine
// grid, v the coarse one; sum2 = v.var1 + w.var2 where s.var1 < 80, into
// the file, which is read again.
int ChildRasterCalc(const std::string& folder) {
    fs::current_path(folder);
    tv::App& app = tv::App::instance();
    app.registerForm<tv::RasterCalc>("RasterCalc");
    auto* f = dynamic_cast<tv::RasterCalc*>(app.show("RasterCalc"));
    if (!f) return 1;
    bench::NameRasterCalcFiles(*f);
    app.dispatch(f, [f] { f->Command1.press(); });
    bench::SetRasterCalcSum(*f);
    app.dispatch(f, [f] { f->Command4.press(); });
    return f->u().valn() == 3 ? 0 : 1;
}

// The same on the text with mawk: coarse.csv's var1 by cell, grid.csv's
// var1 (the condition) by cell, then var2 + the coarse cell where var1 < 80
// as a third variable; the file written anew with it.
const char* const kAwkCalc = R"AWK(
BEGIN { FS = "," }
FNR == 1 { f++; k = 0; vi = 0 }
f == 1 {
    if (FNR <= 5) next
    if (index($0, ",") == 0) { vi++; k = 0; next }
    k++
    if (vi == 1) for (c = 1; c < NF; c++) cv[k, c] = $c
    next
}
{
    if (FNR <= 5) {
        if (FNR == 3) print "variables, 3\r"; else print
        if (FNR == 4) nx = $2 + 0
        next
    }
    print
    if (index($0, ",") == 0) { vi++; k = 0; next }
    k++
    if (vi == 1) for (c = 1; c < NF; c++) s[k, c] = $c
    else if (vi == 2) for (c = 1; c < NF; c++) w[k, c] = $c
}
END {
    print "sum2\r"
    for (r = 1; r <= k; r++) {
        line = ""
        cr = int((r + 1) / 2)
        for (c = 1; c <= nx; c++) {
            a = s[r, c]; b = w[r, c]; v = cv[cr, int((c + 1) / 2)]
            if (a != "null" && a + 0 < 80 && b != "null" && v != "null") line = line (v + b) ","
            else line = line "null,"
        }
        print line "\r"
    }
}
)AWK";

// ------------------------------------------------------------ fixtures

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

// Points as the vector file and as a CSV with x, y columns for OGR.
void WritePoints(long long n, const std::string& path, const std::string& csv) {
    tv::VectorData d;
    d.comment = "bench points";
    d.setHeader(tv::VectorData::StandardHeader({"id", "kind$", "h"}, 5), 3);
    static const char* kinds[] = {"forest", "grass", "water", "urban"};
    Gen g;
    std::string out = "id,kind,h,x,y\n";
    std::ofstream c(csv, std::ios::binary);
    for (long long i = 1; i <= n; ++i) {
        const int j = d.addFigure("point", "P" + std::to_string(i));
        const std::string h = i % 10 == 0 ? "null" : tv::NumberText(Mm(g.next() * 100));
        d.setVal(j, 1, tv::NumberText(static_cast<double>(i)));
        d.setVal(j, 2, kinds[i % 4]);
        d.setVal(j, 3, h);
        d.addPart("");
        const double x = Mm(-50000 + g.next() * 100000), y = Mm(-50000 + g.next() * 100000);
        d.addNode(x, y);
        out += std::to_string(i);
        out += ',';
        out += kinds[i % 4];
        out += ',';
        out += i % 10 == 0 ? std::string() : tv::PlainText(std::stod(h));
        out += ',';
        out += tv::PlainText(x);
        out += ',';
        out += tv::PlainText(y);
        out += '\n';
        if (out.size() > (1 << 20)) {
            c << out;
            out.clear();
        }
    }
    c << out;
    tv::FileContext ctx;
    if (!tv::VectorFileWrite(path, d, ctx)) std::fprintf(stderr, "%s not written\n", path.c_str());
}

void WriteRaster(int side, int vars, const std::string& path) {
    tv::RasterData d;
    d.dimension({vars, side, 0, side * 10.0, side, 0, side * 10.0});
    d.comment = "bench raster";
    for (int v = 1; v <= vars; ++v) d.setValname(v, "v" + std::to_string(v));
    Gen g;
    for (int v = 1; v <= vars; ++v)
        for (int r = 1; r <= side; ++r)
            for (int c = 1; c <= side; ++c)
                d.setVal(v, r, c, (r + c) % 97 == 0 ? "null" : std::to_string(static_cast<int>(g.next() * 256)));
    tv::FileContext ctx;
    if (!tv::RasterFileWrite(path, d, ctx)) std::fprintf(stderr, "%s not written\n", path.c_str());
}

// An elevation grid of hundredths of a metre: a slope with noise, some
// 120,000 distinct texts, so that the read's cells widen from 2 to 4 bytes
// about a third of the way through.
void WriteDem(int side, const std::string& path) {
    tv::RasterData d;
    d.dimension({1, side, 0, side * 10.0, side, 0, side * 10.0});
    d.comment = "bench dem";
    d.setValname(1, "z");
    Gen g;
    char text[32];
    for (int r = 1; r <= side; ++r)
        for (int c = 1; c <= side; ++c) {
            std::snprintf(text, sizeof text, "%.2f", 100 + (side - r) * 0.37 + c * 0.21 + g.next());
            d.setVal(1, r, c, text);
        }
    tv::FileContext ctx;
    if (!tv::RasterFileWrite(path, d, ctx)) std::fprintf(stderr, "%s not written\n", path.c_str());
}

// A star-shaped ring of n vertices with random radii, as a vector file and
// as GeoJSON for gdal_rasterize.
void WriteStar(int n, const std::string& path, const std::string& geojson) {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> r(0.25 * kExtent, 0.48 * kExtent);
    tv::VectorData d;
    d.setHeader(tv::VectorData::StandardHeader({"red", "green", "blue"}, 3), 3);
    const int j = d.addFigure("polygon", "poly");
    d.setVal(j, 1, "200");
    d.setVal(j, 2, "100");
    d.setVal(j, 3, "50");
    d.addPart("out");
    std::ofstream f(geojson);
    f.precision(17);
    f << "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{},"
         "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
    double x0 = 0, y0 = 0;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.14159265358979 * k / n;
        const double rr = r(rng);
        const double x = Mm(kExtent / 2 + rr * std::cos(a)), y = Mm(kExtent / 2 + rr * std::sin(a));
        d.addNode(x, y);
        if (k == 0) x0 = x, y0 = y;
        f << (k ? "," : "") << "[" << x << "," << y << "]";
    }
    f << ",[" << x0 << "," << y0 << "]]]}}]}\n";
    d.fitHeader();
    tv::FileContext ctx;
    if (!tv::VectorFileWrite(path, d, ctx)) std::fprintf(stderr, "%s not written\n", path.c_str());
}

// ------------------------------------------------------------ process runs

struct Run {
    double seconds = 0;
    double peakMB = 0;
    double cpuSeconds = 0;  // user + system
    int status = 0;
};

// Runs a command under /usr/bin/time, whose own small process is the one
// that starts it: the peak memory a child inherits from the process that
// spawned it would otherwise count this program's.
Run Spawn(const std::vector<std::string>& command, const std::string& out = "/dev/null") {
    const std::string memo = "time.out";
    std::vector<std::string> args{"/usr/bin/time", "-f", "%M %U %S", "-o", memo};
    args.insert(args.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Run r;
    pid_t pid = 0;
    const auto t0 = Clock::now();
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
        r.status = -1;
        posix_spawn_file_actions_destroy(&fa);
        return r;
    }
    int st = 0;
    waitpid(pid, &st, 0);
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::ifstream m(memo);
    double kb = 0, user = 0, sys = 0;
    std::string line;
    // The last line holds the figures ("Command exited with ..." may precede it).
    while (std::getline(m, line))
        if (!line.empty()) std::sscanf(line.c_str(), "%lf %lf %lf", &kb, &user, &sys);
    r.peakMB = kb / 1024.0;
    r.cpuSeconds = user + sys;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
    posix_spawn_file_actions_destroy(&fa);
    return r;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Medians {
    double seconds = 0, peakMB = 0, cpuSeconds = 0;
    bool failed = false;
};

// Runs each command `runs` times, the commands alternating; medians of each.
// outs: where each command's standard output goes (default /dev/null).
std::vector<Medians> Alternate(const std::vector<std::vector<std::string>>& cmds, int runs,
                               const std::vector<std::string>& outs = {}) {
    std::vector<std::vector<double>> t(cmds.size()), m(cmds.size()), cpu(cmds.size());
    std::vector<Medians> out(cmds.size());
    for (int i = 0; i < runs; ++i)
        for (std::size_t c = 0; c < cmds.size(); ++c) {
            const Run r = Spawn(cmds[c], c < outs.size() ? outs[c] : "/dev/null");
            if (r.status != 0) out[c].failed = true;
            t[c].push_back(r.seconds);
            m[c].push_back(r.peakMB);
            cpu[c].push_back(r.cpuSeconds);
        }
    for (std::size_t c = 0; c < cmds.size(); ++c) {
        out[c].seconds = Median(t[c]);
        out[c].peakMB = Median(m[c]);
        out[c].cpuSeconds = Median(cpu[c]);
    }
    return out;
}

bool Have(const char* program) {
    const std::string cmd = std::string("command -v ") + program + " > /dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

double FileMB(const std::string& path) {
    std::error_code ec;
    return static_cast<double>(fs::file_size(path, ec)) / (1024.0 * 1024.0);
}

void Warm(const std::string& path) { Spawn({"cat", path}); }

// The build to compare with (CORE_SPEED_BENCH_BEFORE), or null.
const char* Before() { return std::getenv("CORE_SPEED_BENCH_BEFORE"); }

bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    const std::string ta((std::istreambuf_iterator<char>(fa)), std::istreambuf_iterator<char>());
    const std::string tb((std::istreambuf_iterator<char>(fb)), std::istreambuf_iterator<char>());
    return !ta.empty() && ta == tb;
}

std::string LoadAverage() {
    std::ifstream f("/proc/loadavg");
    std::string line;
    std::getline(f, line);
    return line;
}

std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

void Line(const char* what, const std::string& file, const Medians& ours, const char* peer, const Medians& p,
          bool memoryPerFile) {
    std::printf("%-34s %7.1f MiB  ours %6.3f s %7.1f MiB%s", what, FileMB(file), ours.seconds, ours.peakMB,
                ours.failed ? " (FAILED)" : "");
    if (memoryPerFile) std::printf(" = %4.2f x file", ours.peakMB / FileMB(file));
    if (peer) {
        std::printf("  | %s %6.3f s %7.1f MiB%s  ratio %5.2f", peer, p.seconds, p.peakMB, p.failed ? " (FAILED)" : "",
                    ours.seconds / p.seconds);
    }
    std::printf("\n");
    std::fflush(stdout);
}

void VectorCase(long long points, int runs, bool ogr) {
    const std::string file = "points" + std::to_string(points) + ".csv";
    const std::string csv = "points" + std::to_string(points) + "_ogr.csv";
    if (!fs::exists(file)) WritePoints(points, file, csv);
    Warm(file);
    Warm(csv);
    std::vector<std::vector<std::string>> cmds{{Self(), "--vector", file}, {"cat", file}};
    if (ogr) {
        cmds.push_back(
            {"ogr2ogr", "-f", "Memory", "-oo", "X_POSSIBLE_NAMES=x", "-oo", "Y_POSSIBLE_NAMES=y", "mem", csv});
    }
    if (Before()) cmds.push_back({Before(), "--vector", file});
    const auto m = Alternate(cmds, runs);
    const std::string what = "vector check + read " + std::to_string(points) + " pts";
    Line(what.c_str(), file, m[0], "cat", m[1], true);
    if (ogr)
        std::printf("%-34s %32s | ogr2ogr -f Memory %6.3f s %7.1f MiB  ratio %5.2f\n", "", "", m[2].seconds,
                    m[2].peakMB, m[0].seconds / m[2].seconds);
    if (Before()) Line("  before", file, m.back(), "cat", m[1], true);
}

// vars 0: the elevation grid of WriteDem.
void RasterCase(int side, int vars, int runs) {
    const std::string file = vars ? "raster" + std::to_string(side) + "_" + std::to_string(vars) + ".csv"
                                  : "dem" + std::to_string(side) + ".csv";
    if (!fs::exists(file)) {
        if (vars) WriteRaster(side, vars, file);
        else WriteDem(side, file);
    }
    Warm(file);
    std::vector<std::vector<std::string>> cmds{{Self(), "--raster", file}, {"cat", file}};
    if (Before()) cmds.push_back({Before(), "--raster", file});
    const auto m = Alternate(cmds, runs);
    const std::string what =
        "raster check + read " + std::to_string(side) + (vars ? "² x" + std::to_string(vars) : "² dem");
    Line(what.c_str(), file, m[0], "cat", m[1], true);
    if (Before()) Line("  before", file, m[2], "cat", m[1], true);
}

void RenderCase(int vertices, int runs) {
    const std::string file = "star" + std::to_string(vertices) + ".csv";
    const std::string geojson = "star" + std::to_string(vertices) + ".geojson";
    if (!fs::exists(file)) WriteStar(vertices, file, geojson);
    Warm(file);
    Warm(geojson);
    std::vector<std::vector<std::string>> cmds{{Self(), "--render", file, "ours.bmp"}};
    const bool gdal = Have("gdal_rasterize");
    if (gdal) {
        const std::string px = std::to_string(kPixels), ex = std::to_string(static_cast<int>(kExtent));
        cmds.push_back({"gdal_rasterize",
                        "-q",
                        "-at",
                        "-burn",
                        "200",
                        "-burn",
                        "100",
                        "-burn",
                        "50",
                        "-ot",
                        "Byte",
                        "-of",
                        "BMP",
                        "-ts",
                        px,
                        px,
                        "-te",
                        "0",
                        "0",
                        ex,
                        ex,
                        geojson,
                        "gdal.bmp"});
    }
    const char* before = Before();
    if (before) cmds.push_back({before, "--render", file, "before.bmp"});
    const auto m = Alternate(cmds, runs);
    std::printf("render %d vertices, %d x %d, BMP (%.1f MiB)      wall s    cpu s   peak MiB\n", vertices, kPixels,
                kPixels, FileMB(file));
    auto row = [](const char* who, const Medians& r) {
        std::printf("  %-36s %8.3f %8.3f %10.1f%s\n", who, r.seconds, r.cpuSeconds, r.peakMB,
                    r.failed ? " (FAILED)" : "");
    };
    row("ours", m[0]);
    if (before) {
        row("before (CORE_SPEED_BENCH_BEFORE)", m.back());
        std::printf("  %-36s %s\n", "pictures of both builds",
                    SameBytes("ours.bmp", "before.bmp") ? "identical" : "DIFFER");
    }
    if (gdal) {
        row("gdal_rasterize -at", m[1]);
        std::printf("  %-36s %8.2f %8.2f %10.2f\n", "ours / gdal", m[0].seconds / m[1].seconds,
                    m[0].cpuSeconds / m[1].cpuSeconds, m[0].peakMB / m[1].peakMB);
        if (before)
            std::printf("  %-36s %8.2f %8.2f %10.2f\n", "before / gdal", m.back().seconds / m[1].seconds,
                        m.back().cpuSeconds / m[1].cpuSeconds, m.back().peakMB / m[1].peakMB);
    }
    std::fflush(stdout);
}

void CalcCase(int runs) {
    // grid.csv starts with sum2 in it, so that every run writes the same file.
    const fs::path folder = fs::absolute("calc");
    fs::create_directories(folder);
    const std::string grid = (folder / "grid.csv").string(), coarse = (folder / "coarse.csv").string();
    if (!fs::exists(grid)) {
        tv::RasterData d;
        d.dimension({3, 2000, 0, 1000, 2000, 0, 1000});
        tv::RasterData c;
        c.dimension({1, 1000, 0, 1000, 1000, 0, 1000});
        Gen g;
        for (int v = 1; v <= 3; ++v) d.setValname(v, v == 3 ? "sum2" : "var" + std::to_string(v));
        c.setValname(1, "var1");
        auto value = [&] { return tv::NumberText(static_cast<int>(g.next() * 10000) / 100.0).substr(1); };
        for (int v = 1; v <= 3; ++v)
            for (int r = 1; r <= 2000; ++r)
                for (int k = 1; k <= 2000; ++k) d.setVal(v, r, k, v == 3 ? "null" : value());
        for (int r = 1; r <= 1000; ++r)
            for (int k = 1; k <= 1000; ++k) c.setVal(1, r, k, value());
        tv::FileContext ctx;
        if (!tv::RasterFileWrite(grid, d, ctx) || !tv::RasterFileWrite(coarse, c, ctx))
            std::fprintf(stderr, "raster files not written\n");
        Spawn({Self(), "--raster-calc", folder.string()});  // sum2 as the runs write it
    }
    Warm(grid);
    Warm(coarse);
    std::vector<std::vector<std::string>> cmds{{Self(), "--raster-calc", folder.string()},
                                               {"mawk", kAwkCalc, coarse, grid}};
    const char* before = Before();
    if (before) cmds.push_back({before, "--raster-calc", folder.string()});
    const auto out = Alternate(cmds, runs, {"/dev/null", (folder / "awk.csv").string()});
    Line("raster calculator window 2000²", grid, out[0], "mawk", out[1], false);
    if (before) Line("  before", grid, out[2], "mawk", out[1], false);
}

}  // namespace

int main(int argc, char** argv) {
    tv::RecordingMessages messages([](const std::string& l) { std::fprintf(stderr, "%s\n", l.c_str()); });
    tv::App::instance().setMessageService(&messages);
    if (argc >= 3 && std::strcmp(argv[1], "--vector") == 0) return ChildVector(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--raster") == 0) return ChildRaster(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "--render") == 0) return ChildRender(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "--raster-calc") == 0) return ChildRasterCalc(argv[2]);

    int a = 1;
    const bool scale = argc > a && std::strcmp(argv[a], "scale") == 0;
    if (scale) ++a;
    int runs = 5;
    if (argc > a && std::isdigit(static_cast<unsigned char>(argv[a][0]))) runs = std::max(1, std::atoi(argv[a++]));
    std::vector<std::string> only(argv + a, argv + argc);
    auto wanted = [&](const char* c) { return only.empty() || std::find(only.begin(), only.end(), c) != only.end(); };
    const char* keep = std::getenv("CORE_SPEED_BENCH_DIR");  // reuse the fixtures of an earlier run
    const fs::path dir =
        keep ? fs::path(keep) : fs::temp_directory_path() / ("tovelari_core_speed_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    std::printf("whole processes, medians of %d alternating runs, files in the page cache; folder %s\n", runs,
                dir.c_str());
    std::printf("load average %s\n", LoadAverage().c_str());
    const bool ogr = Have("ogr2ogr");
    if (!scale) {
        if (wanted("vector")) VectorCase(1000000, runs, ogr);
        if (wanted("raster")) {
            RasterCase(2000, 1, runs);
            RasterCase(2000, 3, runs);
            RasterCase(2000, 0, runs);
        }
        if (wanted("render")) {
            RenderCase(10000, runs);
            RenderCase(160000, runs);
        }
        if (wanted("calc") && Have("mawk")) CalcCase(runs);
    } else {
        if (wanted("vector"))
            for (long long n : {1000000LL, 4000000LL, 16000000LL}) VectorCase(n, runs, false);
        if (wanted("raster"))
            for (int side : {2000, 4000, 8000}) RasterCase(side, 1, runs);
        if (wanted("render"))
            for (int v : {10000, 40000, 160000}) RenderCase(v, runs);
    }
    std::printf("load average %s\n", LoadAverage().c_str());
    if (!keep) {
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir);
    }
    return 0;
}
