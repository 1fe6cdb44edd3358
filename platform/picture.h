// Picture box: an RGB drawing surface in pixels, with a loaded picture, the
// drawing calls the tools use, and mouse events in pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls.h"

namespace tv {

// An RGB image, rows from the top, three bytes (red, green, blue) per pixel.
struct RgbSurface {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    void resize(int w, int h, std::uint32_t bgr = 0xFFFFFF);
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    std::uint32_t get(int x, int y) const;  // 0xBBGGRR
    void set(int x, int y, std::uint32_t bgr);
};

class PictureBox : public Control {
public:
    PictureBox(Form* form, std::string name, Control* container = nullptr);

    // Loads a 24-bit BMP or a GIF file as the picture (a GIF's transparent
    // colour shows the back colour); false when it cannot be read.
    bool loadPicture(const std::string& path);
    void clearPicture();
    // A picture file that cannot be drawn here: the path is kept and
    // announced, the surface left as it is.
    void setPictureFile(const std::string& path);
    const std::string& picturePath() const { return picturePath_; }

    // The drawing surface, sized to the control (width/height in twips / 15)
    // or to the loaded picture.
    RgbSurface& surface() { return surface_; }
    const RgbSurface& surface() const { return surface_; }
    void resizeSurface(int w, int h);

    void cls();
    void pset(int x, int y, std::uint32_t bgr);
    void line(int x1, int y1, int x2, int y2, std::uint32_t bgr);
    void box(int x1, int y1, int x2, int y2, std::uint32_t bgr, bool filled);
    // Tells the viewer that a batch of drawing is done.
    void refresh();

    bool autoRedraw = true;

    Event<int, int, double, double> MouseDown;  // button, shift, x, y (pixels)
    Event<int, int, double, double> MouseMove;
    Event<int, int, double, double> MouseUp;
    Event<> Click;
    Event<> DblClick;

private:
    RgbSurface surface_;
    std::string picturePath_;
};

// Reads a 24-bit uncompressed BMP into a surface; false when it is not one.
bool ReadBmp24(const std::string& path, RgbSurface& out);

// Reads a picture file, told by its first bytes: a GIF (drawn over
// `background`, 0xBBGGRR) or else a 24-bit BMP; false when it is neither.
bool ReadPicture(const std::string& path, RgbSurface& out, std::uint32_t background);

}  // namespace tv
