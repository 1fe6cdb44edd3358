// Timings of the shape windows on generated data, file to file (the window's
// read, run, write and read-back), each beside a peer tool on the same data
// when it is installed (ogr2ogr with the SQLite dialect and SpatiaLite).
//
// Usage: shapes_bench [scenario ...] with the scenarios
//   segments   20,000 lines of 100 nodes cut into segments (VectorType option 10)
//   points     the same lines as points every 10 m (option 5)
//   join       1,000,000 shuffled points joined into 10 lines (option 9)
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
#include "shapes/vector_type.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

long peakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

bool haveOgr() { return std::system("ogr2ogr --version > /dev/null 2>&1") == 0; }

// Runs a peer command; its time in seconds, or -1 when it failed.
double peer(const std::string& cmd) {
    auto start = Clock::now();
    const int rc = std::system((cmd + " > peer.log 2>&1").c_str());
    const double s = seconds(start);
    if (rc != 0) {
        std::printf("  peer failed (%d): %s\n", rc, cmd.c_str());
        return -1;
    }
    return s;
}

void report(const char* what, double ours, double theirs, const char* peerName) {
    if (theirs > 0)
        std::printf("%-10s Tovelari %.2f s, %s %.2f s, ratio %.2f\n", what, ours, peerName, theirs, ours / theirs);
    else
        std::printf("%-10s Tovelari %.2f s (no peer)\n", what, ours);
}

void writeVector(VectorData& d, const std::string& path) {
    d.fitHeader();
    int erf = 0;
    FileContext ctx;
    VectorFileWrite(erf, path, d, ctx);
    if (erf) std::fprintf(stderr, "cannot write %s\n", path.c_str());
}

// 20,000 random walks of 100 nodes (steps of about 10 m), as a vector file
// and as WKT CSV.
void writeLines(const std::string& vectorPath, const std::string& wktPath, int lines, int nodes) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 100000), step(-10, 10);
    VectorData d;
    VectorSize s;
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
        double x = std::round(u(rng)), y = std::round(u(rng));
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
        w->Text1.setText(length);
        w->Text2.setText(length);
    });
    auto start = Clock::now();
    app.dispatch(w, [&] { w->Command2.press(); });
    app.dispatch(w, [&] { w->Command4.press(); });
    const double s = seconds(start);
    if (w->Label11.caption() != "100% 完了")
        std::fprintf(stderr, "run ended with \"%s\"\n", w->Label11.caption().c_str());
    return s;
}

const char* kOgr = "ogr2ogr -f CSV -lco GEOMETRY=AS_WKT -overwrite";

void segments() {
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
    const double ours = convert("lines.csv", 5, "10");
    double theirs = -1;
    if (haveOgr())
        theirs = peer(std::string(kOgr) +
                      " pts_peer.csv lines_wkt.csv -dialect sqlite -explodecollections -sql "
                      "\"SELECT id, ST_Line_Interpolate_Equidistant_Points(GEOMETRY, 10) AS geom FROM lines_wkt\"");
    report("points", ours, theirs, "ogr2ogr");
}

void join() {
    const int n = 1000000, groups = 10;
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    std::mt19937 rng(11);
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
        csv << g << "," << k << "," << k << "," << i % groups << "\n";
    }
    csv.close();
    writeVector(d, "points.csv");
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

}  // namespace

int main(int argc, char** argv) {
    const std::map<std::string, std::function<void()>> scenarios = {
        {"segments", segments}, {"points", points}, {"join", join}};
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; ++i) chosen.push_back(argv[i]);
    if (chosen.empty()) chosen = {"segments", "points", "join"};

    const fs::path dir = fs::temp_directory_path() / ("tovelari_shapes_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);
    RecordingMessages messages;
    App& app = App::instance();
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
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
