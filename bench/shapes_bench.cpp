// Timings of the shape windows on generated data, file to file (the window's
// read, run, write and read-back), each beside a peer tool on the same data
// when it is installed (ogr2ogr with the SQLite dialect and SpatiaLite).
//
// Usage: shapes_bench [scenario ...] with the scenarios
//   segments   20,000 lines of 100 nodes cut into segments (VectorType option 10)
//   points     the same lines as points every 10 m (option 5)
//   join       1,000,000 shuffled points joined into 10 lines (option 9)
//   measures   every measure of 1,000 star polygons of 100 nodes (Zukeikika)
//              beside shapely (area, length, centroid, minimum rotated
//              rectangle, polylabel at a thousandth of the box)
//   coast      every measure of one polygon of 200,000 nodes
//   translate  20,000 lines of 100 nodes shifted, then turned (Translate)
//   turnraster a 2000 x 2000 raster turned by 45 degrees, beside gdalwarp
//              and gdal_translate to an ASCII grid
//   circles    100,000 circles of radius 10 at chord 0.5234 (Val2Circle),
//              beside ogr2ogr with ST_Buffer, CSV to CSV
//   tiles      the cells of a 1000 x 1000 raster as tiles (RasterToTile),
//              beside gdal_polygonize.py to GeoJSON
//   objshift   200,000 polygons of 20 nodes shifted by two variables
//              (ObjShift), beside ogr2ogr with ST_Translate
// (all of them without arguments). Runs in a fresh folder under the system's
// temporary folder, which it removes at the end.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/registry.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "shapes/attribute_shape_windows.h"
#include "shapes/translate.h"
#include "shapes/vector_type.h"
#include "shapes/zukeikika.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed wall time since `since`, taken from the steady clock so that a change to the system
// clock during a run cannot shift the result.
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Peak resident size of the whole process so far, not of the last scenario, which is why main
// prints it once at the end.
long peakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // ru_maxrss counts kilobytes on Linux, so dividing by 1024 gives whole megabytes rounded down:
    // 1,572,900 kB reports 1536.
    return u.ru_maxrss / 1024;
}

// Only the exit status counts: its output is thrown away, and each scenario asks again, so the
// check runs once per scenario.
bool haveOgr() { return std::system("ogr2ogr --version > /dev/null 2>&1") == 0; }

// Runs a peer command; its time in seconds, or -1 when it failed.
double peer(const std::string& cmd) {
    // The clock covers the whole shell command, including starting the shell and the tool.
    auto start = Clock::now();
    // Both output streams go to peer.log in the working folder; each peer overwrites the previous
    // log.
    const int rc = std::system((cmd + " > peer.log 2>&1").c_str());
    const double s = seconds(start);
    // Any nonzero status counts as failure, including the one std::system returns when the shell
    // cannot find the tool.
    if (rc != 0) {
        std::printf("  peer failed (%d): %s\n", rc, cmd.c_str());
        // The last three lines of the log usually hold the tool's own error text.
        std::system("tail -3 peer.log");
        return -1;
    }
    // Callers pass this straight to report, where -1 and a missing tool both print as no peer.
    return s;
}

// The ratio is ours over theirs, so a value below 1 means this tool was faster: 1.20 s against
// 0.60 s prints 2.00.
void report(const char* what, double ours, double theirs, const char* peerName) {
    // A failed or absent peer is passed as -1, so this test separates it from a real time.
    if (theirs > 0)
        std::printf("%-10s Tovelari %.2f s, %s %.2f s, ratio %.2f\n", what, ours, peerName, theirs, ours / theirs);
    else std::printf("%-10s Tovelari %.2f s (no peer)\n", what, ours);
}

