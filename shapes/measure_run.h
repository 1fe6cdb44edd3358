// The run of the window Zukeikika over a data set: the ticked measures of
// every figure as new attribute variables.
#pragma once

#include <string>
#include <vector>

#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

// The boxes, in the order of their columns (Check8 before Check5).
struct MeasureChoice {
    bool area = false;       // Check1: Area
    bool perimeter = false;  // Check2: Perimeter
    bool chord = false;      // Check3: Width, Height
    bool inscribe = false;   // Check4: Inscribe, Ix, Iy
    bool circum = false;     // Check8: Circum, Cx, Cy
    bool formIndex = false;  // Check5: FormIndex
    bool extents = false;    // Check6: MaxX, MinX, MaxY, MinY, MidX, MidY
    bool centre = false;     // Check7: CenterX, CenterY
};

// The names of the new variables, in column order.
std::vector<std::string> MeasureNames(const MeasureChoice& c);

// What a run without a ticked measure is told.
inline constexpr const char* kNoMeasureMessage =
    "計算する幾何特性を選んでください（面積，周囲長などにチェックを入れます）";
// What a run on a file that is not a vector file is told: an empty file
// (no byte) as such, any other by its type.
std::string NotAVectorFileMessage(const std::string& path, const std::string& name);

struct MeasureResult {
    bool ok = true;
    // Why the run stopped, for the window to show.
    std::string message;
};

// Appends the new variables after the attributes of d (missing where a
// measure does not apply) and fills them, figure by figure, progress " n%".
// A figure the inside test cannot judge stops the run with d unchanged, as
// does a stop the feedback asks for (the window closed), without a message.
MeasureResult AddFigureMeasures(VectorData& d, const MeasureChoice& c, const std::string& missvalue,
                                const Feedback& progress);

}  // namespace tv
