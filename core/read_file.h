// The read of one vector or raster file, without controls: the file copied
// without its trailing commas into a work file, checked, and read into a data
// set. Every read button and every test that reads a file as a window does
// goes through here; the window shows progress through `progress` (which
// also takes the yields and the notices of the figure checks) and shows the
// message of a read that stopped.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "core/feedback.h"
#include "core/raster_data.h"
#include "core/run_status.h"
#include "core/vector_data.h"
#include "core/vector_texts.h"

namespace tv {

// Only one read runs at a time across the windows: the reads share the work
// file and the checkers' logs, and they yield while they read, so a second
// read started from another window would replace the first one's work file
// under it. A read holds a lock while it runs; when ok() is false another
// window is reading and the read is refused with kReadBusyMessage.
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
inline constexpr const char* kReadBusyMessage = "別のウィンドウでファイルを読込中です．終わってから読み込んでください";
// The refusal of a run pressed before its window read a file.
inline constexpr const char* kReadFirstMessage = "先にファイルを読み込んでください";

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
    // refusal (WrongType) with that message, or without a word when the
    // answer is the empty text; no answer lets the read go on.
    // Not set: the checker and the reader judge the type.
    TypeRule typeRefusal;
    // Asked with the grid of a raster file once its check has passed, when
    // set: a non-empty answer refuses the read with it (CheckFailed).
    std::function<std::string(const RasterSize&)> rasterRefusal;
    // The check of a vector file in place of VectorFileSize, when set: it
    // stops with its message, or fills the sizes the reader needs.
    std::function<RunStatus(const std::string& workFile, VectorSize& size)> vectorCheck;
    // The words of the vector checker and reader (FileContext::texts); null:
    // the Japanese ones.
    const VectorFileTexts* vectorTexts = nullptr;
};

// A typeRefusal that lets only the first field `type` (compared exactly)
// through and refuses any other with `message` (without a word when it is
// empty; when it is not given, "ファイルのタイプが<type>ではありません").
TypeRule OnlyType(std::string type);
TypeRule OnlyType(std::string type, std::string message);

enum class FileReadResult {
    Read,         // d holds the file; the work file is deleted
    Failed,       // the reader (or the copy) stopped; d is empty, the work file stays
    CheckFailed,  // the checker stopped; d is empty, the work file stays
    WrongType,    // typeRefusal refused the first field; d holds only that filetype
};

// How a read ended: done (Read), or stopped with the message the window
// shows (empty for a type refused without a word) and the way it stopped.
struct FileReadStatus : RunStatus {
    FileReadResult result = FileReadResult::Read;

    static FileReadStatus Read() { return {}; }
    static FileReadStatus Stop(FileReadResult result, std::string message) {
        FileReadStatus s;
        s.ok = false;
        s.message = std::move(message);
        s.result = result;
        return s;
    }
};

// Reads one file under `lock`, which the caller holds (a window that reads two
// files holds one lock over both reads). Throws std::logic_error for a lock
// that is not held.
FileReadStatus ReadVectorFile(const WorkFileReadLock& lock, VectorData& d, const FileReadOptions& o);
FileReadStatus ReadRasterFile(const WorkFileReadLock& lock, RasterData& d, const FileReadOptions& o);

// A file that is a vector file or a raster file, by its first field: "vector"
// is read into v, "raster" into r (the other one is emptied). Any other first
// field is refused (WrongType) through typeRefusal, or with "ファイルのタイプが
// vector でも raster でもありません" when it has no answer. `type` gets the
// first field ("" when the copy failed).
FileReadStatus ReadVectorOrRasterFile(const WorkFileReadLock& lock, VectorData& v, RasterData& r,
                                      const FileReadOptions& o, std::string& type);

// A raster file read by the caller's own loop, for an image too large to hold
// as a data set: the copy, the first-field rules and the check (with
// rasterRefusal) of ReadRasterFile under `lock`, then `read` with a reader at
// the start of the work copy and the grid the check found. Read when `read`
// is done (the work file deleted); CheckFailed, WrongType or Failed as
// ReadRasterFile, or Failed with the message of `read` when it stops; the
// work file then stays.
class FieldReader;
using RasterStream = std::function<RunStatus(FieldReader& r, const RasterSize& size)>;
FileReadStatus StreamRasterFile(const WorkFileReadLock& lock, const FileReadOptions& o, const RasterStream& read);

}  // namespace tv
