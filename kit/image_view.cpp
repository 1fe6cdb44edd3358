/*
 * Resamples a bitmap into the on-screen view. The scale prate and the centre pixel map each
 * display pixel to a base bitmap pixel, whose sub-samples are averaged. The result is written to
 * the work bitmap file and copied into Picture1. ImageView keeps the zoom, centre, view size and
 * limits; zooming, recentring and the first display set these and then call PictureResample. Mouse
 * positions map back to bitmap coordinates by the same scale and centre.
 */
#include "kit/image_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/file_common.h"
#include "core/numform.h"
#include "core/bmp_write.h"
#include "platform/app.h"
#include "kit/label_feedback.h"
#include "kit/show_status.h"

namespace tv {

namespace {

// Largest picture side and window size that stay within 32-bit counts.
constexpr double kSideLimit = 1e8;

}  // namespace

int RoundPixel(double v) {
    // Rounds half to even, then clamps to the int range, so huge values saturate instead of
    // overflowing.
    std::int64_t r = RoundHalfEvenInt(v);
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

std::vector<int> SubSamplePattern(int perSide) {
    // The offsets are in thirds of a display pixel: three per side gives a 3 by 3 grid, and any
    // other count a 2 by 2 grid at the outer offsets.
    if (perSide == 3) return {-1, 0, 1};
    return {-1, 1};
}

int BasePixel(int center, int size, double prate, int i) {
    // For example, center 100, size 50, prate 2 and i = 1 give 100 - RoundPixel(12.5) +
    // RoundPixel(0.5) = 100 - 12 + 0 = 88.
    return center - RoundPixel(size / prate / 2) + RoundPixel(i / prate);
}

RgbImage SampleView(const RgbImage& image, const ViewFrame& f, const std::vector<int>& pattern,
                    const Feedback& feedback) {
    RgbImage out(f.tmppixelx, f.tmppixely);
    const int w = image.width(), h = image.height();
    // The sub-sample rows of every display row, worked out once.
    std::vector<int> ys(static_cast<std::size_t>(f.tmppixely) * pattern.size());
    for (int j = 1; j <= f.tmppixely; ++j) {
        const int y0 = BasePixel(f.centerY, f.tmppixely, f.prate, j);
        for (std::size_t k = 0; k < pattern.size(); ++k)
            ys[static_cast<std::size_t>(j - 1) * pattern.size() + k] = RoundPixel(y0 + pattern[k] * 0.3333 / f.prate);
    }
    std::vector<int> xs(pattern.size());
    for (int i = 1; i <= f.tmppixelx; ++i) {
        feedback(NumberText(std::floor(i * 100.0 / f.tmppixelx)) + "%");
        const int x0 = BasePixel(f.centerX, f.tmppixelx, f.prate, i);
        for (std::size_t k = 0; k < pattern.size(); ++k) xs[k] = RoundPixel(x0 + pattern[k] * 0.3333 / f.prate);
        for (int j = 1; j <= f.tmppixely; ++j) {
            const int* yj = &ys[static_cast<std::size_t>(j - 1) * pattern.size()];
            int sr = 0, sg = 0, sb = 0, n = 0;
            for (int xsample : xs) {
                // Bitmap coordinates start at one; samples outside 1..w or 1..h are skipped rather
                // than clamped.
                if (xsample < 1 || xsample > w) continue;
                for (std::size_t k = 0; k < pattern.size(); ++k) {
                    const int ysample = yj[k];
                    if (ysample < 1 || ysample > h) continue;
                    sr += image.at(xsample, ysample, 1);
                    sg += image.at(xsample, ysample, 2);
                    sb += image.at(xsample, ysample, 3);
                    ++n;
                }
            }
            if (n == 0) {
                // A display pixel with no sample inside the bitmap is painted dark grey.
                out.set(i, j, 50, 50, 50);
            } else if (n == 1) {
                out.set(i, j, static_cast<std::uint8_t>(sr), static_cast<std::uint8_t>(sg),
                        static_cast<std::uint8_t>(sb));
            } else {
                const double d = n;
                // Channel averages round half to even; for example red samples 10 and 11 give
                // 10.5, which is stored as 10.
                out.set(i, j, static_cast<std::uint8_t>(RoundPixel(sr / d)),
                        static_cast<std::uint8_t>(RoundPixel(sg / d)), static_cast<std::uint8_t>(RoundPixel(sb / d)));
            }
        }
    }
    return out;
}

ViewLimits ViewLimitsFor(const Screen& s, int extraSideTwips) {
    ViewLimits l;
    l.extraSideTwips = extraSideTwips;
    const float tx = static_cast<float>(s.twipsPerPixelX), ty = static_cast<float>(s.twipsPerPixelY);
    l.WindowMaxWidth = RoundPixel(s.width - 300.0);
    l.WindowMaxHeight = RoundPixel(s.height - 300.0);
    // The picture limits are the window limits converted to pixels less fixed margins; the width
    // also loses extraSideTwips first.
    l.PictureMaxWidth = RoundPixel((l.WindowMaxWidth - extraSideTwips) / static_cast<double>(tx) - 241);
    l.PictureMaxHeight = RoundPixel(l.WindowMaxHeight / static_cast<double>(ty) - 81);
    return l;
}

void ViewWindowSize(const ViewLimits& lim, const Screen& s, int w, int h, int& width, int& height) {
    const float tx = static_cast<float>(s.twipsPerPixelX), ty = static_cast<float>(s.twipsPerPixelY);
    // For the width this inverts ViewLimitsFor: a picture PictureMaxWidth wide gives about
    // WindowMaxWidth.
    width = RoundPixel((static_cast<double>(w) + 241) * static_cast<double>(tx)) + lim.extraSideTwips;
    if (width < lim.WindowMinWidth) width = lim.WindowMinWidth;
    if (width > lim.WindowMaxWidth) width = lim.WindowMaxWidth;
    height = RoundPixel((static_cast<double>(h) + 106) * static_cast<double>(ty));
    if (height < lim.WindowMinHeight) height = lim.WindowMinHeight;
    if (height > lim.WindowMaxHeight) height = lim.WindowMaxHeight;
}

void MouseToImage(const ViewFrame& f, double x, double y, double& imageX, double& imageY) {
    // The y is measured from the box's bottom edge, to match ShowViewPicture, which puts image row
    // 1 at the bottom.
    imageX = x / f.prate + f.centerX - f.tmppixelx / f.prate / 2;
    imageY = (f.tmppixely - y) / f.prate + f.centerY - f.tmppixely / f.prate / 2;
}

ImageView::ImageView(Controls c, int perSide, std::function<void()> redraw)
    : c_(c), pattern_(SubSamplePattern(perSide)), redraw_(std::move(redraw)) {}

void ImageView::Reset() {
    ImageMoveMode = 0;
    c_.Command15.setCaption("画像移動モードへ");
    prate = 1;
    c_.Text7.setText(NumberText(prate * 100));
    limits = freshLimits();
}

ViewLimits ImageView::freshLimits() const {
    ViewLimits l = ViewLimitsFor(App::instance().screen, extraSideTwips);
    l.WindowMinHeight = std::max(l.WindowMinHeight, leastHeightTwips);
    return l;
}

void ImageView::sizeWindow() {
    int width = 0, height = 0;
    ViewWindowSize(limits, App::instance().screen, tmppixelx, tmppixely, width, height);
    // The computed size is applied only in window state 0; in any other state the window keeps its
    // size and the picture is still resampled.
    if (c_.form.windowState() == 0) c_.form.setSize(width, height);
}

void ImageView::FirstView() {
    prate = 1;
    tmppixelx = RoundPixel(bmppixelx() * prate);
    tmppixely = RoundPixel(bmppixely() * prate);
    CenterBmpPixelX = RoundPixel(bmppixelx() * 0.5);
    CenterBmpPixelY = RoundPixel(bmppixely() * 0.5);
    limits = freshLimits();
    sizeWindow();
    PictureResample();
}

void ImageView::PictureResample() {
    if (sampling_) {
        // The running sampling yields; it refreshes once more when it ends.
        again_ = true;
        return;
    }
    sampling_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{sampling_};
    do {
        again_ = false;
        tmppixelx = RoundPixel(bmppixelx() * prate);
        tmppixely = RoundPixel(bmppixely() * prate);
        limits = freshLimits();
        // The display size is capped at the picture limits while the centre stays, so at high zoom
        // only the part around the centre shows.
        if (tmppixelx > limits.PictureMaxWidth) tmppixelx = limits.PictureMaxWidth;
        if (tmppixely > limits.PictureMaxHeight) tmppixely = limits.PictureMaxHeight;
        const Screen& s = App::instance().screen;
        c_.Picture1.move(c_.Picture1.left(), c_.Picture1.top(), tmppixelx * s.twipsPerPixelX,
                         tmppixely * s.twipsPerPixelY);
        BmpSample();
    } while (again_);
    ShowViewPicture();
    if (redraw_) redraw_();
    c_.Picture1.refresh();
}

void ImageView::BmpSample() {
    Label& label = c_.Label18;
    ViewPicture = SampleView(image, frame(), pattern_, LabelFeedback(label));
    ShowIfStopped(
        BmpWrite(WorkPath(kViewPictureFile), ViewPicture.width(), ViewPicture.height(), dpmx, dpmy, ViewPicture));
    label.setCaption("");
}

void ImageView::ShowViewPicture() {
    RgbSurface& s = c_.Picture1.surface();
    const int w = ViewPicture.width(), h = ViewPicture.height();
    s.resize(w, h, 0);
    for (int j = 1; j <= h; ++j) {
        const std::uint8_t* src = ViewPicture.row(j);
        // Rows are flipped: image row j lands at surface row h - j, so row 1 becomes the bottom
        // line.
        std::uint8_t* dst = s.pixels.data() + static_cast<std::size_t>(h - j) * static_cast<std::size_t>(w) * 3;
        std::copy(src, src + static_cast<std::size_t>(w) * 3, dst);
    }
    c_.Picture1.refresh();
}

void ImageView::ZoomApply() {
    const std::string& text = c_.Text7.text();
    if (text.empty()) return;
    double percent = 0;
    // Text that does not parse gives p = 0, which the check below refuses.
    const double p = StrictNumber(text, percent) ? percent / 100 : 0;
    const double w = bmppixelx() * p, h = bmppixely() * p;
    // For example, a 100-pixel-wide bitmap at 0.4% gives a width of 0.4, which rounds to 0 and is
    // refused.
    if (!(p > 0) || !std::isfinite(p) || RoundHalfEven(w) < 1 || RoundHalfEven(h) < 1 || w > kSideLimit ||
        h > kSideLimit) {
        WarningBox("表示倍率が正しくありません");
        return;
    }
    prate = p;
    tmppixelx = RoundPixel(w);
    tmppixely = RoundPixel(h);
    sizeWindow();
    PictureResample();
}

void ImageView::EnterApplies(int keyCode) {
    // Key codes 13 (Enter) and 40 (down arrow) both apply the zoom.
    if (keyCode == 13 || keyCode == 40) ZoomApply();
}

void ImageView::ImageMoveToggle() {
    if (ImageMoveMode == 1) {
        ImageMoveMode = 0;
        c_.Command15.setCaption("画像移動モードへ");
    } else {
        ImageMoveMode = 1;
        c_.Command15.setCaption("図形入力モードへ");
    }
}

void ImageView::PictureRecenter() {
    CenterBmpPixelX = RoundPixel(MouseImageX);
    CenterBmpPixelY = RoundPixel(MouseImageY);
    PictureResample();
}

void ImageView::MouseMove(double x, double y) {
    MouseToImage(frame(), static_cast<float>(x), static_cast<float>(y), MouseImageX, MouseImageY);
}

}  // namespace tv
