// The read button of the batch converters: a vector file or a plain table
// with a header line of variable names, left in the window as a vector data
// set (a table's records become point figures at (0, 0)); and the read of the
// individuals' table of the census-line window, which accepts only tables.
// Both take their tables through the one table read of core/read_table.h.
#pragma once

#include <functional>
#include <string>

#include "core/read_file.h"
#include "core/table_file.h"
#include "core/vector_data.h"
#include "core/feedback.h"
#include "kit/load.h"

namespace tv {

class CheckBox;
class CommandButton;
class FileListTrio;
class Label;
class ListBox;

// The list of a converter shows at most this many names, then "以下略".
inline constexpr int kVariableListLimit = 65536;

struct VectorOrTableOptions {
    std::string path;
    std::string workFile = "temp1.tmp";  // the copy without trailing commas
    std::string missvalue = "null";
    std::function<bool()> skipFigureChecks;  // the vector file's figure checks
    Feedback progress;
};

// A first field "vector" (exactly) reads the file as a vector file, anything
// else as a table whose values stay as read and whose records are lines.
// Read, CheckFailed (the checker refused a vector file) or Failed (the file
// cannot be read, the reader or the table import refused it), with the
// message; after a failure d is empty and the work file may stay. `vector` (when given) tells
// whether the file was taken as a vector file.
FileReadStatus ReadVectorOrTable(const WorkFileReadLock& lock, VectorData& d, const VectorOrTableOptions& o,
                                 bool* vector = nullptr);

// The individuals' table: a first field "vector" or "raster" is refused with
// "ファイルのタイプが正しくありません" (WrongType); otherwise records are lines,
// and with a name column empty values become "null". d is empty after a
// failure.
FileReadStatus ReadIndividualsTable(const WorkFileReadLock& lock, VectorData& d, const std::string& path,
                                    const std::string& workFile, const Feedback& progress);

// The controls of a converter's read button.
struct VectorOrTableControls {
    CommandButton& button;  // "読 込"
    Label& progress;        // Label18
    ListBox& names;         // List1
    const FileListTrio& file;
    const CheckBox& check100;
    std::string missvalue = "null";
};

// VectorOrTableRead: an empty name box shows "ファイル名不在"; otherwise the
// button reads "読込中" and is disabled, the list is emptied and the file is
// read. A failure leaves "読込エラー" and the button enabled as "読　込" (as
// "↓読込" after the vector reader refused the file); a success lists the
// names (after kVariableListLimit of them "以下略"), empties the name boxes
// that still hold a name picked from the list that the new file lacks
// (DropStaleChoices) and shows "100% 終了". The labels of the window's runs
// (`runs`) are emptied as the read starts (kit/load.h, ReadFrame).
// True after a successful read; d is empty after a failed one.
bool VectorOrTableRead(VectorData& d, const VectorOrTableControls& c, const RunLabels& runs = {});

}  // namespace tv
