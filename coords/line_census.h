// Census-line positions: individuals recorded along census lines (the line's
// name, the distance along the line from its first vertex, the distance
// across it) placed in plane coordinates, and the point file written for
// them. The window LineCensus is in coords/line_census_window.h.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/run_status.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

// The line figures of a census-line file by name, each with the cumulative
// length at its vertices, built once for any number of placements.
class CensusLines {
public:
    // Keeps a reference to `lines`, which must outlive this index unchanged.
    explicit CensusLines(const VectorData& lines);

    // The position of distance `along` on the last line figure named `name`,
    // moved `across` to the left of the direction of travel. The walk takes
    // the first segment of positive length whose start and end distances
    // hold `along` (a distance on an inner vertex belongs to the segment
    // that ends there). False (x, y untouched) when no line has the name or
    // no segment takes the distance; a value that is not a number is never
    // taken.
    bool place(std::string_view name, double along, double across, double& x, double& y) const;

private:
    struct Line {
        int figure;
        std::size_t first;  // of its vertices in cum_ and len_
        std::size_t count;  // vertices
    };
    const VectorData& lines_;
    std::unordered_map<std::string_view, Line> byName_;
    std::vector<double> cum_;  // distance walked at each vertex
    std::vector<double> len_;  // length of the segment that starts at each vertex
};

struct CensusPlacement {
    std::vector<double> x, y;  // per individual; (0, 0) when not placed
};

// Places every individual of `table` with the along, across and line-name
// attributes given (1..valn). An along or across value that is not a number
// leaves the individual at (0, 0). Feedback " n %" per individual.
void PlaceIndividuals(const VectorData& table, const VectorData& lines, int along, int across, int lineName,
                      CensusPlacement& out, const Feedback& progress);

// The output file "<table name>.point.csv" in the table's folder.
std::string CensusOutputPath(const std::string& folder, const std::string& tableName);

// Writes the point file: "vector", the line file's comment followed by
// " ラインセンサスの個体位置", the table's attribute names and
// "type$,name$,NodeNum,x1,y1", then one point per individual with its values
// as held and its name ("P" and its number when empty). A value or name that
// holds a comma or a line end is quoted so that it stays one field. The file
// is written beside the target and renamed. Stops when it cannot be written,
// and, leaving the file as it was, at an individual whose numeric value
// stands for a number that is not finite (AttributeValueFault) or whose
// position overflowed (FigureNotFiniteMessage).
RunStatus WriteCensusPoints(const std::string& path, const VectorData& table, const std::string& lineComment,
                            const CensusPlacement& at);

}  // namespace tv
