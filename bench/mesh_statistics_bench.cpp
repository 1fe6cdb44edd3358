// Timings of the mesh statistics importers on generated national-size files,
// through their windows (the run button pressed), each beside a peer python
// script doing the same work (/usr/bin/python3 with numpy and pyproj).
//
// Usage: mesh_statistics_bench [climate] [vegetation] (both without arguments)
//   climate     "MTEMP.DAT" of 400,000 blocks (66 MB), the default range,
//               Climate; peer: vectorised parsing and projection with numpy
//               and pyproj, one written line per square
//   vegetation  "veg05mesh.csv" of 400,000 records with a community table of
//               900 rows, Vegetation with the default range; peer: csv,
//               dictionary look-ups and pyproj per record
// Runs in a fresh folder under the system's temporary folder, which it
// removes at the end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/registry.h"
#include "bench/bench_common.h"
#include "importers/climate.h"
#include "importers/vegetation.h"
#include "platform/app.h"
#include "platform/textfile.h"

using namespace tv;
using namespace bench;
namespace fs = std::filesystem;

namespace {

// Record count of both generated files; MeshCodes has at most 9 × 7 × 8 × 8 × 10 × 10 = 403,200
// codes, so all 400,000 are distinct.
constexpr int kSquares = 400000;

// Third-level codes over 9 x 7 first-level cells of central Japan, in the
// order of the national files.
std::vector<std::string> MeshCodes(int n) {
    // w runs fastest, so the first code is 50350000 and the 101st is 50350100; the size test
    // before each append returns exactly n codes up to 403,200, and none for n = 0.
    std::vector<std::string> codes;
    codes.reserve(static_cast<std::size_t>(n));
    char b[16];
    for (int p = 50; p <= 58; ++p)
        for (int m = 35; m <= 41; ++m)
            for (int q = 0; q < 8; ++q)
                for (int v = 0; v < 8; ++v)
                    for (int r = 0; r < 10; ++r)
                        for (int w = 0; w < 10; ++w) {
                            if (static_cast<int>(codes.size()) == n) return codes;
                            std::snprintf(b, sizeof b, "%02d%02d%d%d%d%d", p, m, q, v, r, w);
                            codes.push_back(b);
                        }
    return codes;
}

// Wall seconds of a shell command, interpreter start-up included, with its output sent to
// peer.log; a nonzero exit prints the log's last three lines and returns -1, which Report shows as
// no peer.
double Peer(const std::string& cmd) {
    auto start = Clock::now();
    const int rc = std::system((cmd + " > peer.log 2>&1").c_str());
    const double s = seconds(start);
    if (rc != 0) {
        std::printf("  peer failed (%d): %s\n", rc, cmd.c_str());
        std::system("tail -3 peer.log");
        return -1;
    }
    return s;
}

// Both peers need numpy and pyproj importable by the system python; otherwise they are skipped.
bool HavePython() { return std::system("/usr/bin/python3 -c 'import numpy, pyproj' > /dev/null 2>&1") == 0; }

// The ratio is ours over theirs, so 3 s against 10 s prints 0.30; the target is only printed,
// never checked.
void Report(const char* what, double ours, double theirs, double target) {
    if (theirs > 0)
        std::printf("%-10s Tovelari %.2f s, python %.2f s, ratio %.2f (target %.2f)\n", what, ours, theirs,
                    ours / theirs, target);
    else std::printf("%-10s Tovelari %.2f s (no peer)\n", what, ours);
}

// Returns -1 for a missing or unreadable file, so the size prints negative instead of stopping the
// run.
long long FileSize(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(n);
}

// Splits the file into 165-byte records; field(12i − 3 + 4k, 4) for i 1..13 and k 0..2 reads 39
// four-column values from column 9 to 164, each negated when a minus sign appears in it and
// divided by ten. Squares with a corner pair inside 0..90 latitude and 0..180 longitude each
// become one CRLF line of values, code and four projected corners.
const char* kClimatePeer = R"(import sys
import numpy as np
from pyproj import Transformer
src, dst = sys.argv[1], sys.argv[2]
raw = np.fromfile(src, dtype=np.uint8)
n = raw.size // 165
b = raw[:n * 165].reshape(n, 165)
def field(start, width):
    c = b[:, start - 1:start - 1 + width]
    dig = (c >= 48) & (c <= 57)
    v = np.zeros(n, np.int64)
    for k in range(width):
        v = np.where(dig[:, k], v * 10 + (c[:, k].astype(np.int64) - 48), v)
    return np.where((c == 45).any(axis=1), -v, v)
cd = np.where(b[:, :8] == 32, 0, b[:, :8].astype(np.int64) - 48)
p = cd[:, 0] * 10 + cd[:, 1]
m = cd[:, 2] * 10 + cd[:, 3]
south = p / 1.5 + cd[:, 4] * 40 / 60 / 8 + cd[:, 6] * 5 / 60 / 10
west = 100 + m + cd[:, 5] * 0.125 + cd[:, 7] * 0.0125
north = south + 30 / 3600
east = west + 45 / 3600
la0, la1, lo0, lo1 = 0, 90, 0, 180
lat_in = ((la0 <= south) & (south <= la1)) | ((la0 <= north) & (north <= la1))
lon_in = ((lo0 <= west) & (west <= lo1)) | ((lo0 <= east) & (east <= lo1))
sel = lat_in & lon_in
vals = np.column_stack([field(12 * i - 3 + 4 * k, 4) / 10 for i in range(1, 14) for k in range(3)])
tr = Transformer.from_crs('+proj=latlong +ellps=bessel',
    '+proj=tmerc +lat_0=36 +lon_0=139.833333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=bessel', always_xy=True)
x1, y1 = tr.transform(west, south)
x2, y2 = tr.transform(west, north)
x3, y3 = tr.transform(east, north)
x4, y4 = tr.transform(east, south)
xy = np.column_stack([x1, y1, x2, y2, x3, y3, x4, y4])
names = [bytes(r).decode('ascii') for r in b[:, :8]]
fmt = '%.15g,' * 39 + 'polygon,%s,4,' + ','.join(['%.15g'] * 8) + '\r\n'
with open(dst, 'w', newline='') as f:
    f.write('vector\r\ncomment\r\nheader\r\n')
    for i in np.nonzero(sel)[0]:
        f.write(fmt % (*vals[i], names[i], *xy[i]))
)";

