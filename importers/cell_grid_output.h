// The three files an importer writes from a grid of cell values: a raster
// file, a point grid (one point at each cell centre) or square polygons (one
// unclosed square per cell), rows from the north, columns from the west.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/feedback.h"
#include "platform/textfile.h"

namespace tv {

enum class CellGridKind { Raster, PointGrid, SquarePolygons };

struct CellGridLayout {
    CellGridKind kind = CellGridKind::Raster;
    std::string comment;
    std::string header;                                           // the variable name as it stands in the header line
    std::string namePrefix;                                       // figure names: prefix, "x", column, "y", row
    long long pixelx = 0, pixely = 0;                             // counts of the header and of the cell size
    long long firstCol = 1, lastCol = 0, lowRow = 1, topRow = 0;  // cells written
    double xfrom = 0, xto = 0, yfrom = 0, yto = 0;
};

// The refusal of a layout whose extents, cell size or cell positions are not
// finite numbers (a projection off the globe, extents too far apart):
// "メッシュの範囲が数値になりません：x,from,to　y,from,to ..."; "" when every
// position is a finite number.
std::string CellGridExtentFault(const CellGridLayout& g);

// Writes the grid into `out`; a layout CellGridExtentFault refuses writes
// nothing and gives its message. The comment and the figure names go out in
// their field form (FieldText), so that a tile or file name with a comma in
// them reads back whole. value(r, c) gives the text of the cell r rows
// below the top row and c columns east of the first column. Before each row
// the progress text tells the whole percent of the rows written ("Write 25%").
// A numeric variable (the header's name, blanks after it aside, not ending
// in "$") that holds the text of a number that is not finite ("1e999",
// "nan", "-inf") stops the write at that cell with its message
// (CellNotFiniteMessage, the cell's row and column in the grid): the caller
// then abandons `out`. "" when the whole grid is written.
std::string WriteCellGrid(TextWriter& out, const CellGridLayout& g,
                          const std::function<std::string_view(std::size_t r, std::size_t c)>& value,
                          const Feedback& feedback = {});

}  // namespace tv
