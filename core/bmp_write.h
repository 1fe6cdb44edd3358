// 24-bit uncompressed Windows bitmap files: the one layout every picture of the
// system is written in (54 header bytes, no colour table, rows bottom first,
// each row blue-green-red triples padded to four bytes).
#pragma once

#include <cstdint>
#include <string>

#include "core/run_status.h"
#include "core/rgb_image.h"

namespace tv {

class TextWriter;

// Bytes of one stored row: 3 × width rounded up to a multiple of 4.
std::int64_t BmpRowStride(int width);

// The whole file as bytes. The picture's size is the image's; dpmx and dpmy
// (pixels per metre) go into the header unchanged.
std::string BmpBytes(const RgbImage& rgbimage, int dpmx, int dpmy);

// Writes rgbimage (tmppixelx × tmppixely, which must be the image's size) to
// filename, replacing any file of that name whole: the bytes go to a work file
// beside it that is renamed over it only once complete. A picture of another
// size, a file the window at work read (OutputOverInput), or a file that
// cannot be written, stops with its message, and an earlier file of that name
// is left as it was.
//
// `along` is an open writer of a file that belongs with the picture (its
// raster copy): it is committed together with the picture (CommitAll) once
// every byte of the picture is written, and abandoned when the picture cannot
// be written, so the two files are replaced together or not at all.
RunStatus BmpWrite(const std::string& filename, int tmppixelx, int tmppixely, int dpmx, int dpmy,
                   const RgbImage& rgbimage, TextWriter* along = nullptr);

}  // namespace tv
