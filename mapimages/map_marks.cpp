/*
 * Places image positions on the view picture and draws crosses there, redraws a map window with
 * its marks, and updates the mouse-position labels. ImageToScreen feeds DrawMark, and
 * PictureRedraw calls DrawMark for each position once the view picture has been shown again.
 */
#include "mapimages/map_marks.h"

#include "core/numform.h"
#include "platform/app.h"

namespace tv {

void ImageToScreen(const ViewFrame& f, double imageX, double imageY, int& sx, int& sy) {
    // The view's left edge in image units is centerX minus half the picture width over prate.
    // Example: prate 2, centerX 100 and tmppixelx 400 put the left edge at image x 0, so image x
    // 10 gives sx 20.
    sx = RoundPixel(f.prate * (imageX - (f.centerX - f.tmppixelx / f.prate / 2)));
    const int h = RoundPixel(f.prate * (imageY - (f.centerY - f.tmppixely / f.prate / 2)));
    // Image y counts upwards from the bottom, but display y counts downwards, so the height is
    // taken from tmppixely.
    sy = f.tmppixely - h;
}

int PictureWidthPixels(const PictureBox& picture) {
    const int twips = App::instance().screen.twipsPerPixelX;
    // A twips-per-pixel of 0 or less takes the width as already given in pixels.
    return twips > 0 ? picture.width() / twips : picture.width();
}

void DrawMark(PictureBox& Picture1, const ViewFrame& frame, const ImagePosition& p, std::uint32_t colour) {
    int sx = 0, sy = 0;
    ImageToScreen(frame, p.x, p.y, sx, sy);
    const double d = MarkHalfLength(PictureWidthPixels(Picture1));
    Picture1.line(RoundPixel(sx - d), sy, RoundPixel(sx + d), sy, colour);
    Picture1.line(sx, RoundPixel(sy - d), sx, RoundPixel(sy + d), colour);
}

void PictureRedraw(ImageView& view, PictureBox& Picture1, const std::vector<ImagePosition>& points,
                   std::uint32_t colour) {
    view.ShowViewPicture();
    const ViewFrame frame = view.frame();
    for (const ImagePosition& p : points) DrawMark(Picture1, frame, p, colour);
    Picture1.refresh();
}

void MouseCoordReadout(ImageView& view, double x, double y, Label& Label23, Label& Label24) {
    view.MouseMove(x, y);
    Label23.setCaption(NumberText(Int(view.MouseImageX)));
    Label24.setCaption(NumberText(Int(view.MouseImageY)));
}

}  // namespace tv