void writeVector(VectorData& d, const std::string& path) {
    d.fitHeader();
    // A failed write is only reported on stderr; the scenario goes on and times a run on whatever
    // the file then holds.
    int erf = 0;
    FileContext ctx;
    erf = VectorFileWrite(path, d, ctx) ? 0 : 1;
    if (erf) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// 20,000 random walks of 100 nodes (steps of about 10 m), as a vector file
// and as WKT CSV.
void writeLines(const std::string& vectorPath, const std::string& wktPath, int lines, int nodes) {
    // The fixed seed makes segments, points and translate each write the same lines, so their
    // timings compare.
    std::mt19937 rng(7);
    // Start points fall anywhere in a 100 km square; each step moves up to 10 m along each axis.
    std::uniform_real_distribution<double> u(0, 100000), step(-10, 10);
    VectorData d;
    VectorSize s;
    // Room for `lines` figures with one variable is set before any figure is added.
    s.valn = 1;
    s.objn = lines;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader({"id"}, 3), 1);
    std::ofstream wkt(wktPath, std::ios::binary);
    wkt << "id,WKT\n";
    for (int i = 1; i <= lines; ++i) {
        const int j = d.addFigure("line", "L" + std::to_string(i));
        d.setVal(j, 1, std::to_string(i));
        d.addPart("root");
        // Starts are rounded to whole metres and steps to centimetres, so PlainText writes the
        // same short coordinates into both files.
        double x = std::round(u(rng)), y = std::round(u(rng));
        // The WKT is quoted because it contains commas, which would otherwise split the CSV field.
        wkt << i << ",\"LINESTRING (";
        for (int k = 0; k < nodes; ++k) {
            if (k) {
                x += std::round(step(rng) * 100) / 100;
                y += std::round(step(rng) * 100) / 100;
            }
            d.addNode(x, y);
            wkt << (k ? "," : "") << PlainText(x) << " " << PlainText(y);
        }
        wkt << ")\"\n";
    }
    writeVector(d, vectorPath);
}

// Opens VectorType (once) and runs one conversion on a file, read-back
// included. Returns the seconds of the read and the run.
double convert(const std::string& file, int option, const std::string& length) {
    App& app = App::instance();
    static VectorType* w = nullptr;
    if (!w) app.dispatch(nullptr, [&] { w = dynamic_cast<VectorType*>(app.show("VectorType")); });
    OptionButton* options[] = {&w->Option1, &w->Option2, &w->Option3, &w->Option4,  &w->Option5, &w->Option6,
                               &w->Option7, &w->Option8, &w->Option9, &w->Option10, &w->Option11};
    app.dispatch(w, [&] {
        w->Text7.setText(file);
        options[option - 1]->setValue(true);
        // The same length goes into Text1 and Text2; segments passes an empty text.
        w->Text1.setText(length);
        w->Text2.setText(length);
    });
    // Timing starts after the inputs are set and covers the two presses only, not the typing.
    auto start = Clock::now();
    app.dispatch(w, [&] { w->Command2.press(); });
    app.dispatch(w, [&] { w->Command4.press(); });
    const double s = seconds(start);
    // A caption other than the finished one is printed, but its time is still returned and
    // reported.
    if (w->Label11.caption() != "100% 完了")
        std::fprintf(stderr, "run ended with \"%s\"\n", w->Label11.caption().c_str());
    return s;
}

// Common start of each ogr2ogr peer: CSV output with the geometry as a WKT column, replacing any
// earlier output file.
const char* kOgr = "ogr2ogr -f CSV -lco GEOMETRY=AS_WKT -overwrite";

void segments() {
    // The lines are written again, with the same seed, so each scenario reads freshly written
    // data.
    writeLines("lines.csv", "lines_wkt.csv", 20000, 100);
    const double ours = convert("lines.csv", 10, "");
    double theirs = -1;
    if (haveOgr())
        theirs = peer(std::string(kOgr) +
                      " seg_peer.csv lines_wkt.csv -dialect sqlite -explodecollections -sql "
                      "\"SELECT id, ST_DissolveSegments(GEOMETRY) AS geom FROM lines_wkt\"");
    report("segments", ours, theirs, "ogr2ogr");
}

