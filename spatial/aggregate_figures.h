// Statistics of the source items (figures of a vector file, cells of a raster
// file) that lie within a distance of each figure of a region vector file,
// optionally split into groups by the values of a source variable: the run
// behind the window "図形周辺の属性集計" as a plain function.
#pragma once

#include <string>
#include <vector>

#include "core/vector_data.h"
#include "core/feedback.h"
#include "core/spatial_set.h"

namespace tv {

// Statistic of numeric variables: mean, max, min, sd and count; one
// frequency column per category; quartiles, median and mode.
enum class NumericStat { Summary, Frequencies, Order };
// Statistic of text variables: the mode, or one frequency column per category.
enum class TextStat { Mode, Frequencies };

struct FigureAggregationSettings {
    std::string distance;                // the distance D as typed
    std::vector<std::string> variables;  // the chosen source variables, in order
    std::string group;                   // group variable; empty: no groups
    NumericStat numeric = NumericStat::Summary;
    TextStat text = TextStat::Mode;
    std::string missvalue = "null";
    // Largest output the run builds, in bytes; 0: half the machine's memory.
    double memoryLimit = 0;
};

struct FigureAggregationResult {
    bool ok = false;
    // Why the run stopped, for the window to show (empty when there was
    // nothing to run on).
    std::string message;
    // The region file as read plus the new columns (and, grouped, one figure
    // per region figure and group).
    VectorData output;
    // Grouped: the figures of `output` each region figure gives, in a row
    // (figure n of the output is region figure (n - 1) / groups + 1); 0 when
    // the output holds the region figures one for one.
    int groups = 0;
};

// Neither data set is changed; a stop the feedback asks for (the window
// closed) ends the run without a message. Feedback: the share of region figures done
// over variables and groups, with up to two decimals (" 12.34%").
FigureAggregationResult AggregateAroundFigures(const SpatialSet& source, const VectorData& region,
                                               const FigureAggregationSettings& settings, const Feedback& progress);

// True when an output of `bytes` may be built under `limit` (0: half the
// physical memory of the machine).
bool OutputFits(double bytes, double limit);
// The refusal of an output of rows x columns values.
std::string TooLargeMessage(double rows, double columns);

}  // namespace tv