// Times the Climate window on the generated file, pointed at cd for input and the working folder
// for output; the peer writes peer_climate.csv from the same file.
void Climate_() {
    fs::create_directories("cd/MESH");
    const std::vector<std::string> codes = MeshCodes(kSquares);
    {
        std::ofstream f("cd/MESH/MTEMP.DAT", std::ios::binary);
        std::string block;
        char b[8];
        for (std::size_t i = 0; i < codes.size(); ++i) {
            block = codes[i];
            // Eight code characters, 39 × 4 value columns and a newline make 165 bytes, the peer's
            // record length; 400,000 blocks make 66 MB.
            for (int k = 0; k < 39; ++k) {
                // Values span -150..349, so %4d always fills exactly four columns; i = 1, k = 2
                // gives (7 + 26) % 500 − 150 = −117.
                std::snprintf(b, sizeof b, "%4d",
                              static_cast<int>((i * 7 + static_cast<std::size_t>(k) * 13) % 500) - 150);
                block += b;
            }
            block += '\n';
            f << block;
        }
    }
    std::printf("climate: %d blocks, %.1f MB\n", kSquares, FileSize("cd/MESH/MTEMP.DAT") / 1e6);
    App& app = App::instance();
    Climate* w = nullptr;
    app.dispatch(nullptr, [&] { w = dynamic_cast<Climate*>(app.show("Climate")); });
    app.dispatch(w, [&] {
        w->Dir1.setPath("cd");
        w->Dir2.setPath(".");
    });
    // Only the press is timed; window creation and folder setting are left out of ours.
    const auto start = Clock::now();
    app.dispatch(w, [&] { w->Command1.press(); });
    const double ours = seconds(start);
    std::printf("  %s, %s, output %.1f MB\n", w->Label3.caption().c_str(), w->Label5.caption().c_str(),
                FileSize("MTEMP.csv") / 1e6);
    double theirs = -1;
    if (HavePython()) {
        std::ofstream("climate_peer.py") << kClimatePeer;
        theirs = Peer("/usr/bin/python3 climate_peer.py cd/MESH/MTEMP.DAT peer_climate.csv");
    }
    Report("climate", ours, theirs, 0.3);
}

