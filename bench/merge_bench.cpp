// Timings of the merge window on generated data, file to file: two vector
// files of 200,000 point figures each (half of file 2's figures share a name
// and a key with file 1) are read by the window, merged by figure name and by
// a key variable, and written. Beside it the same joins in the sqlite3 shell:
// both files imported from CSV, the key indexed, a LEFT JOIN written to CSV.
//
// Usage: merge_bench [figures] (default 200000). Runs in a fresh folder under
// the system's temporary folder, which it removes at the end.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/registry.h"
#include "attributes/vector_merge_window.h"
#include "core/numform.h"
#include "core/vector_file.h"
#include "platform/app.h"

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

// Figures named F<first>..F<first+n-1> in the given order, with the key "id"
// equal to the name's number and two numeric variables.
void writeFiles(const std::string& vectorPath, const std::string& csvPath, const std::vector<int>& numbers,
                const std::string& v1, const std::string& v2, std::mt19937& rng) {
    VectorData d;
    VectorSize s;
    s.valn = 3;
    s.objn = static_cast<int>(numbers.size());
    s.maxline = 5;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader({"id", v1, v2}, 5), 3);
    std::ofstream csv(csvPath, std::ios::binary);
    csv << "id,name," << v1 << "," << v2 << ",x,y\r\n";
    std::uniform_real_distribution<double> u(0, 1000);
    for (int k : numbers) {
        const std::string name = "F" + std::to_string(k);
        const std::string a = PlainText(std::round(u(rng) * 100) / 100);
        const std::string b = PlainText(std::round(u(rng)));
        const double x = std::round(u(rng) * 10) / 10, y = std::round(u(rng) * 10) / 10;
        const int j = d.addFigure("point", name);
        d.addPart("");
        d.addNode(x, y);
        d.setVal(j, 1, std::to_string(k));
        d.setVal(j, 2, a);
        d.setVal(j, 3, b);
        csv << k << "," << name << "," << a << "," << b << "," << PlainText(x) << "," << PlainText(y) << "\r\n";
    }
    int erf = 0;
    FileContext ctx;
    erf = VectorFileWrite(vectorPath, d, ctx) ? 0 : 1;
    if (erf) std::fprintf(stderr, "cannot write %s\n", vectorPath.c_str());
}

struct MergeTimes {
    double read = 0, run = 0;
    long long outBytes = 0;
};

// The window stays open between the runs: closing the last window ends the
// program.
MergeTimes mergeInWindow(VectorMerge* w, bool byKey, const std::string& out) {
    App& app = App::instance();
    MergeTimes t;
    app.dispatch(w, [&] {
        w->Text7.setText("f1.csv");
        w->Text11.setText("f2.csv");
        w->Check5.setValue(0);
        if (byKey) {
            w->Text13.setText("id");
            w->Option11.setValue(true);
        } else {
            w->Option7.setValue(true);
        }
        w->Text10.setText(out);
    });
    auto start = Clock::now();
    app.dispatch(w, [&] { w->Command1.press(); });
    t.read = seconds(start);
    start = Clock::now();
    app.dispatch(w, [&] { w->Command4.press(); });
    t.run = seconds(start);
    if (w->Label11.caption() != "100% 完了")
        std::fprintf(stderr, "run ended with \"%s\"\n", w->Label11.caption().c_str());
    t.outBytes = static_cast<long long>(fs::file_size(out));
    return t;
}

double sqliteJoin(const std::string& on, const std::string& out) {
    std::ofstream sql("join.sql");
    sql << ".mode csv\n"
           ".import t1.csv t1\n"
           ".import t2.csv t2\n"
           "CREATE INDEX i2 ON t2("
        << on
        << ");\n"
           ".headers on\n"
           ".output "
        << out
        << "\n"
           "SELECT t1.*, t2.c, t2.d FROM t1 LEFT JOIN t2 ON t1."
        << on << " = t2." << on << ";\n";
    sql.close();
    fs::remove("join.db");
    auto start = Clock::now();
    int rc = std::system("sqlite3 join.db < join.sql");
    double s = seconds(start);
    if (rc != 0) {
        std::fprintf(stderr, "sqlite3 failed (%d)\n", rc);
        return -1;
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    const fs::path dir = fs::temp_directory_path() / ("tovelari_merge_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);

    std::mt19937 rng(20240601);
    std::vector<int> first(static_cast<std::size_t>(n)), second(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        first[static_cast<std::size_t>(i)] = i + 1;
        second[static_cast<std::size_t>(i)] = n / 2 + i + 1;
    }
    std::shuffle(second.begin(), second.end(), rng);
    writeFiles("f1.csv", "t1.csv", first, "a", "b", rng);
    writeFiles("f2.csv", "t2.csv", second, "c", "d", rng);
    std::printf("two files of %d point figures: %.1f MB and %.1f MB\n", n,
                static_cast<double>(fs::file_size("f1.csv")) / 1e6, static_cast<double>(fs::file_size("f2.csv")) / 1e6);

    RecordingMessages messages;
    App& app = App::instance();
    app.setMessageService(&messages);
    RegisterAllForms(app);
    VectorMerge* w = nullptr;
    app.dispatch(nullptr, [&] { w = dynamic_cast<VectorMerge*>(app.show("VectorMerge")); });
    if (!w) {
        std::fprintf(stderr, "the merge window did not open\n");
        return 1;
    }

    for (bool byKey : {false, true}) {
        const std::string out = byKey ? "by_key.csv" : "by_name.csv";
        MergeTimes t = mergeInWindow(w, byKey, out);
        std::printf("merge by %-4s read both %.2f s, run and write %.2f s, file to file %.2f s (%.1f MB written)\n",
                    byKey ? "key" : "name", t.read, t.run, t.read + t.run, static_cast<double>(t.outBytes) / 1e6);
    }
    for (const std::string& m : messages.shown) std::printf("message: %s\n", m.c_str());
    std::printf("peak memory %ld MB\n", peakMB());

    if (std::system("sqlite3 -version > /dev/null 2>&1") == 0) {
        double byName = sqliteJoin("name", "sqlite_by_name.csv");
        double byKey = sqliteJoin("id", "sqlite_by_key.csv");
        std::printf("sqlite3 import, index, LEFT JOIN to CSV: by name %.2f s, by key %.2f s\n", byName, byKey);
    } else {
        std::printf("sqlite3 not found: no comparison\n");
    }

    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
