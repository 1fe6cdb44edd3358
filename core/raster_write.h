// The raster file writer: a data set, number grids or a data set with added
// variables as a raster file, and their trimmed copies.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_context.h"
#include "core/not_finite.h"
#include "core/raster_data.h"
#include "core/run_status.h"

namespace tv {

class TextWriter;
class RasterGrid;

// Writes d as a raster file; values equal to ctx.missvalue, empty or "null"
// are written "null" and set to "null" in d. A filetype other than "raster"
// is refused with a message and leaves no file; so is a numeric variable
// holding the text of a number that is not finite ("1e999", "nan", " Inf":
// CellNotFiniteMessage for the first such cell in the file). A text
// variable keeps any text. Feedback: "RasterWrite n %"; a stop it asks for
// leaves the file as it was (FileContext::progress), as in the other writers
// of this file.
RunStatus RasterFileWrite(const std::string& filename, RasterData& d, const FileContext& ctx);
// The same into an open writer, which the caller commits (or abandons);
// stopped when d is not a raster, when its extents hold no finite number or
// a cell is refused as above (the caller then must not commit), or when a
// write failed (the writer's file named).
RunStatus RasterFileWriteTo(TextWriter& w, RasterData& d, const FileContext& ctx);

// A raster file written straight from number grids, one per variable, each
// size.pixelx × size.pixely (size.valn is taken from the grids): the same
// bytes RasterFileWrite writes for a data set holding their number texts,
// missing cells "null"; extents that are not finite numbers are refused
// before anything is written. For tools whose result is numbers only, it spares
// the texts of the data set. The number texts are made on `threads` threads
// (0: as the size and the cores allow); the bytes do not depend on it.
RunStatus RasterGridFileWrite(const std::string& filename, const std::string& comment, const RasterSize& size,
                              const std::vector<std::string>& names, const std::vector<const RasterGrid*>& grids,
                              const FileContext& ctx, int threads = 0);

// Streams what follows the header into w: for each variable its name, then
// its rows from the top (row size.pixely) down, each made by
// row(variable, row, out), which appends the row's values each with its
// comma; the line break is added here, and a grid without columns has no
// value lines. Rows are made in blocks on `threads` threads (0: as the size
// and the cores allow; 1: on the calling thread, in order, for a row() that
// is not safe to call at once); progress ("RasterWrite n %", row by row) and
// writing go in order on the calling thread. `out` holds what is not yet
// written (the header, usually) and is written as it fills. False when a
// write failed.
bool WriteRasterRows(TextWriter& w, std::string& out, const RasterSize& size, const std::vector<std::string>& names,
                     const std::function<void(int, int, std::string&)>& row, const Feedback& progress, int threads = 0);

// The same into flush(text), called with the text made so far whenever it
// holds 1 MB and at the end.
void WriteRasterRows(const std::function<void(std::string&)>& flush, std::string& out, const RasterSize& size,
                     const std::vector<std::string>& names, const std::function<void(int, int, std::string&)>& row,
                     const Feedback& progress, int threads = 0);

// The records before the first variable: type, comment, "variables, " and
// valn, the "x" and "y" records (numbers in the print form), each
// ended by CR LF. Writers that stream their values start with it.
void AppendRasterHeader(std::string& out, const std::string& filetype, const std::string& comment, int valn,
                        const RasterSize& s);

// The whole trimmed copy of a raster data set (through "temp3.tmp").
RunStatus TrimmedCopy(RasterData& d, const std::string& target, const FileContext& ctx,
                      const std::string& work = kTrimWork);

// Makes the rows of variables added on writing: appends the values of row
// `row` of added variable k (1-based among the added ones), each followed by
// its comma. Called from several threads at once.
using RasterRowMaker = std::function<void(int k, int row, std::string& out)>;

// Writes d followed by added variables without holding their texts: the
// bytes RasterFileWrite writes for a copy of d to which the added variables
// were added with the texts `extra` makes (which must never be empty, hold a
// comma or equal ctx.missvalue). d itself is not changed (a missing value is
// written "null" all the same).
RunStatus RasterFileWriteWith(const std::string& filename, const RasterData& d,
                              const std::vector<std::string>& extraNames, const RasterRowMaker& extra,
                              const FileContext& ctx, int threads = 0);
// The same as TrimmedCopy writes it over `target` (the trailing commas of
// each line dropped), written straight to the target, which is replaced only
// once complete; a target that is the work file `work` is refused as
// TrimmedCopy refuses it.
RunStatus TrimmedCopyWith(const RasterData& d, const std::vector<std::string>& extraNames, const RasterRowMaker& extra,
                          const std::string& target, const FileContext& ctx, const std::string& work = kTrimWork,
                          int threads = 0);
}  // namespace tv