void points() {
    writeLines("lines.csv", "lines_wkt.csv", 20000, 100);
    // "10" is the point spacing in metres.
    const double ours = convert("lines.csv", 5, "10");
    double theirs = -1;
    if (haveOgr())
        theirs = peer(std::string(kOgr) +
                      " pts_peer.csv lines_wkt.csv -dialect sqlite -explodecollections -sql "
                      "\"SELECT id, ST_Line_Interpolate_Equidistant_Points(GEOMETRY, 10) AS geom FROM lines_wkt\"");
    report("points", ours, theirs, "ogr2ogr");
}

void join() {
    // Point i goes to line G(i % 10) at order i / 10: i = 123 becomes G3, order 12, at node (12,
    // 3). Each line thus gets 100,000 points.
    const int n = 1000000, groups = 10;
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::mt19937 rng(11);
    // Shuffling leaves the file order unrelated to the line order, so both tools must sort by name
    // and order.
    std::shuffle(order.begin(), order.end(), rng);
    VectorData d;
    VectorSize s;
    s.valn = 2;
    s.objn = n;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader({"LineName$", "PointOrder"}, 3), 2);
    std::ofstream csv("pts.csv", std::ios::binary);
    csv << "name,ord,x,y\n";
    for (int i : order) {
        const std::string g = "G" + std::to_string(i % groups);
        const int k = i / groups;
        const int j = d.addFigure("point", "p" + std::to_string(i));
        d.setVal(j, 1, g);
        d.setVal(j, 2, std::to_string(k));
        d.addPart("");
        d.addNode(k, i % groups);
        // The peer's CSV names the coordinate columns x and y, matching the -oo options of its
        // command.
        csv << g << "," << k << "," << k << "," << i % groups << "\n";
    }
    csv.close();
    writeVector(d, "points.csv");
    // The data is emptied before the timed run, which reads the file itself.
    d.clear();
    const double ours = convert("points.csv", 9, "");
    double theirs = -1;
    if (haveOgr())
        theirs = peer(std::string(kOgr) +
                      " join_peer.csv pts.csv -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y -oo AUTODETECT_TYPE=YES "
                      "-dialect sqlite -sql \"SELECT name, MakeLine(GEOMETRY) AS geom FROM "
                      "(SELECT * FROM pts ORDER BY name, ord) GROUP BY name\"");
    report("join", ours, theirs, "ogr2ogr");
}

// Star polygons: n nodes alternating between an outer and an inner radius,
// as a vector file and as WKT CSV.
void writeStars(const std::string& vectorPath, const std::string& wktPath, int figures, int nodes, double size = 1) {
    // A fixed seed, and one different from the lines, so measures and coast build the same shapes
    // on every run.
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 100000), r(0.3, 1.0);
    VectorData d;
    VectorSize s;
    s.valn = 1;
    s.objn = figures;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader({"id"}, 3), 1);
    std::ofstream wkt(wktPath, std::ios::binary);
    wkt << "id,WKT\n";
    for (int i = 1; i <= figures; ++i) {
        const int j = d.addFigure("polygon", "S" + std::to_string(i));
        d.setVal(j, 1, std::to_string(i));
        d.addPart("out");
        // The outer radius is 50 to 550 times `size`: u / 200 spans 0 to 500 and is rounded.
        const double cx = std::round(u(rng)), cy = std::round(u(rng)), big = (50 + std::round(u(rng) / 200)) * size;
        wkt << i << ",\"POLYGON ((";
        std::string first;
        for (int k = 0; k < nodes; ++k) {
            const double a = 6.283185307179586 * k / nodes;
            // Odd nodes sit at half of a fraction from 0.3 to 1.0, so inner points lie at 0.15 to
            // 0.5 of the outer radius and outer ones at 0.3 to 1.0.
            const double rr = big * (k % 2 ? 0.5 * r(rng) : r(rng));
            const double x = std::round((cx + rr * std::cos(a)) * 100) / 100,
                         y = std::round((cy + rr * std::sin(a)) * 100) / 100;
            d.addNode(x, y);
            const std::string pt = PlainText(x) + " " + PlainText(y);
            if (k == 0) first = pt;
            wkt << (k ? "," : "") << pt;
        }
        // A WKT ring must end on its first point, so that point is repeated here; the vector file
        // gets each node once.
        wkt << "," << first << "))\"\n";
    }
    writeVector(d, vectorPath);
}

