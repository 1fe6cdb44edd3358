// Timings of the attribute calculators on generated data:
//  - the vector calculator over 1,000,000 point figures (v + w under a
//    condition on a third variable, into a new variable), then the write of
//    the file, then the whole window's run (read, run, write, read again);
//  - the raster calculator over a 2000 x 2000 raster (v + w with v on a
//    coarser grid, under a condition), then the write of the file, then the
//    whole window's run (read all four files, run, write, read again).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "attributes/calc_run.h"
#include "attributes/vector_calc.h"
#include "bench/raster_calc_case.h"
#include "core/numform.h"
#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/random.h"

using namespace tv;

namespace {

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long peakMB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

VectorData makePoints(int n) {
    VectorData d;
    VectorSize s;
    s.valn = 3;
    s.objn = n;
    s.maxline = 5;
    s.maxpolygon = 1;
    s.maxnode = 1;
    d.dimension(s);
    d.setHeader(VectorData::StandardHeader({"a", "b", "h"}, 5), 3);
    for (int j = 1; j <= n; ++j) {
        d.addFigure("point", "P" + std::to_string(j));
        d.addPart("");
        d.addNode(j % 1000, j / 1000);
        d.setVal(j, 1, NumberText(static_cast<int>(Rnd() * 1000) / 10.0).substr(1));
        d.setVal(j, 2, j % 17 == 0 ? "null" : NumberText(Rnd() * 100).substr(1));
        d.setVal(j, 3, NumberText(j % 100).substr(1));
    }
    return d;
}

RasterData makeRaster(int nx, int ny, int vars) {
    RasterData r;
    RasterSize s;
    s.valn = vars;
    s.pixelx = nx;
    s.pixely = ny;
    s.xfrom = 0;
    s.xto = 1000;
    s.yfrom = 0;
    s.yto = 1000;
    r.dimension(s);
    for (int v = 1; v <= vars; ++v) {
        r.setValname(v, "var" + std::to_string(v));
        for (int row = 1; row <= ny; ++row)
            for (int c = 1; c <= nx; ++c)
                r.setVal(v, row, c, NumberText(static_cast<int>(Rnd() * 10000) / 100.0).substr(1));
    }
    return r;
}

CalcJob sumJob(const char* v, const char* w, const char* s) {
    CalcJob j;
    j.code = 3;
    j.result = "sum";
    j.v = v;
    j.w = w;
    j.condition.upper = ConditionBound::Less;
    j.condition.t1 = "80";
    j.condition.selector = s;
    return j;
}

}  // namespace

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    RecordingMessages messages([](const std::string& line) { std::printf("%s\n", line.c_str()); });
    App::instance().setMessageService(&messages);
    SeedRandom(1);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tovelari_calc_bench";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);

    // ---------------------------------------------------------------- vector
    const int n = 1000000;
    auto t = std::chrono::steady_clock::now();
    VectorData d = makePoints(n);
    std::printf("vector: %d figures generated in %.2f s\n", n, seconds(t));
    {
        CalcJob j = sumJob("a", "b", "h");
        CalcPlan plan;
        std::string m = VectorCalcCheck(d, j, plan);
        t = std::chrono::steady_clock::now();
        m += VectorCalcRun(d, j, plan, Feedback());
        std::printf("vector: run (selection, calculation, storing) %.2f s %s\n", seconds(t), m.c_str());
        FileContext ctx;
        t = std::chrono::steady_clock::now();
        int erf = 0;
        erf = VectorFileWrite("points.csv", d, ctx) ? 0 : 1;
        std::printf("vector: write %.2f s (%.1f MB, erf %d)\n", seconds(t),
                    std::filesystem::file_size("points.csv") / 1e6, erf);
    }
    d.clear();
    {
        // The whole window: read, run, write, read again.
        App& app = App::instance();
        app.registerForm<VectorCalc>("VectorCalc");
        app.registerForm<RasterCalc>("RasterCalc");
        auto* f = dynamic_cast<VectorCalc*>(app.show("VectorCalc"));
        f->Text7.setText("points.csv");
        t = std::chrono::steady_clock::now();
        app.dispatch(f, [f] { f->Command2.press(); });
        std::printf("vector window: read %.2f s\n", seconds(t));
        f->Text1.setText("sum2");
        f->Text2.setText("a");
        f->Text3.setText("sum");
        f->Option3.setValue(true);
        t = std::chrono::steady_clock::now();
        app.dispatch(f, [f] { f->Command4.press(); });
        std::printf("vector window: run with write and read again %.2f s, %s\n", seconds(t),
                    f->Label11.caption().c_str());
        // The window stays open: closing the last window ends the program.
    }
    std::printf("peak memory so far %ld MB\n", peakMB());

    // ---------------------------------------------------------------- raster
    const int nx = 2000, ny = 2000;
    t = std::chrono::steady_clock::now();
    RasterData u = makeRaster(nx, ny, 2);
    RasterData v = makeRaster(nx / 2, ny / 2, 1);
    std::printf("raster: %d x %d generated in %.2f s\n", nx, ny, seconds(t));
    {
        CalcJob j = sumJob("var1", "var2", "var1");
        RasterCalcSets sets{&u, &v, &u, &u};
        RasterCalcPlan plan;
        std::string m = RasterCalcCheck(sets, j, plan);
        // u is also w and s here: read through a copy so that the run sees
        // the values as they were, as the window's separate data sets do.
        RasterData w = u;
        sets.w = sets.s = &w;
        t = std::chrono::steady_clock::now();
        m += RasterCalcRun(sets, j, plan, Feedback());
        std::printf("raster: run (selection, calculation, storing) %.2f s %s\n", seconds(t), m.c_str());
        FileContext ctx;
        int erf = 0;
        t = std::chrono::steady_clock::now();
        erf = RasterFileWrite("grid.csv", u, ctx) ? 0 : 1;
        std::printf("raster: write %.2f s (%.1f MB, erf %d)\n", seconds(t),
                    std::filesystem::file_size("grid.csv") / 1e6, erf);
    }
    {
        FileContext ctx;
        if (!RasterFileWrite("coarse.csv", v, ctx)) std::fprintf(stderr, "coarse.csv not written\n");
        u.clear();
        v.clear();
        // The whole window: read the four files, run, write, read again.
        App& app = App::instance();
        auto* f = dynamic_cast<RasterCalc*>(app.show("RasterCalc"));
        bench::NameRasterCalcFiles(*f);
        t = std::chrono::steady_clock::now();
        app.dispatch(f, [f] { f->Command1.press(); });
        std::printf("raster window: read all %.2f s\n", seconds(t));
        bench::SetRasterCalcSum(*f);
        t = std::chrono::steady_clock::now();
        app.dispatch(f, [f] { f->Command4.press(); });
        std::printf("raster window: run with write and read again %.2f s, %s\n", seconds(t),
                    f->Label11.caption().c_str());
    }
    std::printf("peak memory %ld MB\n", peakMB());
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}
