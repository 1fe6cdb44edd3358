/*
 * Keeps pictures as RgbSurface pixel buffers, which store red, green and blue bytes per pixel
 * while get and set take 0xBBGGRR values. PictureBox owns one surface and draws into it with pset,
 * line and box. Calls that replace or clear the whole surface announce Prop::Picture, and
 * single-pixel drawing waits for refresh. ReadPicture looks at a file's first bytes and hands a
 * GIF to ReadGif and anything else to ReadBmp24.
 */
#include "platform/picture.h"

#include "platform/bmp_header.h"
#include "platform/gif_read.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tv {

void RgbSurface::resize(int w, int h, std::uint32_t bgr) {
    // Negative sizes become 0, giving an empty surface on which every set is ignored.
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = static_cast<std::uint8_t>(bgr & 0xFF);
        pixels[i + 1] = static_cast<std::uint8_t>((bgr >> 8) & 0xFF);
        pixels[i + 2] = static_cast<std::uint8_t>((bgr >> 16) & 0xFF);
    }
}

std::uint32_t RgbSurface::get(int x, int y) const {
    // Outside the surface, 0 (black) is returned.
    if (!inside(x, y)) return 0;
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return static_cast<std::uint32_t>(pixels[i]) | (static_cast<std::uint32_t>(pixels[i + 1]) << 8) |
           (static_cast<std::uint32_t>(pixels[i + 2]) << 16);
}

void RgbSurface::set(int x, int y, std::uint32_t bgr) {
    // Out-of-range points are dropped, so all drawing below clips at the edges.
    if (!inside(x, y)) return;
    std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    pixels[i] = static_cast<std::uint8_t>(bgr & 0xFF);
    pixels[i + 1] = static_cast<std::uint8_t>((bgr >> 8) & 0xFF);
    pixels[i + 2] = static_cast<std::uint8_t>((bgr >> 16) & 0xFF);
}

PictureBox::PictureBox(Form* form, std::string name, Control* container)
    : Control(form, std::move(name), ControlKind::PictureBox, container) {
    // 3000 twips at 15 per pixel is 200 pixels, matching the surface size.
    move(0, 0, 3000, 3000);
    surface_.resize(200, 200);
}

bool PictureBox::loadPicture(const std::string& path) {
    RgbSurface img;
    // On failure the current surface and picture path stay unchanged.
    if (!ReadPicture(path, img, backColor())) return false;
    surface_ = std::move(img);
    picturePath_ = path;
    notify(Prop::Picture);
    return true;
}

void PictureBox::setPictureFile(const std::string& path) {
    picturePath_ = path;
    notify(Prop::Picture);
}

void PictureBox::clearPicture() {
    picturePath_.clear();
    // The size is kept and only the pixels are reset to the back colour.
    surface_.resize(surface_.width, surface_.height, backColor());
    notify(Prop::Picture);
}

void PictureBox::resizeSurface(int w, int h) {
    surface_.resize(w, h, backColor());
    notify(Prop::Picture);
}

void PictureBox::cls() {
    surface_.resize(surface_.width, surface_.height, backColor());
    notify(Prop::Picture);
}

// No notify here; callers batch drawing and then call refresh.
void PictureBox::pset(int x, int y, std::uint32_t bgr) { surface_.set(x, y, bgr); }

void PictureBox::line(int x1, int y1, int x2, int y2, std::uint32_t bgr) {
    // Bresenham, both ends drawn.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // Worked trace for (0,0) to (3,1): dx=3, dy=-1, err=2, which draws (0,0), (1,0), (2,1) and
    // (3,1) before the end test stops the loop.
    int err = dx + dy;
    // The guard caps the loop at 2^26 steps.
    for (int guard = 0; guard < 1 << 26; ++guard) {
        surface_.set(x1, y1, bgr);
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void PictureBox::box(int x1, int y1, int x2, int y2, std::uint32_t bgr, bool filled) {
    // Corners are ordered so that the fill loops run upward.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (filled) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) surface_.set(x, y, bgr);
    } else {
        // The four sides share their corners, which are each set twice to the same colour.
        line(x1, y1, x2, y1, bgr);
        line(x2, y1, x2, y2, bgr);
        line(x2, y2, x1, y2, bgr);
        line(x1, y2, x1, y1, bgr);
    }
}

void PictureBox::refresh() { notify(Prop::Picture); }

bool ReadBmp24(const std::string& path, RgbSurface& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char bytes[kBmpHeaderBytes];
    BmpHeader h;
    const std::size_t got = std::fread(bytes, 1, kBmpHeaderBytes, f);
    // The picture box also shows top-down rows and pictures whose rows do not
    // start right after the header.
    bool ok = ParseBmpHeader(bytes, got, h) == 15 && h.type[0] == 'B' && h.type[1] == 'M' && h.bitCount == 24 &&
              h.compression == 0 && h.width > 0 && h.height != 0 && h.width <= 100000 && h.height <= 100000 &&
              h.height >= -100000;
    const std::int32_t w = h.width, hgt = h.height;
    const std::uint32_t offset = h.offset;
    if (ok) {
        bool topDown = hgt < 0;
        int rows = topDown ? -hgt : hgt;
        // Each row is padded to a multiple of 4 bytes: width 5 takes 15 bytes, and (15 + 3) & ~3 =
        // 16.
        std::size_t stride = (static_cast<std::size_t>(w) * 3 + 3) & ~static_cast<std::size_t>(3);
        std::vector<unsigned char> row(stride);
        // The surface is resized before reading, so a read that fails partway leaves it sized and
        // partly filled.
        out.resize(w, rows, 0);
        ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
        for (int r = 0; ok && r < rows; ++r) {
            if (std::fread(row.data(), 1, stride, f) != stride) {
                ok = false;
                break;
            }
            // A positive height means the file stores rows from the bottom up, so the first row
            // read goes to y = rows - 1.
            int y = topDown ? r : rows - 1 - r;
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = &row[static_cast<std::size_t>(x) * 3];
                // The file keeps each pixel as blue, green, red, so p[2] becomes the low byte of
                // the 0xBBGGRR value.
                out.set(x, y,
                        static_cast<std::uint32_t>(p[2]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[0]) << 16));
            }
        }
    }
    // Closed on every path once opened, whether the parse succeeded or not.
    std::fclose(f);
    return ok;
}

bool ReadPicture(const std::string& path, RgbSurface& out, std::uint32_t background) {
    std::uint8_t head[6] = {};
    std::size_t got = 0;
    // An unopenable file leaves got at 0, falls through to ReadBmp24, and fails in its fopen.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    if (LooksLikeGif(head, got)) return ReadGif(path, out, background);
    return ReadBmp24(path, out);
}

}  // namespace tv
