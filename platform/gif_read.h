// GIF pictures for the picture box: the first image of a GIF87a or GIF89a
// file drawn on the file's logical screen. The desktop and the headless
// driver show the same surface, so both draw a GIF through this decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/picture.h"

namespace tv {

// The largest logical screen drawn: a side and the whole area in pixels.
inline constexpr int kGifMaxSide = 16384;
inline constexpr std::int64_t kGifMaxPixels = std::int64_t{1} << 26;

// Draws the first image of the GIF held in `bytes` onto `out`, sized to the
// logical screen and filled with `background` (0xBBGGRR), which also shows
// through the transparent colour and wherever the image does not reach. Image
// data that ends early leaves the rest of the image as background. False, with
// `out` unchanged, when the bytes are no GIF or hold no image that can be drawn.
bool DecodeGif(const std::uint8_t* bytes, std::size_t size, RgbSurface& out, std::uint32_t background);

// DecodeGif on the bytes of a file; false when the file cannot be read.
bool ReadGif(const std::string& path, RgbSurface& out, std::uint32_t background);

// Whether the bytes start as a GIF file does.
bool LooksLikeGif(const std::uint8_t* bytes, std::size_t size);

}  // namespace tv
