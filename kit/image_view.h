// The image view of the three image windows (the digitising editor and the
// two map windows): a whole RGB image in memory, of which the visible part is
// sampled at the chosen zoom into a view picture, written as "tmp1.bmp" and
// shown in the window's picture box, with the zoom box, the zoom button, the
// image-move mode and the mouse mapping.
//
// Each window holds one ImageView bound to its own controls and its own
// redraw routine; the redraw starts from this view's picture in memory
// (ShowViewPicture), never from "tmp1.bmp", so two image windows open at once
// do not show each other's view.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/rgb_image.h"
#include "platform/controls.h"
#include "platform/form.h"
#include "platform/picture.h"

namespace tv {

struct Screen;

// The view picture's work file.
inline constexpr const char* kViewPictureFile = "tmp1.bmp";

// Sub-sample offsets, in units of 0.3333 image pixels / prate: {-1, +1} (2 × 2,
// the editor and the four-corner window) or {-1, 0, +1} (3 × 3, the
// control-point window).
std::vector<int> SubSamplePattern(int perSide);

// The geometry of one view.
struct ViewFrame {
    double prate = 1;
    int centerX = 0, centerY = 0;  // CenterBmpPixelX, CenterBmpPixelY
    int tmppixelx = 0, tmppixely = 0;
};

// The view picture of `image` for `frame`: display pixel (i, j), j = 1 the
// bottom row, is the rounded mean of the sub-samples that fall inside the
// image, grey 50, 50, 50 when none does. The progress text before each
// display column i (1..tmppixelx) is the whole percent of the columns
// reached (" 40%").
RgbImage SampleView(const RgbImage& image, const ViewFrame& frame, const std::vector<int>& pattern,
                    const Feedback& feedback = {});

// A pixel position or size: v rounded half to even, held within int range.
int RoundPixel(double v);

// Image column of the base pixel of display column i: center -
// round(size / prate / 2) + round(i / prate), each term rounded half to even.
int BasePixel(int center, int size, double prate, int i);

// The window limits of an image window, from the screen (twips).
struct ViewLimits {
    int WindowMinWidth = 10950, WindowMinHeight = 9180;
    int WindowMaxWidth = 0, WindowMaxHeight = 0;
    int PictureMaxWidth = 0, PictureMaxHeight = 0;  // display pixels
    // Twips taken beside the picture beyond its 241 display pixels (a
    // window's further column of controls).
    int extraSideTwips = 0;
};
ViewLimits ViewLimitsFor(const Screen& screen, int extraSideTwips = 0);
// The window size (twips) for a view picture of w × h display pixels, kept
// within the limits.
void ViewWindowSize(const ViewLimits& lim, const Screen& screen, int w, int h, int& width, int& height);

// Image position (image pixel coordinates, y upwards) under display pixel
// (x, y) from the picture's top-left corner.
void MouseToImage(const ViewFrame& frame, double x, double y, double& imageX, double& imageY);

class ImageView {
public:
    struct Controls {
        Form& form;
        PictureBox& Picture1;
        TextBox& Text7;            // zoom in percent
        CommandButton& Command15;  // mode button
        Label& Label18;            // sampling progress
    };
    // perSide: 2 or 3 (SubSamplePattern). redraw: the window's own redraw
    // routine, run after every refresh.
    ImageView(Controls c, int perSide, std::function<void()> redraw);

    // The whole image (column 1..bmppixelx from the west, row 1 the bottom).
    RgbImage image;
    int bmppixelx() const { return image.width(); }
    int bmppixely() const { return image.height(); }

    double prate = 1;
    int CenterBmpPixelX = 0, CenterBmpPixelY = 0;
    int tmppixelx = 0, tmppixely = 0;
    int dpmx = 6000, dpmy = 6000;
    double MouseImageX = 0, MouseImageY = 0;
    int ImageMoveMode = 0;
    ViewLimits limits;
    // Set by a window with a further column of controls beside the picture.
    int extraSideTwips = 0;
    // Set by a window whose controls need more height than the least the
    // view gives the window.
    int leastHeightTwips = 0;
    RgbImage ViewPicture;

    // The initial view state of a window's load: mode 0 with its caption,
    // the zoom box " 100", the window limits from the screen.
    void Reset();
    // The first view of a loaded image: prate 1, the centre in the middle,
    // the window sized as a zoom sizes it, then PictureResample.
    void FirstView();

    // Refreshes the view from the view state: samples, writes "tmp1.bmp",
    // shows the picture and runs the window's redraw. A refresh asked for
    // while a sampling yields is run once that sampling has ended.
    void PictureResample();
    // Fills ViewPicture and writes "tmp1.bmp" (a file that cannot be written
    // is told).
    void BmpSample();
    // The zoom button: prate from the zoom box, the window resized, refresh.
    // An empty box does nothing; a zoom that is not a positive number, or one
    // that gives a picture without pixels or sizes beyond range, is refused
    // with a message.
    void ZoomApply();
    // Key-down of the zoom box: Enter or the down arrow applies the zoom.
    void EnterApplies(int keyCode);
    void ImageMoveToggle();
    // The centre onto the image position under the mouse, then refresh.
    void PictureRecenter();
    // Mouse mapping of a move over the picture (display pixels).
    void MouseMove(double x, double y);

    // The picture box shows this view's picture: the start of every redraw.
    void ShowViewPicture();
    bool sampling() const { return sampling_; }

    ViewFrame frame() const { return {prate, CenterBmpPixelX, CenterBmpPixelY, tmppixelx, tmppixely}; }

private:
    // The limits from the screen, with this window's least height.
    ViewLimits freshLimits() const;
    void sizeWindow();
    Controls c_;
    std::vector<int> pattern_;
    std::function<void()> redraw_;
    bool sampling_ = false;
    bool again_ = false;
};

}  // namespace tv