// Each record's square centre (the 15/3600 and 22.5/3600 half-cell terms) is projected and skipped
// outside ±500,000 m; a code missing from the community table ends the script. Code 30201 gives k
// 3, g 302, com and det 30201; A0101A gives k 10, g 1001, com 100101 and det 100101.01. n counts
// records from 1, skipped ones included.
const char* kVegetationPeer = R"(import sys, csv
from pyproj import Transformer
folder, dst = sys.argv[1], sys.argv[2]
def table(name):
    with open(folder + '/' + name, encoding='cp932', newline='') as f:
        r = csv.reader(f)
        next(r)
        return [row for row in r]
kubun, syuyaku, gunraku = {}, {}, {}
for row in table('veg_kubun.csv'):
    kubun.setdefault(int(row[0]), row[2])
for row in table('veg_syuyaku.csv'):
    syuyaku.setdefault(row[0], row[1])
table('veg_sizendo.csv')
for row in table('veg_gunraku.csv'):
    gunraku.setdefault(row[1], (row[2], row[3], int(row[4])))
tr = Transformer.from_crs('+proj=latlong +ellps=bessel',
    '+proj=tmerc +lat_0=36 +lon_0=139.833333333333 +k=0.9999 +x_0=0 +y_0=0 +ellps=bessel', always_xy=True)
x0, x1, y0, y1 = -500000, 500000, -500000, 500000
with open(folder + '/veg05mesh.csv', encoding='cp932', newline='') as f, \
     open(dst, 'w', encoding='cp932', newline='') as out:
    r = csv.reader(f)
    next(r)
    out.write('vector\r\ncomment\r\nheader\r\n')
    for n, (mesh, code) in enumerate(r, 1):
        p, m = int(mesh[0:2]), int(mesh[2:4])
        q, v, rr, w = int(mesh[4]), int(mesh[5]), int(mesh[6]), int(mesh[7])
        lat = p / 1.5 + q * 40 / 60 / 8 + rr * 5 / 60 / 10 + 15 / 3600
        lon = 100 + m + v * 0.125 + w * 0.0125 + 22.5 / 3600
        x, y = tr.transform(lon, lat)
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            continue
        c = gunraku.get(code)
        if c is None:
            sys.exit('missing ' + code)
        k = 10 if code[0] == 'A' else int(code[0])
        g = k * 100 + int(code[1:3])
        com = g * 100 + int(code[3:5])
        det = com + (ord(code[5]) - 64) / 100 if len(code) == 6 else com
        grade = 'null' if c[2] == 0 or c[2] > 10 else ' %d' % c[2]
        out.write('1,%d, %d , %d , %.15g ,%s,%s,%s,%s,%s,point,5回%d, 1, %.15g , %.15g \r\n' % (
            k, g, com, det, code, grade, kubun.get(k, ' null'), syuyaku.get(c[1], ' null'), c[0], n, x, y))
)";

