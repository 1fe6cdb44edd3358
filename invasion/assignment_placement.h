// SequentialPlacement: the places' quotas first (PlaceQuota: the expected
// counts pulled inside the bounds by even shifts, then made whole by largest
// remainders), then one individual per step: every place with room proposes
// its best unplaced individual, one proposal is taken by the individuals'
// weights, and a place that fills drops out while the probabilities are
// spread again over the places with room. The result is scored on the
// probabilities from before the steps.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "invasion/assignment_model.h"
#include "invasion/assignment_search.h"

namespace tv {

struct PlacementSettings {
    bool largestFirst = false;  // Check4: the proposal of the largest weight is taken
    bool stepReport = false;    // Check3: a report of every step
};

struct PlaceQuotas {
    std::vector<int> quota;  // per place; they sum to the number of individuals
    int passes = 0;          // adjustment passes run
};

// True when the bounds can hold n individuals (the sum of the lower bounds
// at most n, the sum of the upper bounds at least n).
bool BoundsHold(const PlaceBounds& b, int n);

// The quotas of the table's individuals; the bounds must hold them and each
// lower bound lie at or below its upper bound.
PlaceQuotas PlaceQuota(const PresenceTable& t, const PlaceBounds& b, const Feedback& feedback);

// Places every individual and appends the method's log lines. Refuses bounds
// that cannot hold the individuals (with its message), and, without a
// message, an assignment that leaves an individual where its probability was
// 0 before the steps.
RunStatus SequentialPlacement(const PresenceTable& t, const PlaceBounds& b, const PlacementSettings& s,
                              const std::vector<std::string>& places, const std::vector<std::string>& individuals,
                              std::vector<std::string>& log, const Feedback& feedback);

}  // namespace tv
