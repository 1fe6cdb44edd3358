// The header records of a raster file as the checker and the readers take
// them. Used by core/raster_read.cpp, core/raster_slices.cpp and
// core/raster_write.cpp only.
#pragma once

#include <string>
#include <string_view>

#include "core/raster_data.h"

namespace tv {

class FieldReader;

namespace raster_detail {

inline constexpr std::string_view kBadType = "ファイルのタイプが正しくありません";

struct Header {
    std::string type, comment, keyword, keyx, keyy;
    std::string typeRead;  // the type as the file has it (the checker compares it in lower case)
    std::string valnText, pxText, x0Text, x1Text, pyText, y0Text, y1Text;
    RasterSize size;
};

// Reads the five header records. Returns "" or the message of the first
// failure: end of file, or (with checkKeywords) the checker's type and
// keyword tests, then the numbers.
std::string ReadHeader(FieldReader& r, Header& h, bool checker, bool& typeFailed);

std::string ReadGrid(FieldReader& r, Header& h, bool checker);

// Cells of one variable that a grid may have. Every count and every product
// of counts stays well within an int, so that no loop over the grid can
// overflow its index, and a grid without variables (whose size the file does
// not bound) cannot ask a window for more memory than a machine has.
inline constexpr double kMaxGridCells = 1 << 30;

}  // namespace raster_detail

}  // namespace tv
