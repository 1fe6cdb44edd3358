// The runs of the vector and raster calculators as plain functions over data
// sets: the checks before a run (each failing check gives the one message the
// window shows) and the passes that compute and store the result variable.
// Nothing here touches a control; progress goes through a Feedback.
#pragma once

#include <string>
#include <vector>

#include "core/attribute_condition.h"
#include "core/picker_summary.h"
#include "attributes/calc_ops.h"
#include "core/raster_data.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

// What the user asked for, as read from the window's controls.
struct CalcJob {
    int code = 1;                 // the operation option's number
    std::string result;           // Text1: result variable u
    bool vConstant = false;       // Check1: Text2 is a constant
    std::string v;                // Text2: name of v, or the constant
    bool wConstant = false;       // Check2
    std::string w;                // Text3
    ConditionSettings condition;  // selector name from Text4
};

// Where the run finds its variables (1-based; 0 = none / new).
struct CalcPlan {
    std::string result;  // the result's name as the file holds it (CheckNewVariableName)
    int u = 0;           // result variable; 0: appended as a new variable
    int v = 0;           // operand variables (0 when a constant or unused)
    int w = 0;
    AttributeCondition condition{ConditionSettings{}};
};

// Message of a new result name that the file could not hold, or "" when it
// is fine: what CheckNewVariableName refuses (a comma, a double quote or a
// line end in the name; in a vector file a structure column's name in any
// letter case), and in a vector file a name equal to one of this file's
// structure or coordinate columns (`structure`: "type$", the name column, the
// count column, the coordinate names). A name of nothing but blanks is asked
// for as an empty box is.
std::string CheckResultName(const std::string& name, const std::vector<std::string>& structure, bool vector);

// The stored text of a value as the reader gives it back after a write:
// blanks around it dropped, and the empty text read as "null".
std::string ReadBackForm(std::string_view value);

// ---------------------------------------------------------------- vector

// Checks, in the window's order, from "結果を保存する変数を指定してください"
// on (the window itself refuses a run while nothing is read), the constants
// last: an empty one, and one that the file would not give back as typed
// (TypedTextMessage, naming "変数２（ｖ）の定数" or "変数３（ｗ）の定数"). Fills plan.
std::string VectorCalcCheck(const VectorData& d, const CalcJob& job, CalcPlan& plan);

// The three passes: selection ("条件判定中"), calculation ("計算中"), storing
// ("新変数代入"). On success d holds the result: u's column replaced for the
// selected figures, or a new variable appended after the attributes ("null"
// where not selected). A value that must be read as a number and is not one
// stops the run with its message; d is then unchanged.
std::string VectorCalcRun(VectorData& d, const CalcJob& job, const CalcPlan& plan, const Feedback& progress);

// Removes the listed variables (for each entry the last attribute with that
// exact name) from d. Refused, with d unchanged, when an entry names no
// attribute left at its turn ("削除する変数「x」がありません") or when no
// attribute would remain ("最低１個の変数が必要です").
std::string DeleteVariables(VectorData& d, const std::vector<std::string>& names);

// ---------------------------------------------------------------- raster

// The rasters of a run: u holds the grid and the result; v, w and s are the
// operand and selector rasters as read (any of them may be empty when it is
// not needed).
struct RasterCalcSets {
    RasterData* u = nullptr;
    const RasterData* v = nullptr;
    const RasterData* w = nullptr;
    const RasterData* s = nullptr;
};

struct RasterCalcPlan : CalcPlan {
    int s = 0;  // selector variable of s (0 under select-all)
};

// Checks, in the window's order, from "結果を保存する変数を指定してください"
// on: operand rasters whose extent has no width or height, then the
// constants as VectorCalcCheck checks them.
std::string RasterCalcCheck(const RasterCalcSets& sets, const CalcJob& job, RasterCalcPlan& plan);

// Selection ("条件判定中") and calculation ("計算中") column by column, then
// storing ("既存変数代入" or "新変数代入"). Operands and selector are the
// values of the cells of v, w and s that hold each u cell's centre ("null"
// outside them). On a stop u is unchanged.
std::string RasterCalcRun(const RasterCalcSets& sets, const CalcJob& job, const RasterCalcPlan& plan,
                          const Feedback& progress);

// Removes the listed variables from a raster, as DeleteVariables.
std::string DeleteRasterVariables(RasterData& d, const std::vector<std::string>& names);

}  // namespace tv
