// The run of the window Topog over a raster data set: slope, Laplacian,
// catchment or specific catchment, still water and importance as new
// variables of an extended copy of the data set.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/raster_data.h"
#include "core/vector_file.h"
#include "terrain/dem.h"

namespace tv {

struct TopogSettings {
    std::string elevation;          // Text1
    bool inclination = false;       // Check1
    bool laplacian = false;         // Check2
    bool catchment = false;         // Check8
    bool stillWater = false;        // Check3 (only with catchment)
    bool importance = false;        // Check4
    std::string target;             // Text3
    bool uniformRain = true;        // Option1; else Option2 with Text2
    std::string rain;               // Text2
    bool specific = true;           // Option4 "比集水面積"; else Option3
    std::string stillLimit = "10";  // Text4, percent of the cells
    bool outsideInflow = false;     // Check5
};

struct TopogResult {
    bool ok = true;
    std::string message;                // why the run stopped (nothing to write; empty: the window closed)
    std::vector<std::string> warnings;  // told to the user; the run went on
};

// The checks made before the run starts, in their order (nothing read, the
// elevation, target and precipitation variables, no analysis ticked); an
// empty text when they pass.
std::string TopogCheck(const RasterData& d, const TopogSettings& s);

// The new variables of a run before they become texts: slope and Laplacian
// are made cell by cell from the elevation when they are written, the flow
// results are held as grids (column-major as the Dem, NaN for "null").
struct TopogOutput {
    enum class Kind { Inclination, Laplacian, Grid };
    struct Variable {
        std::string name;
        Kind kind = Kind::Grid;
        std::vector<double> grid;
    };
    Dem dem;
    std::vector<Variable> variables;

    std::vector<std::string> names() const;
    // The values of row `row` of variable k (1-based), out holding dem.nx.
    void rowValues(int k, int row, std::span<double> out) const;
    // Appends row `row` of variable k (1-based) as a raster file holds it:
    // each value's number text ("null" for none) and a comma.
    void appendRow(int k, int row, std::string& out) const;
};

// Computes the new variables of a run over `in` (which the run never
// changes). On failure `out` is not to be written.
TopogResult TopogCompute(const RasterData& in, const TopogSettings& s, TopogOutput& out, const Feedback& progress = {});

// Builds the extended data set `out` from `in`: the variables of `in`, then
// the new ones as number texts.
TopogResult TopogRun(const RasterData& in, const TopogSettings& s, RasterData& out, const Feedback& progress = {});

// The file that TrimmedCopy writes of the data set TopogRun builds, written
// over `target` straight from `in` and the computed variables, without
// building that data set.
RunStatus TopogWrite(const RasterData& in, const TopogOutput& o, const std::string& target, const FileContext& ctx);

}  // namespace tv