// The field size limit is raised because the python csv module rejects long fields by default, and
// the coast polygon's single WKT field runs to millions of characters. The polylabel tolerance is
// a thousandth of the larger side of the bounding box.
const char* kShapelyScript = R"(import csv, sys, time
from shapely import wkt
from shapely.ops import polylabel
csv.field_size_limit(1 << 30)
out = open(sys.argv[2], 'w')
for row in csv.DictReader(open(sys.argv[1])):
    g = wkt.loads(row['WKT'])
    minx, miny, maxx, maxy = g.bounds
    c = g.centroid
    r = g.minimum_rotated_rectangle
    p = polylabel(g, tolerance=max(maxx - minx, maxy - miny) / 1000)
    out.write('%s,%r,%r,%r,%r,%r,%r,%r\n' % (row['id'], g.area, g.length, c.x, c.y, r.area, p.x, p.y))
)";

double shapely(const std::string& wktPath) {
    // Returns -1, shown as no peer, when /usr/bin/python3 cannot import shapely.
    if (std::system("/usr/bin/python3 -c 'import shapely' > /dev/null 2>&1") != 0) return -1;
    std::ofstream("measures.py") << kShapelyScript;
    // timeout stops the script after 300 s; its nonzero status then makes peer return -1.
    return peer("timeout 300 /usr/bin/python3 measures.py " + wktPath + " shapely_out.csv");
}

double measure(const std::string& file) {
    App& app = App::instance();
    static Zukeikika* w = nullptr;
    // Kept across calls like the VectorType window; all eight measures are switched on each time.
    if (!w) app.dispatch(nullptr, [&] { w = dynamic_cast<Zukeikika*>(app.show("Zukeikika")); });
    app.dispatch(w, [&] {
        w->Text11.setText(file);
        for (CheckBox* c :
             {&w->Check1, &w->Check2, &w->Check3, &w->Check4, &w->Check5, &w->Check6, &w->Check7, &w->Check8})
            c->setValue(1);
    });
    auto start = Clock::now();
    app.dispatch(w, [&] { w->Command4.press(); });
    const double s = seconds(start);
    // This window's finished caption differs from VectorType's, so each window is checked against
    // its own.
    if (w->Label18.caption() != "100% 終了")
        std::fprintf(stderr, "run ended with \"%s\"\n", w->Label18.caption().c_str());
    return s;
}

void measures() {
    writeStars("stars.csv", "stars_wkt.csv", 1000, 100);
    const double ours = measure("stars.csv");
    report("measures", ours, shapely("stars_wkt.csv"), "shapely");
}

void coast() {
    // One star with size 1000, so its outer radius lies between 50 and 550 km.
    writeStars("coast.csv", "coast_wkt.csv", 1, 200000, 1000);
    const double ours = measure("coast.csv");
    report("coast", ours, shapely("coast_wkt.csv"), "shapely");
}

// Options 1 and 2 pick Option1 and Option2; any other number picks Option3. `set` fills that
// option's fields in the same dispatch, before the timed press.
double move(const std::string& file, int option, const std::function<void(Translate*)>& set) {
    App& app = App::instance();
    static Translate* w = nullptr;
    if (!w) app.dispatch(nullptr, [&] { w = dynamic_cast<Translate*>(app.show("Translate")); });
    app.dispatch(w, [&] {
        w->Text11.setText(file);
        (option == 1 ? w->Option1 : option == 2 ? w->Option2 : w->Option3).setValue(true);
        set(w);
    });
    auto start = Clock::now();
    app.dispatch(w, [&] { w->Command4.press(); });
    const double s = seconds(start);
    if (w->Label18.caption() != "100% 終了")
        std::fprintf(stderr, "run ended with \"%s\"\n", w->Label18.caption().c_str());
    return s;
}

