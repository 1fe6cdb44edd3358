// Moves of a whole file: the shift of the origin, the turn of the axes about a
// centre and the change of the unit of length, for every node of a vector
// data set or the extent (and, turned, the grid) of a raster data set. Plain
// functions; the window Translate reads and writes the files.
#pragma once

#include <string>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

enum class MoveKind { Shift, Rotate, Scale };

// What the window's boxes hold, as typed.
struct MoveJob {
    MoveKind kind = MoveKind::Shift;
    std::string dx, dy;  // Text1, Text2
    std::string angle;   // Text3, degrees clockwise
    std::string cx, cy;  // Text5, Text6
    std::string unit;    // Text4: old length of one new unit
};

// The numbers of a move.
struct MoveParams {
    MoveKind kind = MoveKind::Shift;
    double dx = 0, dy = 0;
    double angle = 0;  // degrees
    double theta = 0;  // radians, angle / 180 * kPi
    double cx = 0, cy = 0;
    double unit = 1;
    std::string angleText;  // as typed, for the comment
};

// The refusal of a move whose box is empty: the first box the chosen move
// needs that is empty ("原点の位置（ｘ）に数値を入れてください"); empty when
// every one holds a text.
std::string MoveBoxMissing(const MoveJob& job);
// Reads the numbers; a box that is not a number gives its message.
std::string ReadMove(const MoveJob& job, MoveParams& p);

// The text the comment gains ("　移動　ｘ 100　ｙ-50", "　回転 90度　中心ｘ 0　ｙ 0",
// "　倍率 .001").
std::string MoveComment(const MoveParams& p);

// A node moved: shift, clockwise turn about the centre, or unit change.
void MovePoint(const MoveParams& p, double& x, double& y);

// Every node of every figure; progress " n%" per figure.
void MoveVector(VectorData& d, const MoveParams& p, const Feedback& progress);

// The extent of a raster shifted or rescaled; a turn resamples the values onto
// a new grid of square cells (nearest cell, "null" outside the old grid).
// Refused with a message, the raster unchanged, when the cells have no size
// or the new grid could not be held in memory.
std::string MoveRaster(RasterData& d, const MoveParams& p);

}  // namespace tv
