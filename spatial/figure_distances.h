// Distances between the figures of two vector files, ordinary or
// stepping-stone, stored as new variables of the store file: the run behind
// the window "図形間の距離" as plain functions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/geometry.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

enum class DistanceKind { Ordinary, SteppingStone };
enum class DistanceSave { EveryPair, Nearest, Farthest };

struct FigureDistanceSettings {
    DistanceKind kind = DistanceKind::Ordinary;
    DistanceSave save = DistanceSave::EveryPair;
    std::string k;  // the k box of the chosen mode, as typed
    // Asked before the figure checks of the stepping-stone distance, which
    // run on the figures of both files together (the window's Check100):
    // true skips them. Empty: the checks run.
    std::function<bool()> skipFigureChecks;
    double memoryLimit = 0;  // bytes; 0: half the machine's memory
    // Told the store figure and the last target figure measured.
    std::function<void(std::string_view store, std::string_view target)> measuring;
};

struct FigureDistanceResult {
    bool ok = false;
    std::string message;  // why the run stopped, for the window to show
    VectorData output;    // the store file as read plus the new variables
};

// Neither data set is changed. Feedback " n%" while measuring; a stop it asks
// for (the window closed) ends the run without a message.
FigureDistanceResult FigureDistances(const VectorData& target, const VectorData& store, const FigureDistanceSettings& s,
                                     const Feedback& progress);

// The stepping-stone levels: the smallest possible largest step of a chain
// from one figure to another over every figure of both sets. The figures of
// both sets are numbered as one list (0-based), the target's first; the
// minimum spanning tree of that list is built by Prim's method (distances
// measured as needed) and a pair's level is the largest edge on its tree
// path.
class SteppingStones {
public:
    // `combined` holds the figures of both files, target first.
    GeoFault build(const VectorData& combined, const Feedback& progress);
    // Levels from figure `from` to every figure (0-based), into `level`.
    void levelsFrom(int from, std::vector<double>& level) const;
    int size() const { return static_cast<int>(parent_.size()); }

private:
    std::vector<int> parent_;
    std::vector<double> edge_;  // the tree edge to the parent
    std::vector<std::vector<int>> children_;
};

// The combined data set of both files: one attribute "val1" = "1", the
// target's figures, then the store's, names, types and geometry unchanged.
VectorData CombinedFigures(const VectorData& target, const VectorData& store);

// The k of the nearest and farthest modes: Int of the number typed, refused
// (with the message) when it is not a number or is negative. k is held at
// 1e15 at most; `typed`, when given, receives the whole number as typed.
std::string ParseRankCount(const std::string& text, long long& k, double* typed = nullptr);

}  // namespace tv
