/*
 * Reads a file into VectorData, choosing the reader by its first field. ReadVectorOrTable serves
 * the batch converters and takes both vector files and tables. ReadIndividualsTable serves the
 * census-line window and takes tables only. VectorOrTableRead drives a converter's read button
 * around ReadVectorOrTable and fills the names list. Both readers throw logic_error when called
 * without the work-file lock.
 */
#include "coords/vector_or_table.h"

#include <stdexcept>

#include "core/file_common.h"
#include "core/read_table.h"
#include "core/vector_file.h"
#include "platform/controls.h"
#include "platform/filelist_trio.h"
#include "platform/pickers.h"
#include "kit/label_feedback.h"
#include "kit/load.h"
#include "kit/show_status.h"
#include "kit/run_write.h"

namespace tv {

namespace {

// The first field of the file; stopped with a message naming the file when
// it cannot be opened.
FileReadStatus FirstField(const std::string& path, std::string& first) {
    if (ReadFirstField(path, first)) return FileReadStatus::Read();
    return FileReadStatus::Stop(FileReadResult::Failed, CannotOpenMessage(FileNameOf(path)));
}

}  // namespace

FileReadStatus ReadVectorOrTable(const WorkFileReadLock& lock, VectorData& d, const VectorOrTableOptions& o,
                                 bool* vector) {
    if (!lock.ok()) throw std::logic_error("a file read without the work-file lock");
    // The flag is reset first, so a caller sees false even when the file cannot be opened.
    if (vector) *vector = false;
    std::string first;
    if (FileReadStatus opened = FirstField(o.path, first); !opened) {
        d.clear();
        return opened;
    }
    // The match is exact, so "Vector" or " vector" is read as a table.
    if (first == "vector") {
        if (vector) *vector = true;
        FileReadOptions v;
        v.path = o.path;
        v.workFile = o.workFile;
        v.missvalue = o.missvalue;
        v.skipFigureChecks = o.skipFigureChecks;
        v.progress = o.progress;
        return ReadVectorFile(lock, d, v);
    }
    TableFileReadOptions table;
    table.path = o.path;
    table.workFile = o.workFile;
    // Resetting the missing-value rule keeps values as read; ReadIndividualsTable leaves the
    // default in place.
    table.table.missing.reset();
    table.table.recordPerLine = true;
    table.progress = o.progress;
    return ReadTableFile(lock, d, table);
}

FileReadStatus ReadIndividualsTable(const WorkFileReadLock& lock, VectorData& d, const std::string& path,
                                    const std::string& workFile, const Feedback& progress) {
    if (!lock.ok()) throw std::logic_error("a file read without the work-file lock");
    // Clearing d before the open makes every early return leave it empty.
    d.clear();
    std::string first;
    if (FileReadStatus opened = FirstField(path, first); !opened) return opened;
    // A raster file is refused here, while ReadVectorOrTable would read one as a table.
    if (first == "vector" || first == "raster")
        return FileReadStatus::Stop(FileReadResult::WrongType, "ファイルのタイプが正しくありません");
    TableFileReadOptions table;
    table.path = path;
    table.workFile = workFile;
    table.table.recordPerLine = true;
    table.progress = progress;
    return ReadTableFile(lock, d, table);
}

bool VectorOrTableRead(VectorData& d, const VectorOrTableControls& c, const RunLabels& runs) {
    // The empty name is caught before the frame opens, so the list and run labels stay untouched.
    if (c.file.name.text().empty()) {
        c.progress.setCaption("ファイル名不在");
        return false;
    }
    FileReadStatus result;
    bool vector = false;
    {
        ReadFrame frame(&c.button, "読込中", "読　込", &c.progress, {&c.names}, runs);
        if (!frame) return false;
        VectorOrTableOptions o;
        o.path = c.file.path();
        o.missvalue = c.missvalue;
        o.skipFigureChecks = SkipChecksOf(&c.check100);
        o.progress = LabelFeedback(c.progress);
        result = ReadVectorOrTable(frame.lock, d, o, &vector);
        ShowIfStopped(result);
        if (result) frame.done();
        else frame.failWith("読込エラー");
    }
    // The vector reader's refusal leaves the button as the reader's own read
    // buttons have it.
    if (!result) {
        // Only a Failed result from the vector reader gets "↓読込"; a CheckFailed result or a table
        // failure keeps the caption the frame left.
        if (vector && result.result == FileReadResult::Failed) c.button.setCaption("↓読込");
        return false;
    }
    // For example, with 70000 variables the first 65536 are listed, followed by "以下略".
    const int shown = d.valn() < kVariableListLimit ? d.valn() : kVariableListLimit;
    for (int k = 1; k <= shown; ++k) c.names.addItem(d.valname(k));
    if (d.valn() > kVariableListLimit) c.names.addItem("以下略");
    DropStaleChoices(c.names);
    c.progress.setCaption(kDoneShort);
    return true;
}

}  // namespace tv
