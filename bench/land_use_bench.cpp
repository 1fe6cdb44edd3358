// Two imports of plane-coordinate public data on generated files, each beside
// a python peer doing the same job in the same run:
//  1. a base map layer of 20,000 polygons joined from 60,000 arcs (peer: the
//     same files joined with dictionaries and written in the same layout);
//  2. land-use shares of 100 tiles (10 x 10) into a 400 x 300 raster of 100 m
//     cells (peer: numpy fixed-width parse, np.add.at, savetxt).
// Usage: land_use_bench [polygons]. Works in a folder under the system's
// temporary folder, removed at the end.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "core/raster_data.h"
#include "core/raster_file.h"
#include "importers/kiban2500.h"
#include "importers/land_use_tiles.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// Header record with the record count n; the python peer reads fields 8 and 9 (-1000 and 2000) as
// offsets added to x and y of every arc node.
std::string Header(long long n) {
    return "DK,5339,x,0," + std::to_string(n) + ",0,9,1,-1000,2000,-1000,2500,-500,2500,-500,2000\r\n";
}

void WriteGaiku(const fs::path& dir, int polygons) {
    fs::create_directories(dir);
    // Three arcs per polygon: 20,000 polygons give 60,000 arcs.
    const int arcs = 3 * polygons;
    std::ofstream arc(dir / "gaiku.arc", std::ios::binary);
    arc << Header(arcs);
    for (int a = 1; a <= arcs; ++a) {
        // Arcs sit on a 3-unit grid of 997 per row, each a unit square of 4 nodes; arc 1000 lies
        // at x = 9, y = 3.
        double x = (a % 997) * 3.0, y = (a / 997) * 3.0;
        arc << "a,1," << a << ",4," << x << "," << y << "," << x + 1 << "," << y << "," << x + 1 << "," << y + 1 << ","
            << x << "," << y + 1 << "\r\n";
    }
    std::ofstream pgn(dir / "gaiku.pgn", std::ios::binary);
    pgn << Header(polygons);
    // Polygon records in reverse order, so that a search in file order
    // would walk far for every item.
    for (int p = polygons; p >= 1; --p)
        pgn << "p," << p << ",3,u,v," << 3 * p - 2 << "," << -(3 * p - 1) << "," << 3 * p << "\r\n";
    std::ofstream atr(dir / "GAIKU.ATR", std::ios::binary);
    atr << Header(polygons);
    // Attribute record: code G0..G6, the polygon number, a count of 5 and five values, which the
    // peer takes as fields 3 to 7.
    for (int p = 1; p <= polygons; ++p) atr << "G" << p % 7 << "," << p << ",5,13101,001,ab," << p << ",\r\n";
}

// A 10 x 10 block of tiles, aa 53..62 by bb 24..33; each row is a 7-character prefix, kTileColumns
// two-character codes and CRLF, which the peer reads as 809 bytes per row.
void WriteTiles(const fs::path& dir) {
    fs::create_directories(dir / "LUDATA");
    fs::create_directories(dir / "DATA");
    std::string rec;
    for (int aa = 53; aa <= 62; ++aa)
        for (int bb = 24; bb <= 33; ++bb) {
            std::string s;
            for (int i = 1; i <= kTileRows; ++i) {
                s += "0000000";
                for (int j = 1; j <= kTileColumns; ++j) {
                    char b[12];
                    // Codes stay in 1..19; for i = 1, j = 1, aa = 53, bb = 24: 7 + 3 + 77 = 87, 87
                    // % 19 = 11, code 12.
                    std::snprintf(b, sizeof b, "%2d", (i * 7 + j * 3 + aa + bb) % 19 + 1);
                    s += b;
                }
                s += "\r\n";
            }
            std::ofstream(dir / "LUDATA" / CapitalTileName("", '5', aa, bb), std::ios::binary) << s;
        }
}

}  // namespace