void translate() {
    writeLines("lines.csv", "lines_wkt.csv", 20000, 100);
    // Both runs are given lines.csv as input, and their times are added; the peer does the shift
    // and the turn in one statement.
    double ours = move("lines.csv", 1, [](Translate* w) {
        w->Text1.setText("100");
        w->Text2.setText("-50");
    });
    ours += move("lines.csv", 2, [](Translate* w) {
        // A turn of 30 degrees, with Text5 and Text6 set to 0.
        w->Text3.setText("30");
        w->Text5.setText("0");
        w->Text6.setText("0");
    });
    double theirs = -1;
    if (haveOgr())
        theirs = peer(std::string(kOgr) +
                      " moved_peer.csv lines_wkt.csv -dialect sqlite -sql "
                      "\"SELECT id, RotateCoords(ShiftCoords(GEOMETRY, 100, -50), 30) AS geom FROM lines_wkt\"");
    report("translate", ours, theirs, "ogr2ogr");
}

void turnraster() {
    const int n = 2000;
    {
        // The same random values go into two files: the tool's raster CSV, whose rows end with a
        // comma and CRLF, and an ASCII grid for GDAL.
        std::ofstream r("image.csv", std::ios::binary), a("image.asc", std::ios::binary);
        // Header lines give the title, one variable, the x and y pixel counts with their ranges 0
        // to n, and the variable name.
        r << "raster\r\nimage\r\nvariables, 1 \r\nx, " << n << " , 0 , " << n << " \r\ny, " << n << " , 0 , " << n
          << " \r\nband\r\n";
        a << "ncols " << n << "\nnrows " << n << "\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
        // Values are whole numbers 0 to 255, so the Int16 band type below holds them.
        std::mt19937 rng(9);
        std::uniform_int_distribution<int> v(0, 255);
        std::string line, aline;
        for (int row = 0; row < n; ++row) {
            line.clear();
            aline.clear();
            for (int c = 0; c < n; ++c) {
                const std::string t = std::to_string(v(rng));
                line += t;
                line += ',';
                aline += t;
                aline += ' ';
            }
            r << line << "\r\n";
            a << aline << "\n";
        }
    }
    const double ours = move("image.csv", 2, [](Translate* w) {
        w->Text3.setText("45");
        w->Text5.setText("0");
        w->Text6.setText("0");
    });
    double theirs = -1;
    if (std::system("gdalwarp --version > /dev/null 2>&1") == 0) {
        // The same grid with a geotransform turned by 45 degrees.
        const double h = std::sqrt(0.5);
        std::ofstream("turned.vrt") << "<VRTDataset rasterXSize=\"" << n << "\" rasterYSize=\"" << n
                                    << "\"><GeoTransform>0, " << h << ", " << h << ", 0, " << h << ", " << -h
                                    << "</GeoTransform><VRTRasterBand dataType=\"Int16\" band=\"1\"><SimpleSource>"
                                       "<SourceFilename relativeToVRT=\"1\">image.asc</SourceFilename>"
                                       "<SourceBand>1</SourceBand></SimpleSource></VRTRasterBand></VRTDataset>\n";
        // The parentheses run both steps in one subshell, so the log redirect covers both and the
        // status is that of the pair joined by &&.
        theirs = peer(
            "(gdalwarp -overwrite -r near turned.vrt turned.tif && gdal_translate -of AAIGrid turned.tif turned.asc)");
    }
    report("turnraster", ours, theirs, "gdalwarp");
}

