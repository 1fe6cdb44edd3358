// The read of a plain table as a window does it: the file copied into a work
// file, the copy imported (TableImport) and deleted, under the work-file
// lock that every read holds (core/read_file.h).
#pragma once

#include <string>

#include "core/feedback.h"
#include "core/read_file.h"
#include "core/table_file.h"
#include "core/vector_data.h"

namespace tv {

struct TableFileReadOptions {
    std::string path;                    // the chosen file
    std::string workFile = "temp1.tmp";  // its copy
    // true: the copy loses the commas at the end of its lines (filecomma);
    // false: the file is copied as it is, so that a table read as groups of
    // fields keeps the empty fields its lines end with.
    bool trimCommas = true;
    TableReadOptions table;
    Feedback progress;  // the import's " n %" and its yields
};

// Read (the work file deleted) or Failed with the message of the copy or the
// import (whose messages name the user's file); d is then empty and the work
// file may stay. Throws std::logic_error for a lock that is not held.
FileReadStatus ReadTableFile(const WorkFileReadLock& lock, VectorData& d, const TableFileReadOptions& o);

}  // namespace tv
