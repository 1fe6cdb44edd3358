// CombinationSearch: every assignment of the individuals to the places that
// keeps each place's count within its bounds and gives each individual a
// non-zero probability, ranked twice: by the total weighted log-likelihood
// and by the worst individual's term (AssignmentScore).
//
// The assignments are walked depth first with the last individual outermost
// and the places ascending, the order in which an odometer turning the first
// individual fastest meets them. A branch is cut as soon as a place is over
// its upper bound, the individuals left cannot fill the lower bounds, or a
// probability is 0, and, once it can enter neither ranking (a tie does not
// enter), by the best total and worst term its leaves could reach; so the
// rankings are those of the full enumeration, ties kept in the order found.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "invasion/assignment_model.h"

namespace tv {

// Each place's least and greatest number of individuals.
struct PlaceBounds {
    std::vector<int> lower, upper;
};

// One rank: the assignment's total and worst term, and the place (from 0) of
// each individual; no places for a rank that nothing filled.
struct RankedAssignment {
    double total = 0;
    double worst = 0;
    std::vector<int> place;
};

struct Rankings {
    std::vector<RankedAssignment> byTotal;  // ranking A, by the total
    std::vector<RankedAssignment> byWorst;  // ranking B, by the worst term
};

// The most assignments within the bounds that the search takes on.
inline constexpr double kMostAssignments = 1e9;

// The number of assignments of `individuals` individuals to the places whose
// counts all lie within the bounds (counted over places and counts, not one by
// one). Exact up to 2^53; a count beyond 1E+300 gives 1E+300.
double AssignmentsWithinBounds(const PlaceBounds& b, int individuals);

// The refusal of a search over more than kMostAssignments assignments.
std::string TooManyAssignmentsMessage(double count);

// The progress value while the search handles the assignment whose last two
// individuals sit at places `last` and `beforeLast` (from 1): the share of the
// pairs of their places done, in tenths of a percent cut down. With one
// individual or one place, the share of the last individual's places.
double CombinationProgress(int last, int beforeLast, int individuals, int places);

// Fills both rankings with `candidates` ranks (K >= 1). Refuses more than
// kMostAssignments assignments within the bounds, and a term w ln q that is
// not a finite number. Progress texts (" 12.5 %") at most every 30 ms.
RunStatus CombinationSearch(const PresenceTable& t, const PlaceBounds& b, int candidates, Rankings& out,
                            const Feedback& feedback);

// The log of both rankings, unfilled ranks included.
void CombinationLog(const Rankings& r, const std::vector<std::string>& places,
                    const std::vector<std::string>& individuals, std::vector<std::string>& log);

// The place lines of an assignment: each place's name followed by ", " and
// the name of every individual placed there, in individual order.
void PlaceLines(const std::vector<int>& place, const std::vector<std::string>& places,
                const std::vector<std::string>& individuals, std::vector<std::string>& log);

}  // namespace tv
