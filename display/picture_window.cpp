#include "display/picture_window.h"

#include "platform/app.h"

namespace tv {

namespace {
// Window size in twips around the designed client area of 8100 × 5670: the
// same borders and title bar that ShowPictureWindow adds to a picture.
constexpr int kBorderWidth = 150;
constexpr int kBorderHeight = 450;
}  // namespace

BMP::BMP() : Form("BMP") {
    setCaption("BMP");
    setSize(8100 + kBorderWidth, 5670 + kBorderHeight);
}

void BMP::Form_Load() {}

bool ShowPictureWindow(const std::string& path, int pixelx, int pixely) {
    App& app = App::instance();
    Form* f = app.show("BMP");
    if (!f) return false;
    if (f->windowState() == 0) {
        const int tx = app.screen.twipsPerPixelX;
        const int ty = app.screen.twipsPerPixelY;
        f->setSize(pixelx * tx + kBorderWidth, pixely * ty + kBorderHeight);
    }
    f->setCaption(path);
    return f->loadPicture(path);
}

}  // namespace tv
