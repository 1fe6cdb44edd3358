// The read of one vector or raster file, without controls: the file copied
// without its trailing commas into a work file, checked, and read into a data
// set. Every read button and every test that reads a file as a window does
// goes through here; the window shows progress through `progress` and leaves
// the messages to the routines (WarningBox).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "core/feedback.h"

namespace tv {

// Only one read runs at a time across the windows: the reads share the work
// file and the checkers' logs, and they yield while they read, so a second
// read started from another window would replace the first one's work file
// under it. A read holds a lock while it runs; when ok() is false another
// window is reading and the read is refused with WarnReadBusy().
class WorkFileReadLock {
public:
    WorkFileReadLock();
    ~WorkFileReadLock();
    WorkFileReadLock(const WorkFileReadLock&) = delete;
    WorkFileReadLock& operator=(const WorkFileReadLock&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};
void WarnReadBusy();

// Judges the first field of a file (FileReadOptions::typeRefusal).
using TypeRule = std::function<std::optional<std::string>(const std::string& first)>;

struct FileReadOptions {
    std::string path;                    // the chosen file
    std::string workFile = "temp1.tmp";  // its copy without trailing commas
    std::string missvalue = "null";
    // Asked before the checks of each figure (the window's Check100): true
    // skips repeated names and crossing edges. Empty: the checks run.
    std::function<bool()> skipFigureChecks;
    Feedback progress;  // the reader's " n %"
    // Asked with the first field before the check, when set: an answer is a
    // refusal (WrongType) shown in a message box, or refused without a word
    // when the answer is the empty text; no answer lets the read go on.
    // Not set: the checker and the reader judge the type.
    TypeRule typeRefusal;
    // Asked with the grid of a raster file once its check has passed, when
    // set: a non-empty answer is shown and the read refused (CheckFailed).
    std::function<std::string(const RasterSize&)> rasterRefusal;
    // The check of a vector file in place of VectorFileSize, when set: it
    // sets erf to 1 after its message, or fills the sizes the reader needs.
    std::function<void(int& erf, const std::string& workFile, VectorSize& size)> vectorCheck;
};

// A typeRefusal that lets only the first field `type` (compared exactly)
// through and refuses any other with `message` (without a word when it is
// empty; when it is not given, "ファイルのタイプが<type>ではありません").
TypeRule OnlyType(std::string type);
TypeRule OnlyType(std::string type, std::string message);

enum class FileReadResult {
    Read,       // d holds the file; the work file is deleted
    Failed,     // the reader (or the copy) told why; d is empty, the work file stays
    CheckFailed,  // the checker told why; d is empty, the work file stays
    WrongType,  // typeRefusal refused the first field; d holds only that filetype
};

// Reads one file under `lock`, which the caller holds (a window that reads two
// files holds one lock over both reads). Throws std::logic_error for a lock
// that is not held.
FileReadResult ReadVectorFile(const WorkFileReadLock& lock, VectorData& d, const FileReadOptions& o);
FileReadResult ReadRasterFile(const WorkFileReadLock& lock, RasterData& d, const FileReadOptions& o);

// A file that is a vector file or a raster file, by its first field: "vector"
// is read into v, "raster" into r (the other one is emptied). Any other first
// field is refused (WrongType) through typeRefusal, or with "ファイルのタイプが
// vector でも raster でもありません" when it has no answer. `type` gets the
// first field ("" when the copy failed).
FileReadResult ReadVectorOrRasterFile(const WorkFileReadLock& lock, VectorData& v, RasterData& r,
                                      const FileReadOptions& o, std::string& type);

// A raster file read by the caller's own loop, for an image too large to hold
// as a data set: the copy, the first-field rules and the check (with
// rasterRefusal) of ReadRasterFile under `lock`, then `read` with a reader at
// the start of the work copy and the grid the check found. Read when `read`
// returns true (the work file deleted); CheckFailed, WrongType or Failed as
// ReadRasterFile, or Failed without a word when `read` returns false (it
// keeps its own reason); the work file then stays.
class FieldReader;
using RasterStream = std::function<bool(FieldReader& r, const RasterSize& size)>;
FileReadResult StreamRasterFile(const WorkFileReadLock& lock, const FileReadOptions& o, const RasterStream& read);

}  // namespace tv
