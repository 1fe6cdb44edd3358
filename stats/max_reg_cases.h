// The run of the maximum-value regression window up to the computation: the
// checks in their order and the selection of the valid cases by the attribute
// condition, over the window's data set.
#pragma once

#include <string>
#include <vector>

#include "core/attribute_condition.h"
#include "core/vector_data.h"
#include "core/feedback.h"
#include "stats/max_regression.h"

namespace tv {

struct MaxRegSettings {
    std::string dependent;                  // Text1
    std::vector<std::string> independents;  // List2
    ConditionSettings condition;            // Text4 and the condition block
    std::string groupSize = "100";          // Text2
    std::string bootstrap = "1000";         // Text3
    std::string largestModel = "2";         // Text9
    bool minimum = false;                   // Option2
};

// The checks of a run, in the window's order; "" when they pass. Fills the
// run's sizes, names and kind into in, and makes the condition ready.
std::string MaxRegCheck(const VectorData& d, const MaxRegSettings& s, MaxRegInput& in, AttributeCondition& condition);

// Selects the valid cases into in.y and in.x. "" when the computation can
// start; otherwise the message, and `tooFew` tells a case-count failure
// (after which the window shows "中断しました").
std::string MaxRegCases(const VectorData& d, const MaxRegSettings& s, const AttributeCondition& condition,
                        MaxRegInput& in, bool& tooFew, const Feedback& progress = {});

}  // namespace tv
