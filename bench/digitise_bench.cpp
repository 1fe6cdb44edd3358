// Timings of the digitising editor, each beside its peer in the same run:
//  - loading a 2000 × 2000 background raster of "red", "green" and "blue"
//    (about 43 MB) through the settings window into the editor's image
//    (read, channel conversion, first view); peer gdal_translate of the same
//    three grids as ASCII grids (one VRT of three bands) to GeoTIFF;
//  - a refresh of the largest headless picture (1659 × 979) from a
//    4000 × 3000 image (sampling, writing "tmp1.bmp", showing it and the
//    redraw); peer gdal_translate -srcwin cutting that window from the image
//    as a BMP file into a BMP file.
// Usage: digitise_bench [work folder]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_common.h"
#include "digitise/register.h"
#include "digitise/vector_in.h"
#include "digitise/vector_in1.h"
#include "core/bmp_write.h"
#include "platform/app.h"

using namespace tv;

namespace {

// Message boxes are printed; questions are answered OK.
class PrintedMessages : public MessageService {
public:
    void message(const std::string& text, const std::string&, int) override {
        std::printf("  message: %s\n", text.c_str());
    }
    bool question(const std::string&, const std::string&) override { return true; }
};

int Channel(int c, int x, int y) {
    switch (c) {
        case 0: return (x * 7 + y) & 255;
        case 1: return (x ^ y) & 255;
        default: return ((x / 16 + y / 16) * 9) & 255;
    }
}

// The background raster file and, for the peer, the three ASCII grids.
void WriteBackground(int n) {
    const char* names[3] = {"red", "green", "blue"};
    std::ofstream f("bg.csv", std::ios::binary);
    f << "raster\r\nbench\r\nvariables, 3\r\nx, " << n << ", 0, " << n << "\r\ny, " << n << ", 0, " << n << "\r\n";
    std::string line;
    for (int c = 0; c < 3; ++c) {
        f << names[c] << "\r\n";
        std::ofstream a(std::string(names[c]) + ".asc", std::ios::binary);
        a << "ncols " << n << "\nnrows " << n << "\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
        for (int y = n; y >= 1; --y) {
            line.clear();
            for (int x = 1; x <= n; ++x) {
                line += std::to_string(Channel(c, x, y));
                line += ',';
            }
            f << line << "\r\n";
            for (char& ch : line)
                if (ch == ',') ch = ' ';
            a << line << "\n";
        }
    }
}

void Act(Form* f, const std::function<void()>& fn) { App::instance().dispatch(f, fn); }

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "digitise_bench";
    fs::create_directories(work);
    fs::current_path(work);
    const bool gdal = std::system("command -v gdal_translate > /dev/null 2>&1") == 0;

    App& app = App::instance();
    PrintedMessages messages;
    app.setMessageService(&messages);
    RegisterDigitiseForms(app);

    // ---- loading the background
    WriteBackground(2000);
    std::printf("Background of 2000 x 2000 (%.0f MB) loaded into the editor's image\n",
                static_cast<double>(fs::file_size("bg.csv")) / 1e6);
    fs::remove("bench.csv");
    Act(nullptr, [&] { app.show("VectorIn1"); });
    auto* settings = app.find<VectorIn1>("VectorIn1");
    if (!settings) return 1;
    Act(settings, [&] {
        settings->Text7.setText("bench.csv");
        settings->Text11.setText("bg.csv");
        settings->Command2.press();
    });
    auto t = bench::Clock::now();
    Act(settings, [&] { settings->Command1.press(); });
    const double load = bench::seconds(t);
    auto* editor = app.find<VectorIn>("VectorIn");
    if (!editor || !editor->ready) return 1;
    std::printf("  ours %6.2f s (image %d x %d)", load, editor->view.bmppixelx(), editor->view.bmppixely());
    if (gdal) {
        const auto p = bench::Clock::now();
        const bool ok =
            bench::timeCommand("gdalbuildvrt -q -overwrite -separate rgb.vrt red.asc green.asc blue.asc") >= 0 &&
            bench::timeCommand("gdal_translate -q -of GTiff rgb.vrt rgb.tif") >= 0;
        const double peer = bench::seconds(p);
        if (ok) std::printf("   peer gdal %6.2f s   target <= %.2f s", peer, peer);
    }
    std::printf("   peak %ld MB\n", bench::peakMB());

    // ---- one refresh of the largest picture from a 4000 x 3000 image
    RgbImage big(4000, 3000);
    for (int y = 1; y <= 3000; ++y)
        for (int x = 1; x <= 4000; ++x)
            big.set(x, y, static_cast<std::uint8_t>(Channel(0, x, y)), static_cast<std::uint8_t>(Channel(1, x, y)),
                    static_cast<std::uint8_t>(Channel(2, x, y)));
    { std::ofstream("big.bmp", std::ios::binary) << BmpBytes(big, 6000, 6000); }
    editor->view.image = std::move(big);
    Act(editor, [&] { editor->view.FirstView(); });
    const int w = editor->view.tmppixelx, h = editor->view.tmppixely;
    const int runs = 5;
    t = bench::Clock::now();
    for (int i = 0; i < runs; ++i) Act(editor, [&] { editor->view.PictureResample(); });
    const double refresh = bench::seconds(t) / runs;
    std::printf("Refresh of a %d x %d picture from a 4000 x 3000 image\n  ours %6.3f s", w, h, refresh);
    if (gdal) {
        const int x0 = editor->view.CenterBmpPixelX - w / 2, y0 = 3000 - editor->view.CenterBmpPixelY - h / 2;
        double best = 1e300;
        bool ok = true;
        for (int i = 0; i < runs && ok; ++i) {
            const double s = bench::timeCommand("gdal_translate -q -of BMP -srcwin " + std::to_string(x0) + " " +
                                                std::to_string(y0) + " " + std::to_string(w) + " " + std::to_string(h) +
                                                " big.bmp cut.bmp");
            ok = s >= 0;
            if (ok && s < best) best = s;
        }
        if (ok) std::printf("   peer gdal %6.3f s   target <= %.3f s", best, best / 4);
    }
    std::printf("   peak %ld MB\n", bench::peakMB());
    Act(nullptr, [&] { app.end(); });
    return 0;
}
