// The XML mesh reader on a generated 10 m elevation file of 1125 x 750
// tuples (the size of one tile), scan, fill and raster output, best of three,
// beside a python peer in the same run (ElementTree, pyproj, the same raster
// written). Works in a folder under the system's temporary folder, removed
// at the end.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_common.h"
#include "core/coord_systems.h"
#include "core/projection.h"
#include "importers/xml_grid.h"
#include "importers/xml_scan.h"

namespace fs = std::filesystem;
using namespace tv;

namespace {

// Column and row counts of the generated grid; the file's high limits are these minus one.
constexpr int kCols = 1125, kRows = 750;

// Writes one generated elevation coverage: a fixed envelope and grid limits, then kCols × kRows
// tuples in CRLF lines. The tuples run column-fastest, matching the declared +x-y sequence rule.
void WriteElevation(const fs::path& path) {
    std::ofstream o(path, std::ios::binary);
    o << "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
         "<Dataset xmlns:gml=\"http://www.opengis.net/gml/3.2\">\r\n<DEM>\r\n<mesh>53394611</mesh>\r\n"
         "<coverage gml:id=\"c1\">\r\n<gml:boundedBy>\r\n<gml:Envelope srsName=\"fguuid:jgd2011.bl\">\r\n"
         "<gml:lowerCorner>35.666666667 139.75</gml:lowerCorner>\r\n"
         "<gml:upperCorner>35.675 139.7625</gml:upperCorner>\r\n</gml:Envelope>\r\n</gml:boundedBy>\r\n"
         "<gml:gridDomain>\r\n<gml:Grid dimension=\"2\" gml:id=\"g1\">\r\n<gml:limits>\r\n<gml:GridEnvelope>\r\n"
         "<gml:low>0 0</gml:low>\r\n<gml:high>"
      << kCols - 1 << " " << kRows - 1
      << "</gml:high>\r\n</gml:GridEnvelope>\r\n</gml:limits>\r\n<gml:axisLabels>x y</gml:axisLabels>\r\n"
         "</gml:Grid>\r\n</gml:gridDomain>\r\n<gml:rangeSet>\r\n<gml:DataBlock>\r\n"
         "<gml:rangeParameters><gml:QuantityList uom=\"m\"/></gml:rangeParameters>\r\n<gml:tupleList>\r\n";
    char b[64];
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            // Heights follow a repeating ramp from 10.00 to 509.99 m. The integer sum is reduced
            // modulo 50000 before dividing, e.g. row 1, column 2 gives 7 + 26 = 33, hence 10.33.
            std::snprintf(b, sizeof b, "ground,%.2f\r\n", 10 + (r * 7 + c * 13) % 50000 / 100.0);
            o << b;
        }
    o << "</gml:tupleList>\r\n</gml:DataBlock>\r\n</gml:rangeSet>\r\n<gml:coverageFunction>\r\n<gml:GridFunction>\r\n"
         "<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>\r\n<gml:startPoint>0 0</gml:startPoint>\r\n"
         "</gml:GridFunction>\r\n</gml:coverageFunction>\r\n</coverage>\r\n</DEM>\r\n</Dataset>\r\n";
}

