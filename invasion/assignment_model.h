// The presence model of the assignment window: each chosen attribute column
// is one individual, each figure one place, and a value the individual's
// frequency at that place. The columns are normalised per individual, weighted
// from an optional second vector file, ordered along the first principal axis
// of their standardised rows, and optionally smoothed along that axis; the
// result is the PresenceTable on which both assignment methods work.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/vector_data.h"

namespace tv {

// The point-spread choices, numbered as the option buttons Option1..Option5.
enum class SpreadOption {
    AsInput = 1,        // "入力データそのまま"
    AxisSpread = 2,     // normal kernel, width a multiple of the mean axis spread
    NormalSd = 3,       // normal kernel of a given standard deviation
    UniformRadius = 4,  // uniform window of a given radius
    Background = 5,     // a share of the total added evenly at every place
};

struct PresenceSettings {
    std::vector<int> columns;        // List2: the individuals' attribute columns (1..valn)
    std::vector<std::string> names;  // List2: their names, in list order
    bool useWeights = false;         // Check1
    double weightTop = 4;            // Text5: the weight of the largest value
    bool detail = true;              // Check2: correlation matrix and axis lists
    SpreadOption spread = SpreadOption::Background;
    double spreadValue = 0.01;        // Text10, Text6, Text8 or Text11 as a number
    std::string spreadText = "0.01";  // the same box as typed, for the log
};

// q(i, p): the presence probability of individual i at place p (each row sums
// to 1) and w(i) the individual's weight; i and p count from 0.
struct PresenceTable {
    int individuals = 0;
    int places = 0;
    std::vector<double> q;  // individuals x places, row by row
    std::vector<double> w;
    std::vector<double> scores;  // each place's position on the first axis
    double meanSpread = 0;       // the individuals' mean spread along it

    double at(int i, int p) const {
        return q[static_cast<std::size_t>(i) * static_cast<std::size_t>(places) + static_cast<std::size_t>(p)];
    }
    double& at(int i, int p) {
        return q[static_cast<std::size_t>(i) * static_cast<std::size_t>(places) + static_cast<std::size_t>(p)];
    }
};

struct PresenceResult : RunStatus {
    // The run was refused on its input values: the log list is emptied.
    bool clearLog = false;
};

// Builds the table from `data` (places: its figures) and, with useWeights,
// the first figure of `weights` (null: no weight file read, every weight 1),
// appending the model's log lines. The settings must name at least one
// column and the data at least two figures.
PresenceResult BuildPresenceTable(const VectorData& data, const VectorData* weights, const PresenceSettings& s,
                                  PresenceTable& out, std::vector<std::string>& log, const Feedback& feedback);

// The score of a complete assignment (place[i] the place of individual i):
// the total of w(i) ln q(i, place[i]) summed in individual order and the
// worst of those terms (from +1E+300). `zero` is set when an individual sits
// where its probability is 0; the sums then stop there.
struct AssignmentScore {
    double total = 0;
    double worst = 1e300;
    bool zero = false;
};
AssignmentScore ScoreAssignment(const PresenceTable& t, const std::vector<int>& place);

}  // namespace tv
