// Plain CSV tables: a header line of column names and one record per line.
// A table in memory is a vector data set of point figures at (0, 0).
#pragma once

#include <optional>
#include <string>

#include "core/feedback.h"
#include "core/not_finite.h"
#include "core/run_status.h"
#include "core/vector_data.h"

namespace tv {

// The code that stands for a missing value in a plain table ("データ無",
// "ピリオド", "その他" with the user's own text).
struct TableMissing {
    enum Kind { Empty, Period, Other };
    Kind kind = Empty;
    std::string other;  // the code for Other
    // The code written for a missing value.
    std::string code() const;
    // True when a value read from a table stands for a missing value.
    bool isMissing(std::string_view value) const;
};

// How TableImport takes the values and the records of a table.
struct TableReadOptions {
    // With a name column, values that this code stands for become "null";
    // without one, or when empty, every value stays as read.
    std::optional<TableMissing> missing = TableMissing{};
    // false: a record is the next group of as many fields as the header has,
    // whatever lines they stand on. true: a record is one line (a line end
    // inside double quotes does not end it); a line with fewer fields gets
    // empty ones, a line with more is refused with a message naming it, and
    // a blank line (one empty field) holds no record.
    bool recordPerLine = false;
};

// Reads a table file (as a rule the work copy "temp1.tmp") into d: a column
// named "name$" or "name" (any case; the last such) gives the figure names,
// else figures are "dummy1", "dummy2", ...; every figure is a point at (0, 0);
// filetype "vector", comment "外部ファイル". The header goes through
// "temp4.tmp". Feedback " n %" per record when there is a name column (a
// yield per record otherwise). Stops with a message for an empty file, a table without records or without
// variables, or a record that does not fit the header. The messages name the
// file as shownName (the file itself when empty): a caller that reads a work
// copy passes the name of the user's file.
RunStatus TableImport(const std::string& filename, VectorData& d, const TableReadOptions& options,
                      const Feedback& progress, const std::string& shownName = {});
// Records as groups of fields; with a name column, values equal to the
// missing code become "null".
RunStatus TableImport(const std::string& filename, VectorData& d, const TableMissing& miss, const Feedback& progress,
                      const std::string& shownName = {});

// Writes d as a table: the attribute names and "name$", then per figure its
// values ("null" written as the missing code) and its name. Texts holding a
// comma or a line end are quoted so that they read back as one field.
// Feedback "書込中 n%" per figure. Stops when the file cannot be written,
// before anything is written when a numeric column (a name not ending in
// "$") holds the text of a number that is not finite (AttributeValuesFault:
// the figure named by its place in the file read through `places`), and
// without a message, the file as it was, once the feedback asks to stop.
RunStatus TableExport(const std::string& filename, const VectorData& d, const TableMissing& miss,
                      const Feedback& progress, const FigurePlaces& places = {});

}  // namespace tv