void circles() {
    const int n = 100000;
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> u(0, 100000);
    VectorData d;
    VectorSize s;
    s.valn = 3;
    s.objn = n;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader({"cx", "cy", "r"}, 3), 3);
    std::ofstream csv("centres.csv", std::ios::binary);
    csv << "id,x,y\n";
    for (int i = 1; i <= n; ++i) {
        // Centres are whole metres; every circle gets radius 10 through the r variable.
        const double x = std::round(u(rng)), y = std::round(u(rng));
        const int j = d.addFigure("point", "c" + std::to_string(i));
        d.setVal(j, 1, PlainText(x));
        d.setVal(j, 2, PlainText(y));
        d.setVal(j, 3, "10");
        d.addPart("");
        d.addNode(x, y);
        csv << i << "," << PlainText(x) << "," << PlainText(y) << "\n";
    }
    csv.close();
    writeVector(d, "centres_v.csv");
    App& app = App::instance();
    Val2Circle* w = nullptr;
    app.dispatch(nullptr, [&] { w = dynamic_cast<Val2Circle*>(app.show("Val2Circle")); });
    app.dispatch(w, [&] {
        w->Text11.setText("centres_v.csv");
        w->Text7.setText("circles.csv");
        w->Text5.setText("0.5234");
    });
    // The timed span covers Command1, entering the variable names and Command4, in that order; the
    // names are entered only after Command1 has run.
    auto start = Clock::now();
    app.dispatch(w, [&] { w->Command1.press(); });
    app.dispatch(w, [&] {
        w->Text1.setText("cx");
        w->Text2.setText("cy");
        w->Text3.setText("r");
    });
    app.dispatch(w, [&] { w->Command4.press(); });
    const double ours = seconds(start);
    double theirs = -1;
    if (haveOgr())
        theirs = peer(std::string(kOgr) +
                      " circles_peer.csv centres.csv -oo X_POSSIBLE_NAMES=x -oo Y_POSSIBLE_NAMES=y -dialect sqlite "
                      "-sql \"SELECT id, ST_Buffer(GEOMETRY, 10, 30) AS geom FROM centres\"");
    report("circles", ours, theirs, "ogr2ogr");
}

void tiles() {
    const int n = 1000;
    {
        std::ofstream r("tiles.csv", std::ios::binary), a("tiles.asc", std::ios::binary);
        r << "raster\r\ntiles\r\nvariables, 1 \r\nx, " << n << " , 0 , " << n << " \r\ny, " << n << " , 0 , " << n
          << " \r\nv\r\n";
        a << "ncols " << n << "\nnrows " << n << "\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
        for (int row = 0; row < n; ++row) {
            std::string line, aline;
            for (int c = 0; c < n; ++c) {
                // Cell values row * n + c are all distinct: row 2, column 5 of a 1000 grid holds
                // 2005.
                const std::string t = std::to_string(row * n + c);
                line += t + ",";
                aline += t + " ";
            }
            r << line << "\r\n";
            a << aline << "\n";
        }
    }
    App& app = App::instance();
    RasterToTile* w = nullptr;
    app.dispatch(nullptr, [&] { w = dynamic_cast<RasterToTile*>(app.show("RasterToTile")); });
    app.dispatch(w, [&] {
        w->Text11.setText("tiles.csv");
        w->Text7.setText("tile_out.csv");
    });
    auto start = Clock::now();
    app.dispatch(w, [&] { w->Command1.press(); });
    app.dispatch(w, [&] {
        // The first list entry is selected before Command2, and Command4 runs after both.
        w->List1.setListIndex(0);
        w->Command2.press();
    });
    app.dispatch(w, [&] { w->Command4.press(); });
    const double ours = seconds(start);
    double theirs = -1;
    // Either test is enough to count gdal_polygonize.py as installed.
    if (std::system("gdal_polygonize.py --help > /dev/null 2>&1") == 0 ||
        std::system("command -v gdal_polygonize.py > /dev/null 2>&1") == 0)
        theirs = peer("gdal_polygonize.py -q tiles.asc -f GeoJSON tiles_peer.geojson");
    report("tiles", ours, theirs, "gdal_polygonize");
}

