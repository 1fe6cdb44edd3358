// Timings of the two file converters, file to file: a DXF drawing of 300,000
// LINE items converted into a vector file, and a 2000 x 2000 "red", "green",
// "blue" map raster recoloured. Beside them, where GDAL is installed,
// ogr2ogr -f CSV converts the same drawing and gdal_translate -of AAIGrid
// copies the same three grids written as ASCII grids.
//
// Usage: converters_bench [lines] [side] (default 300000 and 2000). Runs in a
// fresh folder under the system's temporary folder, removed at the end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/bench_common.h"
#include "digitise/dxf_read.h"
#include "mapimages/green25000.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::peakMB;
using bench::seconds;

double FileMB(const std::string& name) {
    std::error_code e;
    auto n = fs::file_size(name, e);
    return e ? 0 : static_cast<double>(n) / (1024.0 * 1024.0);
}

double Peer(const std::string& command) {
    auto start = Clock::now();
    int rc = std::system(command.c_str());
    return rc == 0 ? seconds(start) : -1;
}

// A drawing of LINE items with a handle, layer, colour and both ends, as a
// drawing program writes them.
void WriteDrawing(const std::string& name, long lines, std::mt19937& rng) {
    std::ofstream o(name, std::ios::binary);
    std::uniform_real_distribution<double> at(0, 100000);
    std::uniform_int_distribution<int> colour(1, 255);
    o << "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    char buf[512];
    for (long i = 0; i < lines; ++i) {
        int n = std::snprintf(
            buf, sizeof buf,
            "  0\r\nLINE\r\n  5\r\n%lX\r\n  8\r\nROAD\r\n 62\r\n%6d\r\n 10\r\n%.4f\r\n 20\r\n%.4f\r\n 30\r\n0.0\r\n 11\r\n%.4f\r\n 21\r\n%.4f\r\n"
            " 31\r\n0.0\r\n",
            static_cast<unsigned long>(i + 0x100), colour(rng), at(rng), at(rng), at(rng), at(rng));
        o.write(buf, n);
    }
    o << "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
}

// The three colour grids as one raster file and as three ASCII grids.
void WriteColours(const std::string& name, int side, std::mt19937& rng) {
    std::ofstream r(name + ".csv", std::ios::binary);
    r << "raster\r\n"
      << name << "\r\nvariables,3\r\nx," << side << ",0," << side << "\r\ny," << side << ",0," << side << "\r\n";
    std::uniform_int_distribution<int> v(0, 255);
    const char* names[] = {"red", "green", "blue"};
    std::string rl, al;
    for (const char* n : names) {
        std::ofstream a(std::string(n) + ".asc", std::ios::binary);
        a << "ncols " << side << "\nnrows " << side << "\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
        r << n << "\r\n";
        for (int y = 0; y < side; ++y) {
            rl.clear();
            al.clear();
            for (int x = 0; x < side; ++x) {
                const std::string t = std::to_string(v(rng));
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
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    long lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300000;
    int side = argc > 2 ? std::max(2, std::atoi(argv[2])) : 2000;
    const fs::path dir = fs::temp_directory_path() / ("tovelari_converters_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    std::mt19937 rng(20261214);
    WriteDrawing("drawing.dxf", lines, rng);
    WriteColours("map", side, rng);
    std::printf("drawing of %ld lines (%.1f MB); map raster %d x %d x 3 (%.1f MB)\n", lines, FileMB("drawing.dxf"),
                side, side, FileMB("map.csv"));

    auto start = Clock::now();
    DxfOutcome outcome;
    std::string m = DxfConvert("drawing.dxf", "drawing.csv", Feedback(), outcome);
    std::printf("DXF to vector file:            %.2f s (%ld items, %.1f MB)%s%s\n", seconds(start), outcome.items,
                FileMB("drawing.csv"), m.empty() ? "" : " message: ", m.c_str());
    const long afterDxf = peakMB();

    start = Clock::now();
    const bool ok = Green25000Run(".", "map.csv", Feedback(), m);
    std::printf("map raster recoloured:         %.2f s (%.1f MB)%s%s\n", seconds(start), FileMB("色換-map.csv"),
                ok ? "" : " failed: ", ok ? "" : m.c_str());
    std::printf("peak memory %ld MB after the drawing, %ld MB after the map (%.1f bytes a cell)\n", afterDxf, peakMB(),
                peakMB() * 1024.0 * 1024.0 / (3.0 * side * side));

    if (std::system("command -v ogr2ogr > /dev/null 2>&1") == 0) {
        std::printf("peer ogr2ogr -f CSV:           %.2f s\n",
                    Peer("ogr2ogr -f CSV peer_drawing.csv drawing.dxf > /dev/null 2>&1"));
        double t = 0;
        for (const char* n : {"red", "green", "blue"}) {
            double s = Peer(std::string("gdal_translate -q -of AAIGrid ") + n + ".asc peer_" + n + ".asc");
            t += s < 0 ? 0 : s;
        }
        std::printf("peer gdal_translate -of AAIGrid x 3: %.2f s\n", t);
    } else {
        std::printf("GDAL not found: no comparison\n");
    }
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
