// Timings of the generator windows, file to file as a user runs them: Form6
// for a 2000 x 2000 raster of uniform and of normal values, and RandPoint for
// 1,000,000 points. Beside them, where python3 with numpy is installed, numpy
// draws a 2000 x 2000 uniform grid and writes it with savetxt.
//
// Usage: generators_bench [side] [points] (default 2000 and 1000000). Runs in
// a fresh folder under the system's temporary folder, removed at the end.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/registry.h"
#include "bench/bench_common.h"
#include "coords/generator_windows.h"
#include "platform/app.h"

using namespace tv;
namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bench::peakMB;
using bench::seconds;

// Sets the boxes of the value frame for one kind: 4 uniform, 5 normal.
void ChooseKind(GeneratedValue& v, int kind) {
    (kind == 4 ? v.Option4 : v.Option5).setValue(true);
    v.Text12.setText("0");
    v.Text13.setText("100");
    v.Text14.setText("50");
    v.Text15.setText("10");
}

double RasterRun(Form6* w, int side, int kind, const std::string& out) {
    App& app = App::instance();
    auto start = Clock::now();
    app.dispatch(w, [&] {
        w->Text1.setText("0");
        w->Text2.setText(std::to_string(side));
        w->Text3.setText(std::to_string(side));
        w->Text4.setText("0");
        w->Text5.setText(std::to_string(side));
        w->Text19.setText(std::to_string(side));
        ChooseKind(w->Value, kind);
        w->Text7.setText(out);
        w->Command1.press();
    });
    double s = seconds(start);
    if (w->Label18.caption() != "100% 終了")
        std::fprintf(stderr, "run ended with \"%s\"\n", w->Label18.caption().c_str());
    return s;
}

double PointRun(RandPoint* w, long points, const std::string& out) {
    App& app = App::instance();
    auto start = Clock::now();
    app.dispatch(w, [&] {
        w->Text1.setText("0");
        w->Text2.setText("1000");
        w->Text4.setText("0");
        w->Text5.setText("1000");
        w->Text3.setText(std::to_string(points));
        ChooseKind(w->Value, 4);
        w->Text7.setText(out);
        w->Command1.press();
    });
    double s = seconds(start);
    if (w->Label18.caption() != "100% 終了")
        std::fprintf(stderr, "run ended with \"%s\"\n", w->Label18.caption().c_str());
    return s;
}

double FileMB(const std::string& name) {
    std::error_code e;
    auto n = fs::file_size(name, e);
    return e ? 0 : static_cast<double>(n) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int side = argc > 1 ? std::max(2, std::atoi(argv[1])) : 2000;
    long points = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000000;
    const fs::path dir = fs::temp_directory_path() / ("tovelari_generators_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::current_path(dir);

    RecordingMessages messages;
    App& app = App::instance();
    app.setMessageService(&messages);
    RegisterAllForms(app);
    Form6* raster = nullptr;
    RandPoint* random = nullptr;
    app.dispatch(nullptr, [&] {
        raster = dynamic_cast<Form6*>(app.show("Form6"));
        random = dynamic_cast<RandPoint*>(app.show("RandPoint"));
    });
    if (!raster || !random) return 1;

    double t = RasterRun(raster, side, 4, "uniform.csv");
    std::printf("Form6 %d x %d uniform, file:   %.2f s (%.1f MB)\n", side, side, t, FileMB("uniform.csv"));
    t = RasterRun(raster, side, 5, "normal.csv");
    std::printf("Form6 %d x %d normal, file:    %.2f s (%.1f MB)\n", side, side, t, FileMB("normal.csv"));
    t = PointRun(random, points, "points.csv");
    std::printf("RandPoint %ld points, file:   %.2f s (%.1f MB)\n", points, t, FileMB("points.csv"));
    for (const std::string& m : messages.shown) std::printf("message: %s\n", m.c_str());
    std::printf("peak memory %ld MB\n", peakMB());

    // The first python3 on the path may lack numpy where the system's has it.
    std::string python;
    for (const char* p : {"python3", "/usr/bin/python3"})
        if (std::system((std::string(p) + " -c 'import numpy' > /dev/null 2>&1").c_str()) == 0) {
            python = p;
            break;
        }
    if (!python.empty()) {
        const std::string peer = python +
                                 " -c \"import numpy as n; n.savetxt('peer.txt', "
                                 "n.random.default_rng().uniform(0, 100, (" +
                                 std::to_string(side) + "," + std::to_string(side) + ")), delimiter=',', fmt='%.6g')\"";
        auto start = Clock::now();
        if (std::system(peer.c_str()) == 0)
            std::printf("peer numpy uniform + savetxt:  %.2f s (%.1f MB)\n", seconds(start), FileMB("peer.txt"));
    } else {
        std::printf("python3 with numpy not found: no comparison\n");
    }
    fs::current_path(dir.parent_path());
    fs::remove_all(dir);
    return 0;
}
