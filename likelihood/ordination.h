// Ordination by pairwise comparison: within every survey group each ordered
// pair of records compares the strengths of its two items (3 when the first
// is stronger, 2 when equal, 1 when weaker); the comparisons of all groups
// are pooled into a matrix of mean codes between items, items found in too
// few groups may be dropped, the items must be linked through shared
// groups, and the preference of each item is its entry in the principal
// eigenvector of the matrix, each item averaged over the items it was
// compared with.
#pragma once

#include <string>
#include <vector>

#include "core/feedback.h"
#include "core/run_status.h"

namespace tv {

// A plain table: column names in header order and the values of every
// record as texts (an empty field "null").
struct ComparisonTable {
    std::vector<std::string> names;
    long long objn = 0;
    std::vector<std::string> cells;  // record r (1..objn), column c (1..valn) at (r - 1) * valn + c - 1
    std::string source;              // the file it was read from
    int valn() const { return static_cast<int>(names.size()); }
    const std::string& at(long long r, int c) const {
        return cells[static_cast<std::size_t>((r - 1) * valn() + c - 1)];
    }
};

// The work files of the read and the run.
inline constexpr const char* kComparisonWork = "temp5.tmp";

// The window's own sizer of a table file (not the vector-file checker): the
// number of names on the first line and the number of records, a record
// being the next valn fields whatever lines they stand on. Its log (the file
// name, the names lower-cased, the counts) is written to "VectorFileSize.log"
// and kept there only when the sizer fails: on a file without a first line
// ("変数が最低１個は必要です", which the window shows under the title "  ").
struct ComparisonSize : RunStatus {
    int valn = 0;
    long long objn = 0;
    std::vector<std::string> log;
};
ComparisonSize ComparisonTableSize(const std::string& file, const Feedback& feedback);

// Reads a sized table: the names as they stand, then objn records of valn
// fields. Feedback " n %" before every record.
void ComparisonTableRead(const std::string& file, int valn, long long objn, ComparisonTable& t,
                         const Feedback& feedback);

// What the run reads of its window.
struct ComparisonSettings {
    std::string group, item, strength;  // Text1, Text2, Text4: column names
    bool exclude = true;                // Check1
    std::string threshold = "4";        // Text5: items in this many groups or fewer are dropped
    std::string logFile;                // Text6
    double memoryLimit = 0;             // bytes the matrices may take; 0: half of the machine's memory
};

struct ComparisonResult : RunStatus {
    std::vector<std::string> list;   // the lines the run adds to the result list
    std::string title = "Tovelari";  // of the message box that tells why it stopped
};

// The run over a table that has been read: the log file is replaced when
// the run ends well, and only then; "temp5.tmp" holds every comparison until
// the run ends. The settings (a name box left empty or naming a column the
// table read lacks, a threshold that is no number) and the strengths are
// checked before anything is written. A run that stops later on its data
// (no item left by the exclusion, items that are not linked) leaves the log
// file as it was. A stop the feedback asks for (the window closed)
// ends it without a message, the log file as it was and no list. Feedback:
// channel 0 the progress (Label11), channel 1 the convergence of the
// eigenvector (Label14).
ComparisonResult OrdinationRun(const ComparisonTable& t, const ComparisonSettings& s, const Feedback& feedback);

}  // namespace tv
