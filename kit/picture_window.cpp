#include "kit/picture_window.h"

#include <algorithm>

#include "platform/app.h"

namespace tv {

BMP::BMP() : Form("BMP") {
    setCaption("BMP");
    // The designed client area of 8100 × 5670 twips with the same borders and
    // title bar that ShowPictureWindow adds to a picture.
    const Screen& screen = App::instance().screen;
    setSize(8100 + screen.frameTwipsX, 5670 + screen.frameTwipsY);
}

void BMP::Form_Load() {}

bool ShowPictureWindow(const std::string& path, int pixelx, int pixely, const std::string& caption) {
    App& app = App::instance();
    Form* f = app.show("BMP");
    if (!f) return false;
    if (f->windowState() == 0) {
        const int tx = app.screen.twipsPerPixelX;
        const int ty = app.screen.twipsPerPixelY;
        const int across = std::max(pixelx, kPictureWindowMinWidth);
        f->setSize(across * tx + app.screen.frameTwipsX, pixely * ty + app.screen.frameTwipsY);
    }
    f->setCaption(caption.empty() ? path : caption);
    return f->loadPicture(path);
}

}  // namespace tv
