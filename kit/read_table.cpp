/*
 * Reads a table file into a vector data set through a work file, and only under the work-file
 * lock.
 */
#include "kit/read_table.h"

#include <filesystem>
#include <stdexcept>

#include "core/file_common.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {

FileReadResult ReadTableFile(const WorkFileReadLock& lock, VectorData& d, const TableFileReadOptions& o) {
    if (!lock.ok()) throw std::logic_error("a file read without the work-file lock");
    int erf = 0;
    // With trimCommas, filecomma makes the work file; otherwise a plain atomic copy is made, and
    // its failure is told and counts as erf 1.
    if (o.trimCommas) {
        filecomma(erf, o.path, o.workFile);
    } else if (!CopyFileAtomic(o.path, o.workFile)) {
        WarningBox(CannotWriteMessage(o.workFile));
        erf = 1;
    }
    if (erf == 0)
        TableImport(erf, o.workFile, d, o.table, o.progress, std::filesystem::path(o.path).filename().string());
    // On failure d is emptied and the work file stays; only a successful read removes it.
    if (erf == 1) {
        d.clear();
        return FileReadResult::Failed;
    }
    RemoveFile(o.workFile);
    return FileReadResult::Read;
}

}  // namespace tv