// One full pass: scan for the tuple list, take the grid geometry, project the corners and write
// the raster. Returns the first non-empty message, or else the writer's result.
std::string RunOnce(const fs::path& dir) {
    XmlScanSettings scan;
    scan.xmlPath = (dir / "dem.xml").string();
    scan.outFolder = dir.string();
    scan.kind = XmlDataKind::Elevation;
    scan.context = XmlContextDefaults(XmlDataKind::Elevation);
    scan.tag = "gml:tupleList";
    XmlScanResult found = XmlTagScan(scan);
    if (!found.message.empty()) return found.message;
    XmlGridSettings s;
    // The corner degrees land in s.limits; below, they are projected about a zone meridian chosen
    // from their mean longitude.
    if (std::string m = XmlGridGeometry(found, "", "", s.limits); !m.empty()) return m;
    ProjectionOrigin o = UtmZoneRule(0, 0, (s.limits.lowerLon + s.limits.upperLon) / 2);
    const TransverseMercator tm = MakeProjection(o, Ellipsoid::GRS80);
    // The lower corner gives the starting x and y, the upper corner the ending ones.
    tm.project(s.limits.lowerLat, s.limits.lowerLon, s.xfrom, s.yfrom);
    tm.project(s.limits.upperLat, s.limits.upperLon, s.xto, s.yto);
    s.workFolder = dir.string();
    s.outputPath = (dir / "dem.csv").string();
    // The comment is the file name followed by the header the scan found.
    s.comment = "dem.xml" + found.header;
    s.kind = XmlDataKind::Elevation;
    return XmlGridWrite(s);
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / "tovelari_xml_grid_bench";
    // The folder name is fixed, so anything left by an earlier run is cleared first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::current_path(dir);
    WriteElevation(dir / "dem.xml");
    std::printf("elevation file: %d x %d tuples, %.1f MB\n", kCols, kRows,
                static_cast<double>(fs::file_size(dir / "dem.xml")) / 1e6);
    // Peak memory so far, which already includes writing the generated file, to set against the
    // peak after the passes.
    const long before = bench::peakMB();
    double best = 1e9;
    // All three passes overwrite the same output; the shortest wall time is kept, and a failing
    // pass prints its message without ending the loop.
    for (int i = 0; i < 3; ++i) {
        auto t0 = bench::Clock::now();
        std::string m = RunOnce(dir);
        best = std::min(best, bench::seconds(t0));
        if (!m.empty()) std::printf("failed: %s\n", m.c_str());
    }
    std::printf("XMLgrid scan, fill and raster:         %.2f s best of three, peak %ld MB (%ld MB before)\n", best,
                bench::peakMB(), before);
    {
        std::ofstream py("peer.py");
        // The peer decodes the file as cp932 and drops the XML declaration, since ElementTree
        // refuses a str that declares an encoding. It takes the central meridian as the middle of
        // a 6° zone: a mean longitude of 139.75625 gives 23 × 6 + 3 = 141. ru_maxrss is in
        // kilobytes on Linux, so dividing by 1024 gives MB.
        py << "import time, resource\n"
              "import xml.etree.ElementTree as ET\n"
              "from pyproj import Transformer\n"
              "G = '{http://www.opengis.net/gml/3.2}'\n"
              "def run():\n"
              "    text = open('dem.xml', 'rb').read().decode('cp932')\n"
              "    root = ET.fromstring(text[text.index('?>') + 2:])\n"
              "    lo = [float(v) for v in root.find('.//' + G + 'lowerCorner').text.split()]\n"
              "    up = [float(v) for v in root.find('.//' + G + 'upperCorner').text.split()]\n"
              "    high = [int(v) + 1 for v in root.find('.//' + G + 'high').text.split()]\n"
              "    tuples = root.find('.//' + G + 'tupleList').text.strip().split('\\n')\n"
              "    vals = [t.split(',')[1].strip() for t in tuples]\n"
              "    m = (lo[1] + up[1]) / 2; zone = int(m // 6) * 6 + 3\n"
              "    tr = Transformer.from_proj('+proj=longlat +ellps=GRS80', '+proj=tmerc +lat_0=0 +lon_0=%d +k=0.9996 +x_0=0 +y_0=0 +ellps=GRS80' % zone, always_xy=True)\n"
              "    x0, y0 = tr.transform(lo[1], lo[0]); x1, y1 = tr.transform(up[1], up[0])\n"
              "    nx, ny = high\n"
              "    with open('peer.csv', 'w', encoding='cp932', newline='\\r\\n') as o:\n"
              "        o.write('raster\\ndem.xml\\nvariables, 1\\n')\n"
              "        o.write('x, %d , %.15g , %.15g \\ny, %d , %.15g , %.15g \\n' % (nx, x0, x1, ny, y0, y1))\n"
              "        o.write('標高\\n')\n"
              "        for r in range(ny): o.write(','.join(vals[r * nx:(r + 1) * nx]) + '\\n')\n"
              "best = 1e9\n"
              "for i in range(3):\n"
              "    t = time.perf_counter(); run(); best = min(best, time.perf_counter() - t)\n"
              "print('peer python ElementTree and pyproj:    %.2f s best of three, peak %d MB' % (best,\n"
              "      resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024))\n";
    }
    std::fflush(stdout);
    // A non-zero status, such as a missing interpreter or module, only prints a notice.
    if (std::system("/usr/bin/python3 peer.py") != 0) std::printf("python peer failed\n");
    // Leaves the folder before removing it.
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
