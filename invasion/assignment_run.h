// The run of the assignment window without its controls: the texts and
// choices it read from them once, the checks that refuse a run before
// anything is computed, the header lines, the presence model and the chosen
// method, all into one list of log lines.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/vector_data.h"
#include "invasion/assignment_model.h"
#include "invasion/assignment_search.h"

namespace tv {

struct AssignmentRequest {
    std::vector<std::string> individuals;  // List2, in order
    std::string upperName;                 // Text1
    std::string lowerName;                 // Text2
    std::string dataFile;                  // Text7 as typed
    bool useWeights = true;                // Check1
    std::string weightFile;                // Text4 as typed
    std::string weightTop = "4";           // Text5
    bool detail = true;                    // Check2
    SpreadOption spread = SpreadOption::Background;
    std::string spreadText = "0.01";  // the box of the chosen option (Text10, Text6, Text8, Text11)
    bool combination = false;         // Option6 (else Option7)
    std::string candidates = "10";    // Text9
    bool stepReport = false;          // Check3
    bool largestFirst = false;        // Check4
};

// The most ranks the combination search may be asked to show.
inline constexpr int kMostCandidates = 10000;

struct AssignmentOutcome : RunStatus {
    // The run was refused on its input values: the log list is emptied.
    bool clearLog = false;
};

// What the checks of a run resolved: the model's settings with the
// individuals' columns and the numbers of the boxes, the bounds of every
// place and the number of ranks shown.
struct AssignmentPlan {
    PresenceSettings presence;
    PlaceBounds bounds;
    int candidates = 0;
};

// The checks that refuse a run before anything is computed or logged, in the
// order the run makes them: the individuals, the bound variables (each
// missing box or name told by the box it belongs to), the bounds, the number
// boxes the chosen options read, the places and the size of a combination
// search. `data` null: nothing was read.
AssignmentOutcome PrepareAssignment(const VectorData* data, const AssignmentRequest& r, AssignmentPlan& plan);

// The run after its checks: the header lines, the model and the chosen
// method, appending the log lines.
AssignmentOutcome AssignmentRun(const VectorData& data, const VectorData* weights, const AssignmentRequest& r,
                                const AssignmentPlan& plan, std::vector<std::string>& log, const Feedback& feedback);

// The checks and the run in one call.
AssignmentOutcome AssignmentRun(const VectorData* data, const VectorData* weights, const AssignmentRequest& r,
                                std::vector<std::string>& log, const Feedback& feedback);

}  // namespace tv
