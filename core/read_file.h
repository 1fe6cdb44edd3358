// The read of one vector or raster file, without controls: the file copied
// without its trailing commas into a work file, checked, and read into a data
// set. Every read button and every test that reads a file as a window does
// goes through here; the window shows progress through `progress` and leaves
// the messages to the routines (WarningBox).
#pragma once

#include <functional>
#include <string>

#include "core/raster_data.h"
#include "core/vector_data.h"
#include "platform/progress.h"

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

struct FileReadOptions {
    std::string path;                    // the chosen file
    std::string workFile = "temp1.tmp";  // its copy without trailing commas
    std::string missvalue = "null";
    // Asked before the checks of each figure (the window's Check100): true
    // skips repeated names and crossing edges. Empty: the checks run.
    std::function<bool()> skipFigureChecks;
    Progress progress;  // the reader's " n %"
    // A first field other than this text (compared exactly) is refused with
    // "ファイルのタイプが<type>ではありません" before the check. Empty: the
    // checker and the reader judge the type.
    std::string requiredType;
};

enum class FileReadResult {
    Read,       // d holds the file; the work file is deleted
    Failed,     // the reader (or the copy) told why; d is empty, the work file stays
    CheckFailed,  // the checker told why; d is empty, the work file stays
    WrongType,  // the first field was not requiredType (told); d holds only that filetype
};

// Reads one file under `lock`, which the caller holds (a window that reads two
// files holds one lock over both reads). Throws std::logic_error for a lock
// that is not held.
FileReadResult ReadVectorFile(const WorkFileReadLock& lock, VectorData& d, const FileReadOptions& o);
FileReadResult ReadRasterFile(const WorkFileReadLock& lock, RasterData& d, const FileReadOptions& o);

}  // namespace tv
