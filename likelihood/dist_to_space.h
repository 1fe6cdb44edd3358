// The second half of the distance likelihood method: from likelihood
// distributions of the distances between ordered pairs of samples, a
// configuration of the samples in a space of D dimensions whose
// log-likelihood is high, found by a random search sample after sample (in
// the order of how sharply their distances are known) and improved by moves
// of one class width.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"
#include "core/uniform.h"

namespace tv {

// Fills the missing classes (negative values) of one pair's distribution as
// repeated sweeps do, each interior missing class taking the mean of its
// known neighbours from before the sweep until no interior class is missing,
// after which a missing first class takes the second's value and a missing
// last class the one before it. The row must hold a value of at least 0.
void FillMissingClasses(std::vector<double>& row);

// What the run reads of its window.
struct DistToSpaceSettings {
    std::string input;            // Text1, as typed
    std::string inputPath;        // the file opened: the one picked, from its folder (empty: input)
    int dims = 1;                 // Text3: D
    std::string dimsText = "1";   // Text3 as typed, for the vector file's comment
    long long resolution = 1000;  // Text5: (resolution)^D tries a sample, Int(resolution / 10) map steps
    long long passes = 10;        // Text6: K
    double threshold = 0.00001;   // Text7: h, the gain per coordinate that lets the moves go on
    bool directed = true;         // Check1, taken only when D = 1
    std::string vectorFile;       // Dir2's folder and Text4
    std::string mapFile;          // Label22
    double memoryLimit = 0;       // bytes the likelihood table may take; 0: half of the machine's memory
    // true: a try or a move is evaluated in full only when the pairs it
    // changes can lift the configuration above the best; false: every one
    // is (the plain search, which the tests hold the screened one to).
    bool screened = true;
};

// The boxes Text3, Text5, Text6 and Text7 into s (dims and its text,
// resolution, passes, threshold): "" or why they cannot be used.
std::string DistToSpaceBoxes(const std::string& text3, const std::string& text5, const std::string& text6,
                             const std::string& text7, DistToSpaceSettings& s);

// The likelihood map's name for a vector file name: "Likelihood" before the
// file's own name (a folder in front stays in front).
std::string LikelihoodMapName(const std::string& vectorFile);

struct DistToSpaceResult : RunStatus {
    bool tooManyCategories = false;  // category stopped the run ("カテゴリ過多")
    std::vector<std::string> list;   // the result list, from its first line
};

// The run: reads the table, places the samples with numbers from `uniform`
// and writes the vector file and the likelihood map. Feedback: channel 0
// the progress (Label11), channel 1 the gain of a pass (Label25). Every
// refusal comes before a file is written; an output that is a work name, the
// table read or a file the window read before (OutputTargetCheck) is refused
// before the table is read. A stop the feedback asks for (the window closed)
// ends the run without a message and without the files.
DistToSpaceResult DistToSpaceRun(const DistToSpaceSettings& s, UniformSource& uniform, const Feedback& feedback);

}  // namespace tv
