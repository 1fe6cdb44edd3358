/*
 * Copies the chosen file into a work file, with line-end commas trimmed or as it is, imports the
 * copy into d and deletes it. Any failure clears d and gives the work path back rather than
 * deleting it.
 */
#include "core/read_table.h"

#include <stdexcept>

#include "core/file_common.h"
#include "core/vector_file.h"
#include "platform/textfile.h"

namespace tv {

FileReadStatus ReadTableFile(const WorkFileReadLock& lock, VectorData& d, const TableFileReadOptions& given) {
    if (!lock.ok()) throw std::logic_error("a file read without the work-file lock");
    NoteFileTaken(given.path);
    TableFileReadOptions o = given;
    o.workFile = WorkPath(o.workFile);
    RunStatus r;
    if (o.trimCommas) r = filecomma(o.path, o.workFile);
    else if (!CopyFileAtomic(o.path, o.workFile)) r = RunStatus::Stop(CannotWriteMessage(o.workFile));
    // Skipped when the copy failed; the import's messages name the user's file, not the copy.
    if (r) r = TableImport(o.workFile, d, o.table, o.progress, FileNameOf(o.path));
    if (!r) {
        d.clear();
        GiveBackWorkPath(o.workFile);
        return FileReadStatus::Stop(FileReadResult::Failed, std::move(r.message));
    }
    RemoveWorkPath(o.workFile);
    return FileReadStatus::Read();
}

}  // namespace tv