int main(int argc, char** argv) {
    const int polygons = argc > 1 ? std::atoi(argv[1]) : 20000;
    const fs::path dir = fs::temp_directory_path() / "tovelari_land_use_bench";
    // The folder name is fixed, so files left by an earlier run are cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    // The python scripts open their inputs and outputs by relative paths, so the run works inside
    // the folder.
    fs::current_path(dir);

    // 1. Base map layer.
    WriteGaiku(dir / "5339" / "GAIKU", polygons);
    Kiban2500Settings s;
    s.inFolder = (dir / "5339" / "GAIKU").string();
    s.fileNames = {"GAIKU.ATR", "gaiku.arc", "gaiku.pgn"};
    s.sheet = "5339";
    s.outFolder = (dir / "out").string();
    auto t0 = bench::Clock::now();
    Kiban2500Result r = Kiban2500Run(s, Feedback());
    std::printf("Kiban2500 GAIKU %d polygons from %d arcs: %.2f s %s\n", polygons, 3 * polygons, bench::seconds(t0),
                r.message.c_str());
    // The peers always use this interpreter, not the first python3 on the path.
    const char* python = "/usr/bin/python3";
    {
        std::ofstream py("join.py");
        py << "import time\n"
              "t = time.perf_counter()\n"
              "def rows(p):\n"
              "    f = open(p, encoding='cp932').read().replace('\\r\\n', '\\n').split('\\n')\n"
              "    h = f[0].split(','); return h, [l.split(',') for l in f[1:] if l]\n"
              "h, arcs = rows('5339/GAIKU/gaiku.arc')\n"
              "X0, Y0 = float(h[8]), float(h[9])\n"
              "arc = {}\n"
              "for a in arcs:\n"
              "    m = int(a[3]); v = list(map(float, a[4:4 + 2 * m]))\n"
              "    arc.setdefault(int(a[2]), [(v[2 * k + 1] + Y0, v[2 * k] + X0) for k in range(m)])\n"
              "_, pg = rows('5339/GAIKU/gaiku.pgn')\n"
              "pgn = {}\n"
              "for p in pg: pgn.setdefault(int(p[1]), [int(x) for x in p[5:5 + int(p[2])]])\n"
              "_, at = rows('5339/GAIKU/GAIKU.ATR')\n"
              "figs = []\n"
              "for a in at:\n"
              "    pts = []\n"
              "    for ref in pgn[int(a[1])]:\n"
              "        q = arc.get(abs(ref))\n"
              "        if q is None: continue\n"
              "        pts += q if ref > 0 else q[::-1]\n"
              "    figs.append((a, pts))\n"
              "M = max(len(p) for _, p in figs)\n"
              "def num(v): return ('%.15g' % v) if v < 0 else ' %.15g' % v\n"
              "with open('out/peer.csv', 'w', encoding='cp932', newline='\\r\\n') as o:\n"
              "    o.write('vector\\ncomment\\n')\n"
              "    o.write('color,code$,a,b,c,d,e,Type$,Name$,NodeNum' + ''.join(',xy%d' % i for i in range(1, 2 * M + 1)) + '\\n')\n"
              "    for a, pts in figs:\n"
              "        vals = (a[3:3 + int(a[2])] + [''] * 5)[:5]\n"
              "        c = [num(v) for p in pts for v in p] + [''] * (2 * M - 2 * len(pts))\n"
              "        o.write('1,' + a[0] + ',' + ','.join(vals) + ',polygon,5339_' + a[1] + ',' + num(len(pts)) + ',' + ''.join(x + ',' for x in c) + '\\n')\n"
              "print('peer python dictionaries:               %.2f s' % (time.perf_counter() - t))\n";
    }
    // Flushes the line above so it appears before the child's output when stdout goes to a file or
    // pipe.
    std::fflush(stdout);
    if (std::system((std::string(python) + " join.py").c_str()) != 0) std::printf("python peer failed\n");

    // 2. Land-use shares.
    WriteTiles(dir / "cd");
    RasterData raster;
    RasterSize size;
    size.valn = 1;
    size.pixelx = 400;
    size.pixely = 300;
    // 40,000 m across 400 cells and 30,000 m across 300 cells make 100 m cells; in the peer bb =
    // 24 starts at x = 16005 and aa = 62 ends at y = -158995, both inside these bounds.
    size.xfrom = 16000;
    size.xto = 56000;
    size.yfrom = -159000;
    size.yto = -129000;
    raster.dimension(size);
    raster.xfrom = size.xfrom;
    raster.xto = size.xto;
    raster.yfrom = size.yfrom;
    raster.yto = size.yto;
    // One existing value; the 19 names c1..c19 match tile codes 1..19, each code's share going to
    // the value of that name.
    raster.setValname(1, "old");
    std::vector<std::string> names;
    for (int k = 1; k <= 19; ++k) names.push_back("c" + std::to_string(k));
    // Peak memory before the import, printed beside the later peak to show what the import added.
    const long before = bench::peakMB();
    t0 = bench::Clock::now();
    std::string m = AddLandUseShares(raster, (dir / "cd" / "LUDATA").string(), "", '5', names, Feedback());
    const double shares = bench::seconds(t0);
    FileContext ctx;
    // The write falls inside the total time printed first but outside the shares time measured
    // just before it.
    if (!RasterFileWrite("shares.csv", raster, ctx)) std::fprintf(stderr, "shares.csv not written\n");
    std::printf("LandUse2 100 tiles into 400 x 300 cells:  %.2f s (shares %.2f s), peak %ld MB (%ld MB before) %s\n",
                bench::seconds(t0), shares, bench::peakMB(), before, m.c_str());
    {
        std::ofstream py("shares.py");
        py << "import time, resource, numpy as np\n"
              "t = time.perf_counter()\n"
              "area = np.zeros((19, 300, 400))\n"
              "px, py, xf, yf = 400, 300, 16000.0, -159000.0\n"
              "for aa in range(53, 63):\n"
              "    for bb in range(24, 34):\n"
              "        b = open('cd/LUDATA/S5_%02d%02d.TDU' % (aa, bb), 'rb').read()\n"
              "        a = np.frombuffer(b, dtype=np.uint8).reshape(300, 809)[:, 7:807].reshape(300, 400, 2).astype(int)\n"
              "        d = np.where(a == 32, 0, a - 48)\n"
              "        codes = d[:, :, 0] * 10 + d[:, :, 1]\n"
              "        x = (4 * bb - 80) * 1000 + 10 * np.arange(400) + 5\n"
              "        y = -(3 * aa - 30) * 1000 - 10 * np.arange(1, 301) + 5\n"
              "        c = ((x - xf) / 40000.0 * px).astype(int)\n"
              "        r = ((y - yf) / 30000.0 * py).astype(int)\n"
              "        R, C = np.meshgrid(r, c, indexing='ij')\n"
              "        ok = (codes >= 1) & (codes <= 19)\n"
              "        np.add.at(area, (codes[ok] - 1, R[ok], C[ok]), 100)\n"
              "with open('peer_shares.csv', 'w') as o:\n"
              "    for k in range(19): np.savetxt(o, area[k][::-1], fmt='%g', delimiter=',')\n"
              "print('peer numpy:                               %.2f s, peak %d MB' % (time.perf_counter() - t,\n"
              "      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024))\n";
    }
    std::fflush(stdout);
    if (std::system((std::string(python) + " shares.py").c_str()) != 0) std::printf("numpy peer failed\n");
    // Leaves the folder before removing it.
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
