// The divisive classification of one vector data set: every branch of every
// level is divided along its own principal axis, and the subgroup digits of
// every level (and, on request, colours spread over the final classes) become
// new attribute variables of the data set.
#pragma once

#include <string>
#include <vector>

#include "core/vector_data.h"
#include "core/feedback.h"
#include "stats/division.h"

namespace tv {

struct ClassificationSettings {
    std::string levels = "3";            // Text1 "分割階数："
    std::string subgroups = "2";         // Text2 "最大同時分割："
    std::vector<std::string> variables;  // List2, in list order
    DivisionSettings division;           // criterion, weights, flags (cuts from subgroups)
    bool colours = true;                 // Check1 "色変数作成"
};

// Messages of a run that is abandoned before anything changes.
namespace classification_text {
inline constexpr const char* kBadLevels = "分割階数は０以上の半角の整数で指定してください";
inline constexpr const char* kBadSubgroups = "最大同時分割は１以上の半角の整数で指定してください";
std::string TooManyCutSets(double count);
}  // namespace classification_text

// Runs the classification on d (levels must not be empty). On success d has
// gained "Division1".. and, with colours, "red", "green", "blue" (earlier
// variables of these names renamed "..._renamed"), the report is appended to
// log and the result is "". Otherwise the message to show; d and log are
// unchanged, as they are after a stop the feedback asks for (the window
// closed), which ends the search with "".
std::string ClassifyFigures(VectorData& d, const ClassificationSettings& settings, std::vector<std::string>& log,
                            const Feedback& progress = {});

}  // namespace tv
