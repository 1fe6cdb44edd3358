// The marks of the two map windows (the control-point window and the
// four-corner window): crosses over the view picture at image positions, and
// the readout of the image position under the mouse.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/image_view.h"
#include "platform/controls.h"
#include "platform/picture.h"

namespace tv {

// Colours of the crosses (0xBBGGRR): registered points magenta (255, 0, 255),
// the point being entered cyan (0, 255, 255).
inline constexpr std::uint32_t kMarkMagenta = 0xFF00FF;
inline constexpr std::uint32_t kMarkCyan = 0xFFFF00;

// A position in image pixel coordinates (x from the left edge, y upwards from
// the bottom edge), as the mouse readout gives it.
struct ImagePosition {
    double x = 0, y = 0;
};

// Display pixel (from the picture's top-left corner) at which the view shows
// an image position: x = round(prate × (px - (centre - tmppixelx / prate / 2))),
// y = tmppixely - round(the same in y), halves to even.
void ImageToScreen(const ViewFrame& frame, double imageX, double imageY, int& sx, int& sy);

// Half-length of a cross's arms on a picture box `widthPixels` wide: the
// width / 90 (10 pixels at 900).
inline double MarkHalfLength(int widthPixels) { return widthPixels / 90.0; }

// The picture box's width in display pixels.
int PictureWidthPixels(const PictureBox& picture);

// A cross at an image position of the view: a horizontal and a vertical line
// of half-length MarkHalfLength, the arm ends rounded half to even. Crosses
// off the picture are clipped by it.
void DrawMark(PictureBox& Picture1, const ViewFrame& frame, const ImagePosition& p, std::uint32_t colour);

// The redraw of a map window: the view's picture again, then a cross at every
// position (registered points or corners), nothing else.
void PictureRedraw(ImageView& view, PictureBox& Picture1, const std::vector<ImagePosition>& points,
                   std::uint32_t colour = kMarkMagenta);

// A mouse move over the picture at (x, y) display pixels: the view's
// MouseImageX and MouseImageY, and Label23 / Label24 showing the greatest
// integers not above them in the Str form.
void MouseCoordReadout(ImageView& view, double x, double y, Label& Label23, Label& Label24);

}  // namespace tv