void objshift() {
    // 200,000 polygons, each a ring of 20 nodes at radius 20 m.
    const int n = 200000, nodes = 20;
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(0, 100000), small(-50, 50);
    VectorData d;
    VectorSize s;
    s.valn = 2;
    s.objn = n;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader({"dx", "dy"}, 3), 2);
    std::ofstream wkt("polys_wkt.csv", std::ios::binary);
    wkt << "id,dx,dy,WKT\n";
    for (int i = 1; i <= n; ++i) {
        const int j = d.addFigure("polygon", "g" + std::to_string(i));
        // Shifts are whole numbers from -50 to 50, stored as variables dx and dy and as columns of
        // the peer's CSV.
        const std::string dx = PlainText(std::round(small(rng))), dy = PlainText(std::round(small(rng)));
        d.setVal(j, 1, dx);
        d.setVal(j, 2, dy);
        d.addPart("out");
        const double cx = std::round(u(rng)), cy = std::round(u(rng));
        wkt << i << "," << dx << "," << dy << ",\"POLYGON ((";
        std::string first;
        for (int k = 0; k < nodes; ++k) {
            const double a = 6.283185307179586 * k / nodes;
            const double x = std::round((cx + 20 * std::cos(a)) * 100) / 100,
                         y = std::round((cy + 20 * std::sin(a)) * 100) / 100;
            d.addNode(x, y);
            const std::string pt = PlainText(x) + " " + PlainText(y);
            if (!k) first = pt;
            wkt << (k ? "," : "") << pt;
        }
        wkt << "," << first << "))\"\n";
    }
    wkt.close();
    writeVector(d, "polys.csv");
    d.clear();
    App& app = App::instance();
    ObjShift* w = nullptr;
    app.dispatch(nullptr, [&] { w = dynamic_cast<ObjShift*>(app.show("ObjShift")); });
    app.dispatch(w, [&] {
        w->Text7.setText("polys.csv");
        w->Text11.setText("polys_out.csv");
        // Check1 is switched off before the timed run.
        w->Check1.setValue(0);
    });
    auto start = Clock::now();
    // As in circles, the variable names are entered only after the first press and before the
    // final one.
    app.dispatch(w, [&] { w->Command2.press(); });
    app.dispatch(w, [&] {
        w->Text3.setText("dx");
        w->Text4.setText("dy");
    });
    app.dispatch(w, [&] { w->Command1.press(); });
    const double ours = seconds(start);
    double theirs = -1;
    if (haveOgr())
        theirs = peer(std::string(kOgr) +
                      " polys_peer.csv polys_wkt.csv -oo AUTODETECT_TYPE=YES -dialect sqlite -sql "
                      "\"SELECT id, ST_Translate(GEOMETRY, dx, dy, 0) AS geom FROM polys_wkt\"");
    report("objshift", ours, theirs, "ogr2ogr");
}

}  // namespace

int main(int argc, char** argv) {
    // Each scenario name maps to its function; names on the command line run in the order given,
    // and a repeated name runs again.
    const std::map<std::string, std::function<void()>> scenarios = {
        {"segments", segments},     {"points", points},   {"join", join},
        {"measures", measures},     {"coast", coast},     {"translate", translate},
        {"turnraster", turnraster}, {"circles", circles}, {"tiles", tiles},
        {"objshift", objshift}};
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i) chosen.push_back(argv[i]);
    // Without arguments all ten run in this fixed order.
    if (chosen.empty())
        chosen = {"segments",  "points",     "join",    "measures", "coast",
                  "translate", "turnraster", "circles", "tiles",    "objshift"};

    // The process id in the folder name keeps two runs at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("tovelari_shapes_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // All files are written with relative names, so they all land in this folder.
    fs::current_path(dir);
    // Messages the windows show are collected here instead of being displayed, and printed after
    // all scenarios.
    RecordingMessages messages;
    App& app = App::instance();
    app.setMessageService(&messages);
    // The windows must be registered before any scenario calls app.show.
    RegisterAllForms(app);
    for (const std::string& c : chosen) {
        auto it = scenarios.find(c);
        // An unknown name is reported and skipped; the other scenarios still run.
        if (it == scenarios.end()) {
            std::fprintf(stderr, "unknown scenario %s\n", c.c_str());
            continue;
        }
        it->second();
    }
    for (const std::string& m : messages.shown) std::printf("message: %s\n", m.c_str());
    std::printf("peak memory %ld MB\n", peakMB());
    // The working folder is left first so that the folder can be removed.
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