void Vegetation_() {
    fs::create_directories("veg");
    std::vector<std::string> communities;
    {
        // Row i's code is A or the digit i % 10, then (i / 10) % 30 + 1 and i / 300 + 1, plus A
        // when i % 3 is 0: i = 0 gives A0101A, i = 13 gives 30201. These parts give back i, so all
        // 900 codes differ; collection codes reach G96 while the collection table stops at G89, so
        // some peer look-ups miss.
        std::string g = "No,群落コード,群落名,集約コード,自然度\r\n";
        for (int i = 0; i < 900; ++i) {
            const int division = i % 10;
            const char first = division == 0 ? 'A' : static_cast<char>('0' + division);
            char code[16];
            std::snprintf(code, sizeof code, "%c%02d%02d%s", first, (i / 10) % 30 + 1, (i / 300) + 1,
                          i % 3 == 0 ? "A" : "");
            communities.push_back(code);
            g += std::to_string(i + 1) + "," + code + ",群落" + std::to_string(i) + ",G" + std::to_string(i % 97) +
                 "," + std::to_string(i % 12) + "\r\n";
        }
        // Written in binary through Utf8ToSjis, the form the peer opens as cp932.
        std::ofstream("veg/veg_gunraku.csv", std::ios::binary) << Utf8ToSjis(g);
        std::string k = "区分番号,記号,区分名\r\n";
        for (int d = 1; d <= 10; ++d) k += std::to_string(d) + ",x,区分" + std::to_string(d) + "\r\n";
        std::ofstream("veg/veg_kubun.csv", std::ios::binary) << Utf8ToSjis(k);
        std::string s = "集約コード,集約名\r\n";
        for (int i = 0; i < 90; ++i) s += "G" + std::to_string(i) + ",集約" + std::to_string(i) + "\r\n";
        std::ofstream("veg/veg_syuyaku.csv", std::ios::binary) << Utf8ToSjis(s);
        std::ofstream("veg/veg_sizendo.csv", std::ios::binary)
            << Utf8ToSjis("自然度,説明,植生,備考\r\n10,自然草原,,\r\n");
    }
    {
        // Record i gets community (i × 7919) % 900; 7919 % 900 = 719 shares no factor with 900, so
        // each run of 900 consecutive records uses every community once.
        const std::vector<std::string> codes = MeshCodes(kSquares);
        std::ofstream f("veg/veg05mesh.csv", std::ios::binary);
        f << "MESHCODE,CODE\r\n";
        for (std::size_t i = 0; i < codes.size(); ++i)
            f << codes[i] << ',' << communities[(i * 7919) % communities.size()] << "\r\n";
    }
    std::printf("vegetation: %d records, %.1f MB\n", kSquares, FileSize("veg/veg05mesh.csv") / 1e6);
    App& app = App::instance();
    Vegetation* w = nullptr;
    app.dispatch(nullptr, [&] { w = dynamic_cast<Vegetation*>(app.show("Vegetation")); });
    app.dispatch(w, [&] {
        w->Dir1.setPath("veg");
        w->Dir2.setPath(".");
        // The output name set here is the veg.csv whose size is printed after the run.
        w->Text11.setText("veg.csv");
    });
    const auto start = Clock::now();
    app.dispatch(w, [&] { w->Command1.press(); });
    const double ours = seconds(start);
    std::printf("  %s, output %.1f MB\n", w->Label3.caption().c_str(), FileSize("veg.csv") / 1e6);
    double theirs = -1;
    if (HavePython()) {
        std::ofstream("vegetation_peer.py") << kVegetationPeer;
        theirs = Peer("/usr/bin/python3 vegetation_peer.py veg peer_veg.csv");
    }
    Report("vegetation", ours, theirs, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    // Unknown names are reported and skipped; no arguments run both scenarios.
    const std::map<std::string, std::function<void()>> scenarios = {{"climate", Climate_}, {"vegetation", Vegetation_}};
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i) chosen.push_back(argv[i]);
    if (chosen.empty()) chosen = {"climate", "vegetation"};

    // The process id keeps parallel runs apart; all later paths are relative to this folder.
    const fs::path dir = fs::temp_directory_path() / ("tovelari_mesh_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    RecordingMessages messages;
    App& app = App::instance();
    // Messages the windows show are kept here and printed after all scenarios.
    app.setMessageService(&messages);
    RegisterAllForms(app);
    for (const std::string& c : chosen) {
        auto it = scenarios.find(c);
        if (it == scenarios.end()) {
            std::fprintf(stderr, "unknown scenario %s\n", c.c_str());
            continue;
        }
        it->second();
    }
    for (const std::string& m : messages.shown) std::printf("message: %s\n", m.c_str());
    std::printf("peak memory %ld MB\n", peakMB());
    // The folder is left before remove_all deletes it with every generated file.
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
