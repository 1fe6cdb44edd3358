#include "core/read_file.h"

#include <stdexcept>
#include <type_traits>

#include "core/raster_file.h"
#include "core/vector_file.h"
#include "platform/app.h"
#include "platform/textfile.h"

namespace tv {

namespace {

// Reads in progress (WorkFileReadLock).
int g_reading = 0;

void RequireHeld(const WorkFileReadLock& lock) {
    if (!lock.ok()) throw std::logic_error("a file read without the work-file lock");
}

FileContext ContextOf(const FileReadOptions& o) {
    FileContext ctx;
    ctx.missvalue = o.missvalue;
    ctx.progress = o.progress;
    ctx.skipChecks = o.skipFigureChecks;
    return ctx;
}

// The trailing-comma free copy and, when the caller asks for one type, the
// test of its first field. Failed or WrongType after a message; Read when
// the check may follow.
FileReadResult TrimIntoWork(const FileReadOptions& o, std::string& first) {
    int erf = 0;
    filecomma(erf, o.path, o.workFile);
    if (erf == 1) return FileReadResult::Failed;
    if (o.requiredType.empty()) return FileReadResult::Read;
    ReadFirstField(o.workFile, first);
    if (first == o.requiredType) return FileReadResult::Read;
    WarningBox("ファイルのタイプが" + o.requiredType + "ではありません");
    return FileReadResult::WrongType;
}

// The steps around the check and the read of either kind of file: d is
// emptied after a failure, and the work file deleted after a read.
template <class Data, class CheckAndRead>
FileReadResult ReadThrough(const WorkFileReadLock& lock, Data& d, const FileReadOptions& o,
                           const CheckAndRead& checkAndRead) {
    RequireHeld(lock);
    std::string first;
    FileReadResult result = TrimIntoWork(o, first);
    if (result == FileReadResult::Read) result = checkAndRead();
    if (result != FileReadResult::Read) {
        d.clear();
        // A raster of another type is never written back as a raster.
        if constexpr (std::is_same_v<Data, RasterData>)
            if (result == FileReadResult::WrongType) d.filetype = first;
        return result;
    }
    RemoveFile(o.workFile);
    return result;
}

}  // namespace

WorkFileReadLock::WorkFileReadLock() : ok_(g_reading == 0) {
    if (ok_) ++g_reading;
}

WorkFileReadLock::~WorkFileReadLock() {
    if (ok_) --g_reading;
}

void WarnReadBusy() { WarningBox("別のウィンドウでファイルを読込中です．終わってから読み込んでください"); }

FileReadResult ReadVectorFile(const WorkFileReadLock& lock, VectorData& d, const FileReadOptions& o) {
    return ReadThrough(lock, d, o, [&] {
        int erf = 0;
        VectorSize size;
        VectorFileSize(erf, o.workFile, size);
        if (erf == 1) return FileReadResult::CheckFailed;
        VectorFileRead(erf, o.workFile, d, size, ContextOf(o));
        return erf == 1 ? FileReadResult::Failed : FileReadResult::Read;
    });
}

FileReadResult ReadRasterFile(const WorkFileReadLock& lock, RasterData& d, const FileReadOptions& o) {
    return ReadThrough(lock, d, o, [&] {
        int erf = 0;
        const FileContext ctx = ContextOf(o);
        RasterSize size;
        RasterFileSize(erf, o.workFile, size, ctx);
        if (erf == 1) return FileReadResult::CheckFailed;
        RasterFileRead(erf, o.workFile, d, ctx);
        return erf == 1 ? FileReadResult::Failed : FileReadResult::Read;
    });
}

}  // namespace tv
