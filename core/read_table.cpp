#include "core/read_table.h"

#include <filesystem>
#include <stdexcept>

#include "core/file_common.h"
#include "core/vector_file.h"
#include "platform/textfile.h"

namespace tv {

FileReadStatus ReadTableFile(const WorkFileReadLock& lock, VectorData& d, const TableFileReadOptions& o) {
    if (!lock.ok()) throw std::logic_error("a file read without the work-file lock");
    RunStatus r;
    if (o.trimCommas) r = filecomma(o.path, o.workFile);
    else if (!CopyFileAtomic(o.path, o.workFile)) r = RunStatus::Stop(CannotWriteMessage(o.workFile));
    if (r) r = TableImport(o.workFile, d, o.table, o.progress, std::filesystem::path(o.path).filename().string());
    if (!r) {
        d.clear();
        return FileReadStatus::Stop(FileReadResult::Failed, std::move(r.message));
    }
    RemoveFile(o.workFile);
    return FileReadStatus::Read();
}

}  // namespace tv
